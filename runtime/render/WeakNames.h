#pragma once
// Names for resources made in code (a generated mesh, a material or texture built at run time), so
// a renderer that refers to one can be copied through its text fields: "#mesh3" finds the object
// while it lives.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace runtime {

template <class T>
class WeakNames {
public:
  static std::string NameOf(const std::shared_ptr<T>& object, std::string_view prefix) {
    std::lock_guard lock(M());
    auto& byPtr = ByPtr();
    if (auto it = byPtr.find(object.get()); it != byPtr.end()) {
      if (auto alive = Map()[it->second].lock(); alive == object) return it->second;
    }
    std::string name = "#" + std::string(prefix) + std::to_string(++Next());
    Map()[name] = object;
    byPtr[object.get()] = name;
    return name;
  }
  static std::shared_ptr<T> Find(std::string_view name) {
    std::lock_guard lock(M());
    auto it = Map().find(std::string(name));
    return it == Map().end() ? nullptr : it->second.lock();
  }

private:
  static std::mutex& M() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<std::string, std::weak_ptr<T>>& Map() {
    static std::unordered_map<std::string, std::weak_ptr<T>> m;
    return m;
  }
  static std::unordered_map<const T*, std::string>& ByPtr() {
    static std::unordered_map<const T*, std::string> m;
    return m;
  }
  static uint64_t& Next() {
    static uint64_t n = 0;
    return n;
  }
};

}  // namespace runtime
