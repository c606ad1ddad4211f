/*
 * Writes generated content below one root folder and keeps account of it. Template, Scene, Png,
 * Mesh and Material check their input, turn it into bytes and pass them to File, which records the
 * path and leaves identical files alone. Problems are collected as errors instead of thrown, so
 * one run can report many. Resource names are gathered along the way and looked up in
 * CheckResources, which therefore has to follow all the writing. FinishManifest comes last too:
 * whatever the old manifest lists and this run did not write is deleted.
 */
#include "content/generator/Output.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/generator/MeshData.h"
#include "content/generator/Picture.h"
#include "content/generator/Template.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma clang diagnostic pop

namespace content {
namespace fs = std::filesystem;
namespace {

// Works byte by byte; the unsigned char matters because tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// How the game's look-up names a file: lower case, without its extension.
std::string KeyOf(std::string_view relative) {
  // Drops the last extension and no more: "Cars/Red.PNG" becomes "cars/red", but
  // "Cars/Red.sprite.json" becomes "cars/red.sprite".
  fs::path p(Lower(relative));
  return (p.parent_path() / p.stem()).generic_string();
}

// The size is compared first, so a file of another length is never read. A missing file counts as
// different.
bool SameBytes(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != bytes.size()) return false;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str() == bytes;
}

// `key` must already be in lower case, as only the names found on disk are lowered here. A root
// that does not exist gives false, not an error.
bool ExistsUnder(const std::string& root, const std::string& key) {
  // Case and extension ignored: compare every file's key under the folder of the path.
  std::error_code ec;
  fs::path folder = fs::path(key).parent_path();
  // The folder itself may differ in case; walk from the root matching names without case.
  fs::path at(root);
  // Goes down one folder per part of the key; a key without a folder skips this and is searched
  // for in the root itself.
  for (const fs::path& part : folder) {
    bool found = false;
    for (auto it = fs::directory_iterator(at, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && Lower(it->path().filename().string()) == part.string()) {
        at = it->path();
        found = true;
        break;
      }
    if (!found) return false;
  }
  std::string stem = fs::path(key).filename().string();
  for (auto it = fs::directory_iterator(at, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = Lower(it->path().filename().string());
    // The name may be given with or without its extension: both "car" and "car.png" find Car.png.
    if (name == stem || fs::path(name).stem().string() == stem) return true;
  }
  return false;
}
}  // namespace

std::string EncodePng(int width, int height, const uint8_t* rgba) {
  std::string out;
  // The encoder hands its output to a plain function pointer, so the lambda cannot capture and
  // reaches `out` through the context argument. Rows are packed, width * 4 bytes apart.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &out, width, height, 4, rgba, width * 4);
  return out;
}

Output::Output(std::string root) : _root(std::move(root)) {}

// Takes the path with its extension. True means the file now holds these bytes, whether or not it
// had to be written.
bool Output::File(std::string_view relativePath, std::string_view bytes) {
  std::string rel(relativePath);
  // Recorded before the write, so a file that fails to be written is still not taken for a stale
  // one by FinishManifest.
  if (!_written.insert(rel).second) {
    Error(rel + ": written twice in one run (two areas claim the same path)");
    return false;
  }
  _keys.insert(KeyOf(rel));
  fs::path file = fs::path(_root) / rel;
  // Leaves the file and its modification time untouched, and does not count it as changed.
  if (SameBytes(file, bytes)) return true;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test so that an error in flushing the last bytes is caught as well. A folder
  // that could not be created also shows up here, as a stream that never opened.
  out.close();
  if (!out) {
    Error(file.string() + ": cannot be written");
    return false;
  }
  ++_changed;
  return true;
}

namespace {
// A resource path as the game names it: relative, with '/' and without an extension.
bool GoodPath(std::string_view path, std::string& why) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
    why = "a path is relative and uses '/'";
    return false;
  }
  // Refuses two dots anywhere, even inside a name such as "a..b".
  if (path.find("..") != std::string_view::npos) {
    why = "a path stays inside the content folder";
    return false;
  }
  size_t slash = path.rfind('/');
  std::string_view last = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  // Just the last part is tested for a dot: "v1.2/Car" passes, "Cars/Red.png" does not. An empty
  // last part comes from a path that ends in '/'.
  if (last.empty() || last.find('.') != std::string_view::npos) {
    why = "a path names its file without an extension";
    return false;
  }
  return true;
}
}  // namespace

bool Output::Template(std::string_view path, const Node& root) {
  if (std::string why; !GoodPath(path, why)) {
    Error(std::string(path) + ": " + why);
    return false;
  }
  std::vector<std::string> problems = CheckTemplate(root);
  for (const std::string& p : problems) Error(std::string(path) + ": " + p);
  // The resource paths named while this template was built.
  for (std::string& r : TakeResourcePaths()) NeedResource(std::move(r), std::string(path));
  if (!problems.empty()) return false;
  return File(std::string(path) + ".json", TemplateText(root));
}

