/*
 * Finds content files by case-insensitive path and hands them out as text, bytes, templates or
 * instances. One shared State holds the folders, the file index and the parsed templates. Changing
 * the folders or calling Refresh only marks the index stale and drops the templates; the next
 * Resolve walks the folders again. The loaders go through Resolve and then ReadFile, and
 * Instantiate and LoadScene build on LoadTemplate. Resolve locks the mutex itself, and that mutex
 * is not recursive, so no caller may hold it.
 */
#include "runtime/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "runtime/core/GameObject.h"
#include "runtime/core/Instantiate.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace fs = std::filesystem;
namespace {

struct Entry {
  std::string extension;  // lower case, with the dot
  std::string file;
};

struct State {
  std::vector<std::string> roots;
  // lower-case path without extension -> files, in root order
  std::unordered_map<std::string, std::vector<Entry>> index;
  // False means stale: Resolve rebuilds the index before its next lookup.
  bool indexed = false;
  // Keyed by the normalized path as asked for, so "a/b" and "a/b.json" are two entries even when
  // they name one file.
  std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
  std::mutex mutex;
};

State& S() {
  static State s;
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Index keys and lookups both pass through here, so they compare equal: "\Prefab\Skin" and
// "prefab/skin" give the same key.
std::string Normalize(std::string_view path) {
  std::string p = Lower(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  return p;
}

// The caller must hold the mutex. Roots are walked in the order added, so an entry from an earlier
// root comes first in its list; within one root the order is whatever the directory walk yields.
void BuildIndex(State& s) {
  s.index.clear();
  for (const std::string& root : s.roots) {
    std::error_code ec;
    // A folder that does not exist is skipped; the error_code overloads report failures without
    // throwing.
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec)) continue;
      fs::path rel = fs::relative(it->path(), root, ec);
      if (ec) continue;
      std::string ext = Lower(rel.extension().string());
      if (ext == ".meta") continue;
      // Only the last extension is cut: "Data/Level.1.json" is stored under "data/level.1" with
      // extension ".json".
      std::string key = Normalize((rel.parent_path() / rel.stem()).generic_string());
      s.index[key].push_back(Entry{ext, it->path().string()});
    }
  }
  s.indexed = true;
}

std::optional<std::string> ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

void Resources::AddRoot(const std::string& folder) {
  // Nested templates in content resolve through Resources.
  SetTemplateResolver([](std::string_view p) { return Resources::LoadTemplate(p); });
  State& s = S();
  std::lock_guard lock(s.mutex);
  // A folder added twice keeps its first place in the search order.
  if (std::find(s.roots.begin(), s.roots.end(), folder) == s.roots.end()) s.roots.push_back(folder);
  s.indexed = false;
  // Templates already handed out live on through their shared_ptr; only the cache lets go of them.
  s.templates.clear();
}

void Resources::ClearRoots() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.roots.clear();
  s.index.clear();
  s.indexed = false;
  s.templates.clear();
}

const std::vector<std::string>& Resources::Roots() { return S().roots; }

void Resources::Refresh() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.indexed = false;
  s.templates.clear();
}

std::optional<std::string> Resources::Resolve(std::string_view path,
                                              std::initializer_list<std::string_view> extensions) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.indexed) BuildIndex(s);
  std::string key = Normalize(path);
  if (key.empty()) return std::nullopt;
  auto it = s.index.find(key);
  if (it != s.index.end()) {
    if (extensions.size() == 0) return it->second.front().file;
    // Extension preference outranks root order: with {".txt", ".json"}, a .txt in the second root
    // beats a .json in the first.
    for (std::string_view ext : extensions)
      for (const Entry& e : it->second)
        if (e.extension == Lower(ext)) return e.file;
  }
  // The path may carry its extension already.
  size_t dot = key.rfind('.');
  size_t slash = key.rfind('/');
  // The dot must follow the last slash, so "v1.2/name" is not cut inside its folder name.
  // "data/level.json" is looked up as "data/level" and must match ".json"; the caller's extension
  // list does not limit this step.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    auto it2 = s.index.find(key.substr(0, dot));
    if (it2 != s.index.end())
      for (const Entry& e : it2->second)
        if (e.extension == key.substr(dot)) return e.file;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto file = Resolve(path, {".txt", ".json", ".bytes", ".csv"});
  if (!file) file = Resolve(path);
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) {
  auto file = Resolve(path, {".bytes", ".bin", ".gz"});
  if (!file) file = Resolve(path);
  if (!file) return std::nullopt;
  auto text = ReadFile(*file);
  if (!text) return std::nullopt;
  return std::vector<uint8_t>(text->begin(), text->end());
}

// The mutex is held for the lookup and the store but not in between, because Resolve locks it and
// nested templates come back into this method while parsing. Two threads may therefore parse the
// same path, and the later store wins. Failures are not cached, so a broken file is parsed and
// logged again on the next call.
std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  State& s = S();
  std::string key = Normalize(path);
  {
    std::lock_guard lock(s.mutex);
    auto it = s.templates.find(key);
    if (it != s.templates.end()) return it->second;
  }
  auto file = Resolve(path, {".json"});
  if (!file) return nullptr;
  auto text = ReadFile(*file);
  if (!text) {
    Log::Error(*file + ": cannot be read");
    return nullptr;
  }
  std::string error;
  auto tmpl = ParseTemplate(*text, *file, &error);
  if (!tmpl) {
    Log::Error(error);
    return nullptr;
  }
  std::lock_guard lock(s.mutex);
  s.templates[key] = tmpl;
  return tmpl;
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent) {
  auto tmpl = LoadTemplate(path);
  if (!tmpl) return nullptr;
  // The qualifier is needed: inside the class, the member Instantiate hides the namespace
  // function.
  return runtime::Instantiate(*tmpl, parent);
}

std::vector<GameObject*> Resources::LoadScene(std::string_view path) {
  auto tmpl = LoadTemplate(path);
  if (!tmpl) return {};
  return InstantiateScene(*tmpl);
}

}  // namespace runtime
