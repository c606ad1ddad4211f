/*
 * Turns JSON material files into shared Material objects and keeps them in one cache behind a
 * mutex. Load calls Find, and Find asks the cache and then LoadFile, which fills a new Material
 * through its ordinary setters. A failed load is cached as null too, so the disk is not read again
 * until ClearCache. The setters raise _version with each change, so a new way of changing the
 * shader, colour or texture needs to do the same.
 */
#include "runtime/render/Material.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {
// Both maps use the lower-cased path as key; `reported` is shared by Find and Load so that a
// broken file gets one line, not two.
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<Material>> loaded;
  std::unordered_map<std::string, bool> reported;
  std::mutex mutex;
};
Cache& C() {
  static Cache c;
  return c;
}
std::string Lower(std::string_view path) {
  std::string k(path);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  return k;
}

bool ParseColor(const nlohmann::json& j, glm::vec4& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Seven characters are #rrggbb and nine are #rrggbbaa; with seven the loop stops after three
    // pairs and alpha keeps its 255. "#ff8000" gives 255, 128, 0, 255, which the division turns
    // into about 1, 0.5, 0, 1.
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      try {
        v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
      } catch (...) {
        return false;
      }
    }
    out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Starting from ones leaves alpha at 1 when the array has three numbers.
    out = glm::vec4(1.0f);
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
  }
  return false;
}

std::shared_ptr<Material> LoadFile(std::string_view path, std::string& why) {
  auto file = Resources::Resolve(path, {".json", ".mat"});
  if (!file) {
    why = "no such file";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  std::optional<std::string> text;
  if (ReadFileBytes(*file, bytes)) text = std::string(bytes.begin(), bytes.end());
  // With exceptions off, bad JSON gives a discarded value that is not an object, so an unreadable
  // file (parsed as empty text) and a malformed one both end in the error below.
  auto j = nlohmann::json::parse(text ? *text : std::string(), nullptr, false);
  if (!j.is_object()) {
    why = *file + ": not a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  if (auto it = j.find("shader"); it != j.end()) {
    ShaderKind k;
    if (!it->is_string() || !ParseShaderKind(it->get<std::string>(), k)) {
      why = *file + ": unknown shader " + it->dump();
      return nullptr;
    }
    m->SetShader(k);
  }
  if (auto it = j.find("color"); it != j.end()) {
    glm::vec4 c;
    if (!ParseColor(*it, c)) {
      why = *file + ": \"color\" must be \"#rrggbb[aa]\" or [r, g, b, a]";
      return nullptr;
    }
    m->SetColor(c);
  }
  if (auto it = j.find("mainTexture"); it != j.end()) {
    if (!it->is_string()) {
      why = *file + ": \"mainTexture\" must be a path";
      return nullptr;
    }
    m->SetMainTexturePath(it->get<std::string>());
  }
  m->SetName(std::string(path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1)));
  return m;
}
}  // namespace

const char* ShaderKindName(ShaderKind kind) {
  switch (kind) {
    case ShaderKind::Lit: return "Lit";
    case ShaderKind::Unlit: return "Unlit";
    case ShaderKind::UI: return "UI";
    case ShaderKind::Grayscale: return "Grayscale";
  }
  return "Lit";
}

// Ignores case, and leaves `out` as it was when the name is unknown.
bool ParseShaderKind(std::string_view name, ShaderKind& out) {
  std::string n = Lower(name);
  if (n == "lit" || n == "standard") out = ShaderKind::Lit;
  else if (n == "unlit") out = ShaderKind::Unlit;
  else if (n == "ui" || n == "ui/default") out = ShaderKind::UI;
  else if (n == "grayscale" || n == "grey" || n == "gray" || n == "ui/grayscale") out = ShaderKind::Grayscale;
  else return false;
  return true;
}

std::shared_ptr<Material> Material::Find(std::string_view path) {
  Cache& c = C();
  std::string key = Lower(path);
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second;
  }
  std::string why;
  auto m = LoadFile(path, why);
  if (m) m->_path = std::string(path);
  std::lock_guard lock(c.mutex);
  c.loaded[key] = m;
  // The text must match the one LoadFile sets for a missing file: that case stays silent here and
  // is left for Load to report.
  if (!m && why != "no such file" && !c.reported[key]) {
    c.reported[key] = true;
    Log::Error("material broken: " + why);  // a broken file is worth a line even to silent callers
  }
  return m;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
  auto m = Find(path);
  if (!m) {
    Cache& c = C();
    // Find has released the mutex by now; std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(c.mutex);
    if (!c.reported[Lower(path)]) {
      c.reported[Lower(path)] = true;
      Log::Error("material not found: " + std::string(path));
    }
  }
  return m;
}

void Material::ClearCache() {
  Cache& c = C();
  std::lock_guard lock(c.mutex);
  // Materials still held elsewhere live on, but the next Find builds a new object for the same
  // path.
  c.loaded.clear();
  c.reported.clear();
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // An empty path keeps the copy from passing for the asset it came from; the texture itself stays
  // shared.
  m->_path.clear();
  m->_version = 1;
  return m;
}

void Material::SetMainTexture(std::shared_ptr<Texture> texture) {
  // The path has to be read before the pointer is moved away.
  _mainTexturePath = texture ? texture->path() : std::string();
  _mainTexture = std::move(texture);
  ++_version;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
  if (property == "_MainTex" || property == "mainTexture") {
    SetMainTexture(std::move(texture));
  } else {
    Log::Warning("material: texture property " + std::string(property) + " is not drawn");
  }
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
  return (property == "_MainTex" || property == "mainTexture") ? _mainTexture : nullptr;
}

void Material::SetMainTexturePath(std::string_view path) {
  if (path.empty()) {
    SetMainTexture(nullptr);
    return;
  }
  auto tex = Texture::Load(path);
  // The asked-for path is kept even when the placeholder is shown, so mainTexturePath() still
  // gives the name from content.
  _mainTexture = tex ? tex : Texture::Placeholder();
  _mainTexturePath = std::string(path);
  ++_version;
}

const std::shared_ptr<Material>& Material::DefaultLit() {
  static std::shared_ptr<Material> m = [] {
    auto mm = std::make_shared<Material>(ShaderKind::Lit);
    mm->SetName("Default-Lit");
    return mm;
  }();
  return m;
}

const std::shared_ptr<Material>& Material::DefaultUI() {
  static std::shared_ptr<Material> m = [] {
    auto mm = std::make_shared<Material>(ShaderKind::UI);
    mm->SetName("Default-UI");
    return mm;
  }();
  return m;
}

}  // namespace runtime
