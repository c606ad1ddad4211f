#pragma once
// Templates declared in C++. A template is a function that returns its root node; the content
// tool writes it as the JSON template the game loads ("Prefab/Panels/SkinPanel" ->
// <content>/Prefab/Panels/SkinPanel.json).
//
//   QUARO_TEMPLATE("Prefab/Panels/SkinPanel") {
//     content::Node root("SkinPanel");
//     root.Add("RectTransform", {{"anchorMin", content::Vec(0, 0)}, {"anchorMax", content::Vec(1, 1)}});
//     content::Node& main = root.Child("main");
//     main.Add("Image", {{"sprite", content::Res("Sprites/Panels/Background")}, {"imageType", 1}});
//     content::Node& close = main.Child("close").Position(430, 820, 0);
//     close.Add("Image", {{"sprite", content::Res("Sprites/Buttons/Close")}});
//     close.Add("Button", {{"targetGraphic", content::Ref("main/close")}});
//     return root;
//   }
//
// Component fields are the names the component's Reflect gives them; values are JSON (numbers,
// bools, text, Vec(...) for vectors and quaternions, Color(...) for colours, Ref(...) for a node
// of the same template, List(...) for lists). The tool checks, before it writes anything, that
// every Ref names a node of its template and every Res names content that exists (generated in
// the same run or authored under content/); a miss fails the build with the template's path.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace content {

using Json = nlohmann::ordered_json;

// A reference to a node of the same template: child names from the root ("" is the root itself),
// e.g. "main/close". A path starting with "/" names a node already in the scene (not checked).
Json Ref(std::string_view nodePath);
// A resource by path ("Sprites/Buttons/Green", "Materials/Car", "Prefab/Cars/Car"). The value is
// the path itself; the tool checks at the end of the run that something answers to it.
std::string Res(std::string_view path);
Json Vec(float x, float y);
Json Vec(float x, float y, float z);
Json Vec(float x, float y, float z, float w);
// "#rrggbb" / "#rrggbbaa", or channels in 0..1.
Json Color(std::string_view hex);
Json Color(float r, float g, float b, float a = 1.0f);
// A JSON list (a braced list of two texts would read as an object pair otherwise).
Json List(std::initializer_list<Json> items);

class Node {
public:
  explicit Node(std::string name);
  // A node that is an instance of another template; only name, layer, active and placement may
  // be overridden on it.
  static Node Instance(std::string templatePath, std::string name = {});

  Node& Layer(std::string layerName);
  Node& Active(bool active);
  Node& Position(float x, float y, float z);
  // Euler angles in degrees (applied z, then x, then y).
  Node& Rotation(float x, float y, float z);
  Node& Scale(float x, float y, float z);
  Node& Scale(float uniform) { return Scale(uniform, uniform, uniform); }

  // Adds a component by its registered class name with field values (an object).
  Node& Add(std::string type, Json fields = Json::object());
  // The fields of the first component of that type added to this node (to change them later);
  // none when it has none.
  Json* Component(std::string_view type);

  // A new child at the end; the reference stays valid while this node lives.
  Node& Child(std::string name);
  // Adopts a node built elsewhere (a shared piece such as a button), returns it in its new place.
  Node& Child(Node node);
  // A child that is an instance of another template.
  Node& ChildInstance(std::string templatePath, std::string name = {});

  const std::string& name() const { return _name; }
  const std::deque<Node>& children() const { return _children; }
  bool isInstance() const { return !_template.empty(); }
  // The node at a path of child names ("" is this node), as the game finds it (the first child
  // of each name); none when there is none.
  const Node* Find(std::string_view path) const;
  Node* Find(std::string_view path) { return const_cast<Node*>(std::as_const(*this).Find(path)); }

  Json ToJson() const;

private:
  struct ComponentData {
    std::string type;
    Json fields;
  };
  std::string _name;
  std::string _template;
  std::optional<std::string> _layer;
  std::optional<bool> _active;
  std::optional<Json> _position, _rotation, _scale;
  std::vector<ComponentData> _components;
  std::deque<Node> _children;
  friend class TemplateCheck;
};

// The template file's text: indented JSON, short lists on one line.
std::string TemplateText(const Node& root);
// A scene file's text: {"nodes": [...]}.
std::string SceneText(const Json& nodes);

// Problems of one template (references to nodes that do not exist, a nested template node with
// children of its own); empty when it is sound. Resource paths are checked by the tool afterwards.
std::vector<std::string> CheckTemplate(const Node& root);

// Resource paths named with Res() since the last call (the tool collects them per template).
std::vector<std::string> TakeResourcePaths();

// The registry: every area registers its template functions from its own source files.
using TemplateFunction = Node (*)();
bool RegisterTemplate(std::string path, TemplateFunction make, const char* sourceFile);

class Output;
// A step that writes any number of files (pictures, meshes, families of templates).
using ContentStep = void (*)(Output& out);
bool RegisterStep(std::string name, ContentStep step, const char* sourceFile);

struct RegisteredTemplate {
  std::string path;
  TemplateFunction make;
  std::string sourceFile;
};
struct RegisteredStep {
  std::string name;
  ContentStep run;
  std::string sourceFile;
};
// Sorted by path / name, so every run writes in the same order.
std::vector<RegisteredTemplate> RegisteredTemplates();
std::vector<RegisteredStep> RegisteredSteps();

}  // namespace content

#define QUARO_CONTENT_JOIN2(a, b) a##b
#define QUARO_CONTENT_JOIN(a, b) QUARO_CONTENT_JOIN2(a, b)

// QUARO_TEMPLATE("Prefab/Panels/SkinPanel") { ...; return root; }
#define QUARO_TEMPLATE(path)                                                                   \
  static ::content::Node QUARO_CONTENT_JOIN(quaroTemplate_, __LINE__)();                       \
  [[maybe_unused]] static const bool QUARO_CONTENT_JOIN(quaroTemplateRegistered_, __LINE__) =  \
      ::content::RegisterTemplate(path, &QUARO_CONTENT_JOIN(quaroTemplate_, __LINE__), __FILE__); \
  static ::content::Node QUARO_CONTENT_JOIN(quaroTemplate_, __LINE__)()

// QUARO_CONTENT_STEP(CarSkins) { out.Png(...); out.Template(...); }  (`out` is the Output)
#define QUARO_CONTENT_STEP(name)                                                               \
  static void QUARO_CONTENT_JOIN(quaroStep_, name)(::content::Output & out);                   \
  [[maybe_unused]] static const bool QUARO_CONTENT_JOIN(quaroStepRegistered_, name) =          \
      ::content::RegisterStep(#name, &QUARO_CONTENT_JOIN(quaroStep_, name), __FILE__);         \
  static void QUARO_CONTENT_JOIN(quaroStep_, name)(::content::Output & out)
