/*
 * Stores static methods as callables by name and runs them with every failure turned into an error
 * text. The registry maps class names to shared, const classes behind one mutex. That mutex guards
 * the map alone: calls into a class take no lock, so its methods must all be added before
 * Register.
 */
#include "game/platform/NativeClass.h"

#include <exception>
#include <mutex>

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const NativeClass>, std::less<>> classes;
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

void NativeClass::AddStaticMethod(std::string method, std::size_t argumentCount, StaticMethod body) {
  // Adding a name a second time replaces its count and body.
  _methods[std::move(method)] = Entry{argumentCount, std::move(body)};
}

bool NativeClass::HasStaticMethod(std::string_view method) const { return _methods.find(method) != _methods.end(); }

NativeResult NativeClass::CallStatic(std::string_view method, const std::vector<std::string>& args) const {
  NativeResult result;
  auto it = _methods.find(method);
  // A method added with an empty body counts as missing, since calling an empty std::function
  // would throw.
  if (it == _methods.end() || !it->second.body) {
    result.error = _name + " has no static method " + std::string(method);
    return result;
  }
  // Checked before the body runs, so a body may index its arguments up to its declared count.
  if (args.size() != it->second.argumentCount) {
    result.error = _name + "." + std::string(method) + " takes " + std::to_string(it->second.argumentCount) +
                   " argument(s), not " + std::to_string(args.size());
    return result;
  }
  try {
    result.value = it->second.body(args);
    result.ok = true;
  } catch (const std::exception& e) {
    result.error = _name + "." + std::string(method) + " failed: " + e.what();
  } catch (...) {
    result.error = _name + "." + std::string(method) + " failed";
  }
  return result;
}

void NativeClassRegistry::Register(std::shared_ptr<const NativeClass> nativeClass) {
  if (!nativeClass) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.classes[nativeClass->name()] = std::move(nativeClass);
}

void NativeClassRegistry::Unregister(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (auto it = r.classes.find(name); it != r.classes.end()) r.classes.erase(it);
}

std::shared_ptr<const NativeClass> NativeClassRegistry::Find(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The caller gets its own share, so a class it holds outlives Unregister or a replacement.
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}
