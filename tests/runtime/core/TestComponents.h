/*
 * Supplies the components and the call log that the core tests share. A test calls
 * RegisterTestComponents first, so that templates can name the types, and then reads what Recorder
 * wrote to Calls() or what Reflect filled into Everything. Each Reflect pairs a field name with a
 * member, and those names are the keys used in the templates.
 */
#pragma once
// Small components for the core tests: one records the lifecycle calls it receives, one carries
// every kind of field.
#include <string>
#include <vector>

#include "runtime/core/Core.h"

namespace coretest {

// The list is created on first use and, being a static in an inline function, is one list for the
// whole test program. It keeps its lines until a test clears it.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public runtime::Component {
public:
  std::string tag = "r";
  void Reflect(runtime::Fields& f) override { f("tag", tag); }
  void Awake() override { Calls().push_back(tag + ".Awake"); }
  void OnEnable() override { Calls().push_back(tag + ".OnEnable"); }
  void Start() override { Calls().push_back(tag + ".Start"); }
  void Update() override { Calls().push_back(tag + ".Update"); }
  void FixedUpdate() override { Calls().push_back(tag + ".FixedUpdate"); }
  void LateUpdate() override { Calls().push_back(tag + ".LateUpdate"); }
  void OnDisable() override { Calls().push_back(tag + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(tag + ".OnDestroy"); }
};

struct Tuning {
  float power = 1;
  std::vector<int> steps;
  // Tuning is a plain struct and not a component, so this overrides nothing. It is found by its
  // name and signature when a Tuning is nested in another object.
  void Reflect(runtime::Fields& f) {
    f("power", power);
    f("steps", steps);
  }
};

enum class Mode { A, B, C };

class Everything : public runtime::Component {
public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  glm::vec3 offset{0};
  glm::vec4 colour{1};
  // GLM's constructor takes w first, so this is the identity rotation.
  glm::quat turn{1, 0, 0, 0};
  Mode mode = Mode::A;
  runtime::Ref<runtime::GameObject> node;
  runtime::Ref<runtime::Transform> where;
  runtime::Ref<Recorder> recorder;
  std::vector<runtime::Ref<runtime::GameObject>> list;
  std::vector<std::string> names;
  Tuning tuning;
  std::vector<Tuning> table;

  void Reflect(runtime::Fields& f) override {
    f("flag", flag);
    f("count", count);
    f("speed", speed);
    f("label", label);
    f("offset", offset);
    f("colour", colour);
    f("turn", turn);
    f("mode", mode);
    f("node", node);
    f("where", where);
    f("recorder", recorder);
    f("list", list);
    f("names", names);
    // A single nested struct goes through Struct, while the vector of them below uses the ordinary
    // call.
    f.Struct("tuning", tuning);
    f("table", table);
  }
};

// The string is what a template writes as "type". Fixtures call this before every test, so
// registering the same name again has to be harmless.
inline void RegisterTestComponents() {
  runtime::RegisterCoreComponents();
  runtime::RegisterComponent<Recorder>("Recorder");
  runtime::RegisterComponent<Everything>("Everything");
}

}  // namespace coretest