bool Output::Scene(std::string_view path, const std::vector<Node>& roots) {
  if (std::string why; !GoodPath(path, why)) {
    Error(std::string(path) + ": " + why);
    return false;
  }
  // Checked as one tree whose children are the roots, which is how a scene's references read.
  Node all("");
  // The unnamed parent serves the check alone; the file is made from the roots themselves.
  for (const Node& r : roots) all.Child(r);
  std::vector<std::string> problems = CheckTemplate(all);
  for (const std::string& p : problems) Error(std::string(path) + ": " + p);
  for (std::string& r : TakeResourcePaths()) NeedResource(std::move(r), std::string(path));
  if (!problems.empty()) return false;
  if (roots.empty()) {
    Error(std::string(path) + ": a scene without nodes");
    return false;
  }
  Json nodes = Json::array();
  for (const Node& r : roots) nodes.push_back(r.ToJson());
  return File(std::string(path) + ".json", SceneText(nodes));
}

bool Output::Png(std::string_view path, const Picture& picture) {
  if (std::string why; !GoodPath(path, why)) {
    Error(std::string(path) + ": " + why);
    return false;
  }
  if (picture.width() <= 0 || picture.height() <= 0) {
    Error(std::string(path) + ": an empty picture");
    return false;
  }
  return File(std::string(path) + ".png",
              EncodePng(picture.width(), picture.height(), picture.pixels().data()));
}

bool Output::Sprite(std::string_view path, const Picture& picture, glm::vec4 border,
                    float pixelsPerUnit) {
  if (!Png(path, picture)) return false;
  // A sprite with the default border and scale needs no side file. If an earlier run wrote one, it
  // is no longer recorded as written and FinishManifest removes it.
  if (border == glm::vec4(0.0f) && pixelsPerUnit == 100.0f) return true;
  Json side = Json::object();
  side["border"] = Json::array({border.x, border.y, border.z, border.w});
  side["pixelsPerUnit"] = pixelsPerUnit;
  return File(std::string(path) + ".sprite.json", side.dump() + "\n");
}

bool Output::Mesh(std::string_view path, const MeshData& mesh) {
  if (std::string why; !GoodPath(path, why)) {
    Error(std::string(path) + ": " + why);
    return false;
  }
  if (mesh.triangles.empty()) {
    Error(std::string(path) + ": a mesh without triangles");
    return false;
  }
  return File(std::string(path) + ".obj", mesh.ToObj(std::string(path) + ", made by quaro-content"));
}

bool Output::Material(std::string_view path, const MaterialSpec& m) {
  if (std::string why; !GoodPath(path, why)) {
    Error(std::string(path) + ": " + why);
    return false;
  }
  static const char* const kShaders[] = {"Lit", "Unlit", "UI", "Grayscale"};
  // The name must match exactly, including case: "lit" is refused.
  if (std::find(std::begin(kShaders), std::end(kShaders), m.shader) == std::end(kShaders)) {
    Error(std::string(path) + ": unknown shader \"" + m.shader + "\"");
    return false;
  }
  Json j = Json::object();
  j["shader"] = m.shader;
  j["color"] = content::Color(m.color);
  if (!m.mainTexture.empty()) {
    j["mainTexture"] = m.mainTexture;
    // Just noted here, so the texture may be generated after the material that names it.
    NeedResource(m.mainTexture, std::string(path));
  }
  return File(std::string(path) + ".json", j.dump(2) + "\n");
}

void Output::Error(std::string message) { _errors.push_back(std::move(message)); }

void Output::NeedResource(std::string path, std::string neededBy) {
  _needed.emplace_back(std::move(path), std::move(neededBy));
}

void Output::CheckResources(const std::vector<std::string>& authoredRoots) {
  // Each use is checked by itself, so a missing path named by two files gives two errors, one for
  // each.
  for (const auto& [path, by] : _needed) {
    std::string p = Lower(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    std::string key = KeyOf(p);
    // Tried as written and without its extension: "Cars/Red.png" matches the generated key
    // "cars/red" through the second, while "Cars/Red.sprite" needs the first.
    bool found = _keys.count(p) || _keys.count(key);
    for (const std::string& root : authoredRoots)
      if (!found) found = ExistsUnder(root, p);
    if (!found) Error(by + ": names \"" + path + "\", which nothing generates and content/ does not hold");
  }
}

void Output::FinishManifest(const std::string& manifest) {
  std::error_code ec;
  {
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
      // An empty line would stand for the root folder itself. On a first run there is no manifest
      // to read and nothing is deleted.
      if (line.empty() || _written.count(line)) continue;
      fs::path file = fs::path(_root) / line;
      fs::remove(file, ec);
      // Folders it leaves empty go too (never the root itself).
      for (fs::path dir = file.parent_path(); dir != fs::path(_root) && fs::is_empty(dir, ec) && !ec;
           dir = dir.parent_path())
        fs::remove(dir, ec);
    }
  }
  // Opened after the block above has closed its reader, because truncating wipes the list that was
  // being read.
  std::ofstream out(manifest, std::ios::trunc);
  for (const std::string& rel : _written) out << rel << "\n";
}

}  // namespace content
