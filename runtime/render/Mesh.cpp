/*
 * Builds and loads triangle meshes: four procedural shapes made once on first use, and OBJ files
 * parsed into the same vertex, normal, UV and index arrays. Load calls Find, which checks a
 * mutex-guarded cache, then resolves, reads and parses the file. Failures are cached as null with
 * their reason, so a bad path is not tried again until ClearCache. The shapes wind their triangles
 * clockwise seen from the front, and RecalculateNormals derives normals on the same assumption.
 */
#include "runtime/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"
#include "runtime/render/ImageIO.h"

namespace runtime {
namespace {
constexpr float kPi = 3.14159265358979f;

// Appends one rectangle to the four arrays, with its normal taken from up x right. For the box
// front, up (0, 1, 0) and right (1, 0, 0) give (0, 0, -1), towards a viewer at negative z.
// Changing the sign of right turns the face round.
void AddQuad(Mesh& m, std::vector<glm::vec3>& v, std::vector<glm::vec3>& n, std::vector<glm::vec2>& uv,
             std::vector<uint32_t>& idx, glm::vec3 center, glm::vec3 right, glm::vec3 up) {
  // Corners counter-clockwise seen from the front (normal side) in a left-handed world.
  glm::vec3 normal = glm::normalize(glm::cross(up, right));
  auto base = static_cast<uint32_t>(v.size());
  v.push_back(center - right * 0.5f - up * 0.5f);
  v.push_back(center + right * 0.5f - up * 0.5f);
  v.push_back(center + right * 0.5f + up * 0.5f);
  v.push_back(center - right * 0.5f + up * 0.5f);
  for (int i = 0; i < 4; ++i) n.push_back(normal);
  uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The corners go round counter-clockwise, so each triangle lists them in reverse to come out
  // clockwise: 0, 2, 1 and 0, 3, 2.
  idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

std::shared_ptr<Mesh> MakeBox() {
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  // Each face has its own four vertices, 24 in all, because a vertex holds just one normal and the
  // faces meet at hard edges.
  AddQuad(*m, v, n, uv, idx, {0, 0, -0.5f}, {1, 0, 0}, {0, 1, 0});   // front (-z)
  AddQuad(*m, v, n, uv, idx, {0, 0, 0.5f}, {-1, 0, 0}, {0, 1, 0});   // back (+z)
  AddQuad(*m, v, n, uv, idx, {0.5f, 0, 0}, {0, 0, 1}, {0, 1, 0});    // right
  AddQuad(*m, v, n, uv, idx, {-0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0});  // left
  AddQuad(*m, v, n, uv, idx, {0, 0.5f, 0}, {1, 0, 0}, {0, 0, 1});    // top
  AddQuad(*m, v, n, uv, idx, {0, -0.5f, 0}, {1, 0, 0}, {0, 0, -1});  // bottom
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> MakeQuad(bool plane) {
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  if (plane)
    AddQuad(*m, v, n, uv, idx, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  else
    AddQuad(*m, v, n, uv, idx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> MakeCylinder() {
  constexpr int kSides = 24;
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  // Runs to kSides inclusive: the 25th column sits on the first, but needs u = 1 where the first
  // has u = 0, or the last side would squeeze the whole texture in backwards.
  for (int i = 0; i <= kSides; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / kSides;
    glm::vec3 dir(std::cos(a), 0, std::sin(a));
    float u = static_cast<float>(i) / kSides;
    v.push_back(dir * 0.5f + glm::vec3(0, -0.5f, 0));
    v.push_back(dir * 0.5f + glm::vec3(0, 0.5f, 0));
    n.push_back(dir);
    n.push_back(dir);
    uv.push_back({u, 0});
    uv.push_back({u, 1});
  }
  for (uint32_t i = 0; i < kSides; ++i) {
    uint32_t b = i * 2;
    // Seen from outside the winding is clockwise in screen terms for a left-handed view.
    idx.insert(idx.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
  }
  // The caps repeat the rim because their normals point along y, not outwards. The sides use
  // vertices 0 to 49, so the bottom cap has its centre at 50 and its rim at 51 to 75.
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f;
    glm::vec3 normal(0, cap ? 1.0f : -1.0f, 0);
    auto center = static_cast<uint32_t>(v.size());
    v.push_back({0, y, 0});
    n.push_back(normal);
    uv.push_back({0.5f, 0.5f});
    for (int i = 0; i <= kSides; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / kSides;
      v.push_back({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f});
      n.push_back(normal);
      uv.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (uint32_t i = 0; i < kSides; ++i) {
      uint32_t a = center + 1 + i, b = center + 2 + i;
      if (cap)
        idx.insert(idx.end(), {center, b, a});
      else
        idx.insert(idx.end(), {center, a, b});
    }
  }
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}
}  // namespace

Mesh::~Mesh() { QueueGpuRelease(gpu, 1); }

std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  // All four shapes are built on the first call, whatever the name, and live until the program
  // ends. Callers get the same shared object each time, which lets MeshRenderer recognise a
  // built-in by pointer.
  static std::shared_ptr<Mesh> box = [] { auto m = MakeBox(); m->_name = "Box"; return m; }();
  static std::shared_ptr<Mesh> plane = [] { auto m = MakeQuad(true); m->_name = "Plane"; return m; }();
  static std::shared_ptr<Mesh> quad = [] { auto m = MakeQuad(false); m->_name = "Quad"; return m; }();
  static std::shared_ptr<Mesh> cyl = [] { auto m = MakeCylinder(); m->_name = "Cylinder"; return m; }();
  if (n == "box" || n == "cube") return box;
  if (n == "plane") return plane;
  if (n == "quad") return quad;
  if (n == "cylinder") return cyl;
  return nullptr;
}

namespace {
struct MeshCache {
  std::unordered_map<std::string, std::shared_ptr<Mesh>> loaded;
  std::unordered_map<std::string, std::string> failures;  // key -> reason, reported once
  std::unordered_map<std::string, bool> reported;
  std::mutex mutex;
};
MeshCache& Meshes() {
  static MeshCache c;
  return c;
}
std::string MeshKey(std::string_view path) {
  std::string k(path);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  return k;
}

// The next whitespace-separated word of `line`, advancing it.
std::string_view Word(std::string_view& line) {
  // '\r' counts as space, so files with Windows line ends read the same.
  size_t b = line.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) {
    line = {};
    return {};
  }
  size_t e = line.find_first_of(" \t\r", b);
  std::string_view w = line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
  line = e == std::string_view::npos ? std::string_view() : line.substr(e);
  return w;
}

bool Float(std::string_view w, float& out) {
  if (w.empty()) return false;
  // from_chars does not accept a leading plus sign.
  if (w.front() == '+') w.remove_prefix(1);
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
  // The whole word must be used up, so "1.5x" fails, and the "inf" and "nan" that from_chars
  // accepts are refused.
  return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
}

// A 1-based (or negative, from the end) index into a list of `count`; -1 when bad, -2 when absent.
long Index(std::string_view w, size_t count) {
  if (w.empty()) return -2;
  long v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size() || v == 0) return -1;
  // With count 8, "3" gives 2, "-1" gives 7 and "-8" gives 0, while "-9" and "9" fall outside and
  // give -1.
  long i = v > 0 ? v - 1 : static_cast<long>(count) + v;
  return i >= 0 && static_cast<size_t>(i) < count ? i : -1;
}
}  // namespace

// Makes one pass over the text, so a face can name just the vertices on lines above it. OBJ
// numbers positions, texture coordinates and normals separately, while a Mesh needs one index per
// vertex; `corners` maps each distinct triple to one output vertex.
std::shared_ptr<Mesh> Mesh::ParseObj(std::string_view text, std::string* why) {
  auto fail = [&](std::string reason) -> std::shared_ptr<Mesh> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> tex;
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  // A cube with 8 positions and 6 normals becomes 24 vertices, since each position is used with
  // three normals.
  std::map<std::tuple<long, long, long>, uint32_t> corners;
  bool allNormals = true;
  size_t lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    std::string_view kind = Word(line);
    auto bad = [&](const char* what) { return fail("line " + std::to_string(lineNo) + ": " + what); };
    if (kind == "v" || kind == "vn") {
      glm::vec3 p;
      for (int k = 0; k < 3; ++k)
        if (!Float(Word(line), p[k])) return bad("expected three numbers");
      (kind == "v" ? pos : nrm).push_back(p);
    } else if (kind == "vt") {
      glm::vec2 t;
      for (int k = 0; k < 2; ++k)
        if (!Float(Word(line), t[k])) return bad("expected two numbers");
      tex.push_back(t);
    } else if (kind == "f") {
      std::vector<uint32_t> face;
      for (std::string_view c = Word(line); !c.empty(); c = Word(line)) {
        size_t s1 = c.find('/');
        size_t s2 = s1 == std::string_view::npos ? std::string_view::npos : c.find('/', s1 + 1);
        long pi = Index(c.substr(0, s1), pos.size());
        // In "3//7" the middle part is empty, which Index reports as -2 (absent), not as an error.
        long ti = s1 == std::string_view::npos ? -2 : Index(c.substr(s1 + 1, s2 == std::string_view::npos ? std::string_view::npos : s2 - s1 - 1), tex.size());
        long ni = s2 == std::string_view::npos ? -2 : Index(c.substr(s2 + 1), nrm.size());
        // A position is required, so -2 fails there too; for the other two only -1 is an error.
        if (pi < 0 || ti == -1 || ni == -1) return bad("a corner names a vertex the file does not have");
        auto key = std::make_tuple(pi, ti, ni);
        auto it = corners.find(key);
        if (it == corners.end()) {
          it = corners.emplace(key, static_cast<uint32_t>(v.size())).first;
          v.push_back(pos[static_cast<size_t>(pi)]);
          uv.push_back(ti >= 0 ? tex[static_cast<size_t>(ti)] : glm::vec2(0.0f));
          n.push_back(ni >= 0 ? nrm[static_cast<size_t>(ni)] : glm::vec3(0.0f));
          if (ni < 0) allNormals = false;
        }
        face.push_back(it->second);
      }
      if (face.size() < 3) return bad("a face needs three corners");
      // Fans out from the first corner and keeps the file's winding: a face 0, 1, 2, 3 becomes 0,
      // 1, 2 and 0, 2, 3.
      for (size_t k = 1; k + 1 < face.size(); ++k) idx.insert(idx.end(), {face[0], face[k], face[k + 1]});
    }
    // Anything else (comments, groups, materials, smoothing) is ignored.
  }
  if (idx.empty()) return fail("no faces");
  auto m = std::make_shared<Mesh>();
  m->SetVertices(std::move(v));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  // One corner without a normal makes all of them computed; RecalculateNormals needs the vertices
  // and triangles set first.
  if (allNormals)
    m->SetNormals(std::move(n));
  else
    m->RecalculateNormals();
  return m;
}

std::shared_ptr<Mesh> Mesh::Find(std::string_view path) {
  MeshCache& c = Meshes();
  std::string key = MeshKey(path);
  {
    std::lock_guard lock(c.mutex);
    // A null entry counts as a hit, so a known miss returns at once.
    if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second;
  }
  std::shared_ptr<Mesh> mesh;
  std::string why = "not found";
  if (auto file = Resources::Resolve(path, {".obj"})) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(*file, bytes)) {
      why = *file + ": cannot be read";
    } else {
      mesh = ParseObj(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why);
      if (!mesh) why = *file + ": " + why;
    }
  }
  if (mesh) {
    // _name is a view into this mesh's own _path, so _path must be set first and not changed
    // afterwards; meshes cannot be copied, so the view stays valid.
    mesh->_path = std::string(path);
    mesh->_name = mesh->_path;
  }
  std::lock_guard lock(c.mutex);
  c.loaded[key] = mesh;
  if (!mesh) c.failures[key] = why;
  return mesh;
}

std::shared_ptr<Mesh> Mesh::Load(std::string_view path) {
  auto mesh = Find(path);
  if (!mesh) {
    MeshCache& c = Meshes();
    std::lock_guard lock(c.mutex);
    std::string key = MeshKey(path);
    if (!c.reported[key]) {
      c.reported[key] = true;
      Log::Error("mesh " + std::string(path) + ": " + c.failures[key]);
    }
  }
  return mesh;
}

void Mesh::ClearCache() {
  MeshCache& c = Meshes();
  std::lock_guard lock(c.mutex);
  c.loaded.clear();
  c.failures.clear();
  c.reported.clear();
}

// A cross product is as long as twice the triangle's area, so a vertex shared by several triangles
// gets a blend in which larger ones weigh more. Neighbouring faces get separate flat normals where
// they do not share vertices.
void Mesh::RecalculateNormals() {
  _normals.assign(_vertices.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < _indices.size(); i += 3) {
    uint32_t a = _indices[i], b = _indices[i + 1], c = _indices[i + 2];
    // SetTriangles does not check indices, so triangles that point past the end are skipped here.
    if (a >= _vertices.size() || b >= _vertices.size() || c >= _vertices.size()) continue;
    // Left-handed: clockwise triangles seen from the front.
    glm::vec3 fn = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
    _normals[a] += fn;
    _normals[b] += fn;
    _normals[c] += fn;
  }
  for (auto& nn : _normals) {
    float len = glm::length(nn);
    // Unused vertices and those with only zero-area triangles sum to about zero and cannot be
    // normalised; they get an upward normal.
    nn = len > 1e-8f ? nn / len : glm::vec3(0, 1, 0);
  }
  Touch();
}

glm::vec3 Mesh::boundsMin() const {
  // An empty mesh gives a zero-sized box at the origin, like boundsMax. The vertices are scanned
  // on each call, with nothing cached.
  if (_vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m = _vertices[0];
  for (auto& v : _vertices) m = glm::min(m, v);
  return m;
}

glm::vec3 Mesh::boundsMax() const {
  if (_vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m = _vertices[0];
  for (auto& v : _vertices) m = glm::max(m, v);
  return m;
}

}  // namespace runtime
