#pragma once
// Native classes by name. The device's native part offers classes with static methods; game code
// finds a class by its name once and calls its methods by name. On a device the platform binding
// registers the native part's classes here; on the desktop the desktop SDK registers its own.
//
// Arguments are texts and results are nothing, a boolean or a text, which is all the native part
// of this game takes and gives. A failed call (no such method, the wrong number of arguments, the
// method failed) answers with the reason instead of a value; nothing throws to the caller.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using NativeValue = std::variant<std::monostate, bool, std::string>;

struct NativeResult {
  bool ok = false;
  NativeValue value;
  std::string error;  // why the call failed
};

class NativeClass {
public:
  // A method's body; it may throw to report a failure of the native part.
  using StaticMethod = std::function<NativeValue(const std::vector<std::string>& args)>;

  explicit NativeClass(std::string name) : _name(std::move(name)) {}
  const std::string& name() const { return _name; }

  // Methods are added before the class is registered and never change afterwards.
  void AddStaticMethod(std::string method, std::size_t argumentCount, StaticMethod body);
  bool HasStaticMethod(std::string_view method) const;

  NativeResult CallStatic(std::string_view method, const std::vector<std::string>& args = {}) const;

private:
  struct Entry {
    std::size_t argumentCount = 0;
    StaticMethod body;
  };
  std::string _name;
  std::map<std::string, Entry, std::less<>> _methods;
};

class NativeClassRegistry {
public:
  // Makes the class findable by its name (replacing a class of the same name). Any thread.
  static void Register(std::shared_ptr<const NativeClass> nativeClass);
  static void Unregister(std::string_view name);
  // The class of that name, or none.
  static std::shared_ptr<const NativeClass> Find(std::string_view name);
};
