/*
 * Builds trees of nodes in memory and turns them into the JSON text of templates and scenes.
 * Setters fill optional fields on a Node, ToJson walks the tree depth first and Print lays the
 * result out. Shared state sits in three function-local statics: the paths Res has seen since
 * TakeResourcePaths last emptied them, and two registries that the header's macros fill during
 * static initialisation. TemplateCheck walks the same tree looking for references that lead
 * nowhere; TemplateText does not run it, so a caller has to ask for CheckTemplate itself.
 */
#include "content/generator/Template.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace content {
namespace {

// Created on first use, so a static initialiser in another source file can reach it whatever order
// the files are initialised in. Templates and Steps rely on this too, because the macros register
// from such initialisers.
std::vector<std::string>& Named() {
  static std::vector<std::string> paths;
  return paths;
}

std::map<std::string, RegisteredTemplate>& Templates() {
  static std::map<std::string, RegisteredTemplate> t;
  return t;
}

std::map<std::string, RegisteredStep>& Steps() {
  static std::map<std::string, RegisteredStep> s;
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Matches exactly the shape Ref builds. The size test keeps {"ref": "a", "x": 1} an ordinary
// object, and contains has to come before the lookup, since a const Json cannot add a missing key.
bool IsRef(const Json& j) {
  return j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string();
}

// Goes down through arrays and objects, so a Ref inside a List or a nested object is found too.
// Duplicates are kept.
void CollectRefs(const Json& j, std::vector<std::string>& out) {
  if (IsRef(j)) {
    out.push_back(j["ref"].get<std::string>());
  } else if (j.is_structured()) {
    for (const Json& v : j) CollectRefs(v, out);
  }
}

// An object is not flat even when empty, which is why Print tests empty() as well. [[0,1],[2,3]]
// is not flat, but both inner lists are, so the outer list breaks over lines and each pair stays
// on one.
bool Flat(const Json& j) {
  if (!j.is_array()) return !j.is_object();
  return std::all_of(j.begin(), j.end(), [](const Json& v) { return !v.is_structured(); });
}

// Like dump(2), but lists of plain values stay on one line ("position": [0, 1, 0]).
void Print(const Json& j, int indent, std::string& out) {
  if (Flat(j) || j.empty()) {
    out += j.dump();
    return;
  }
  // The caller has already written what stands before the opening bracket, so only the children
  // (two columns further in) and the closing bracket are padded here.
  std::string pad(static_cast<size_t>(indent + 2), ' ');
  bool object = j.is_object();
  out += object ? "{\n" : "[\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += pad;
    // Dumping the key as a JSON text adds its quotes and escapes. Only an object's iterator has a
    // key, hence the test.
    if (object) out += Json(it.key()).dump() + ": ";
    Print(it.value(), indent + 2, out);
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

std::string Join(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}
}  // namespace

Json Ref(std::string_view nodePath) { return Json{{"ref", std::string(nodePath)}}; }

// Only records the path; nothing is looked up here, and a path named twice is listed twice.
std::string Res(std::string_view path) {
  Named().emplace_back(path);
  return std::string(path);
}

// Swapping leaves the shared list empty. To know which paths belong to one template, call this
// between building that one and the next.
std::vector<std::string> TakeResourcePaths() {
  std::vector<std::string> out;
  out.swap(Named());
  return out;
}

Json Vec(float x, float y) { return Json::array({x, y}); }
Json Vec(float x, float y, float z) { return Json::array({x, y, z}); }
Json Vec(float x, float y, float z, float w) { return Json::array({x, y, z, w}); }

Json Color(std::string_view hex) {
  // Checked here, so a typo fails the build instead of the game.
  bool ok = !hex.empty() && hex[0] == '#' && (hex.size() == 7 || hex.size() == 9) &&
            std::all_of(hex.begin() + 1, hex.end(), [](char c) { return HexDigit(c) >= 0; });
  if (!ok) {
    // The length is passed along because a string_view need not end in a zero.
    std::fprintf(stderr, "quaro-content: bad colour \"%.*s\" (expected #rrggbb or #rrggbbaa)\n",
                 static_cast<int>(hex.size()), hex.data());
    std::abort();
  }
  return Json(std::string(hex));
}

Json Color(float r, float g, float b, float a) { return Json::array({r, g, b, a}); }

Json List(std::initializer_list<Json> items) {
  Json j = Json::array();
  for (const Json& i : items) j.push_back(i);
  return j;
}

Node::Node(std::string name) : _name(std::move(name)) {}

// Going through Res puts the nested template among the paths to be checked. A non-empty _template
// is what makes isInstance() true.
Node Node::Instance(std::string templatePath, std::string name) {
  Node n(std::move(name));
  n._template = Res(templatePath);
  return n;
}

Node& Node::Layer(std::string layerName) {
  _layer = std::move(layerName);
  return *this;
}
// Active(true) is not the same as leaving it unset: ToJson writes the key only once a value was
// given. Layer and the placement setters work the same way.
Node& Node::Active(bool active) {
  _active = active;
  return *this;
}
Node& Node::Position(float x, float y, float z) {
  _position = Vec(x, y, z);
  return *this;
}
Node& Node::Rotation(float x, float y, float z) {
  _rotation = Vec(x, y, z);
  return *this;
}
Node& Node::Scale(float x, float y, float z) {
  _scale = Vec(x, y, z);
  return *this;
}

Node& Node::Add(std::string type, Json fields) {
  _components.push_back({std::move(type), std::move(fields)});
  return *this;
}

// The pointer leads into a vector, so a later Add on this node may move the fields and leave it
// dangling. Fetch it again after adding.
Json* Node::Component(std::string_view type) {
  for (auto& c : _components)
    if (c.type == type) return &c.fields;
  return nullptr;
}

// Appending to a deque does not move its elements, so references to earlier children survive new
// siblings. A vector would break callers that hold on to them.
Node& Node::Child(std::string name) { return _children.emplace_back(std::move(name)); }
Node& Node::Child(Node node) { return _children.emplace_back(std::move(node)); }
Node& Node::ChildInstance(std::string templatePath, std::string name) {
  return _children.emplace_back(Instance(std::move(templatePath), std::move(name)));
}

const Node* Node::Find(std::string_view path) const {
  // As the game looks nodes up: the first child of each name, empty parts skipped.
  const Node* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // For "main/close" the first turn takes "main" and leaves "close"; the second finds no slash,
    // takes all of it and leaves an empty path, which ends the loop.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // There is no backtracking: if two children are called "main" and only the second has "close",
    // "main/close" finds nothing.
    const Node* next = nullptr;
    for (const Node& c : at->_children)
      if (c._name == part) {
        next = &c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// ordered_json keeps keys in the order they are inserted, so the order of these lines is the order
// in the written file.
Json Node::ToJson() const {
  Json j = Json::object();
  if (!_template.empty()) j["template"] = _template;
  if (!_name.empty()) j["name"] = _name;
  if (_layer) j["layer"] = *_layer;
  if (_active) j["active"] = *_active;
  if (_position) j["position"] = *_position;
  if (_rotation) j["rotation"] = *_rotation;
  if (_scale) j["scale"] = *_scale;
  if (!_components.empty()) {
    Json list = Json::array();
    for (const auto& c : _components) {
      Json cj = Json::object();
      cj["type"] = c.type;
      if (c.fields.is_object())
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) cj[it.key()] = it.value();
      list.push_back(std::move(cj));
    }
    j["components"] = std::move(list);
  }
  if (!_children.empty()) {
    Json list = Json::array();
    for (const Node& c : _children) list.push_back(c.ToJson());
    j["children"] = std::move(list);
  }
  return j;
}

std::string TemplateText(const Node& root) {
  std::string out;
  Print(root.ToJson(), 0, out);
  return out + "\n";
}

std::string SceneText(const Json& nodes) {
  Json scene = Json::object();
  scene["nodes"] = nodes;
  std::string out;
  Print(scene, 0, out);
  return out + "\n";
}

// Gathers all the problems of a tree instead of stopping at the first. It keeps a reference to the
// root, which must outlive it, and Run moves the list out, so one object serves for one run.
class TemplateCheck {
public:
  explicit TemplateCheck(const Node& root) : _root(root) {}

  std::vector<std::string> Run() {
    Visit(_root, "");
    return std::move(_problems);
  }

private:
  // A reference into a nested template's own nodes cannot be checked here; it is accepted.
  bool Resolves(std::string_view path) const {
    if (!path.empty() && path[0] == '/') return true;
    const Node* at = &_root;
    while (!path.empty()) {
      // Tested before the next part is looked up: for "car/wheel", "car" must exist here, but if
      // it is an instance "wheel" is accepted unseen.
      if (at->isInstance()) return true;
      size_t slash = path.find('/');
      std::string_view part = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
      if (part.empty() || part == ".") continue;
      const Node* next = nullptr;
      for (const Node& c : at->_children)
        if (c._name == part) {
          next = &c;
          break;
        }
      if (!next) return false;
      at = next;
    }
    return true;
  }

  // References are resolved from the root, not from n, so `path` serves only the messages.
  void Visit(const Node& n, const std::string& path) {
    std::string where = path.empty() ? "the root" : "node '" + path + "'";
    if (n.isInstance() && (!n._components.empty() || !n._children.empty()))
      _problems.push_back(where + ": an instance of " + n._template +
                          " cannot have components or children of its own");
    for (const auto& c : n._components) {
      if (c.type.empty()) _problems.push_back(where + ": a component without a type");
      if (!c.fields.is_object()) {
        _problems.push_back(where + ": component '" + c.type + "' fields must be an object");
        continue;
      }
      // ToJson writes the fields next to the component's own "type", so a field of that name would
      // replace it.
      if (c.fields.contains("type"))
        _problems.push_back(where + ": component '" + c.type + "' has a field named \"type\"");
      std::vector<std::string> refs;
      CollectRefs(c.fields, refs);
      for (const std::string& r : refs)
        if (!Resolves(r))
          _problems.push_back(where + ": component '" + c.type + "' refers to '" + r +
                              "', which is no node of this template");
    }
    for (const Node& c : n._children) Visit(c, Join(path, c._name));
  }

  const Node& _root;
  std::vector<std::string> _problems;
};

std::vector<std::string> CheckTemplate(const Node& root) { return TemplateCheck(root).Run(); }

// try_emplace leaves an existing entry alone, so on a clash `it` still holds the first declaration
// and both source files can be named. The result exists to initialise the macro's static, which is
// what makes the call happen.
bool RegisterTemplate(std::string path, TemplateFunction make, const char* sourceFile) {
  auto [it, inserted] = Templates().try_emplace(path, RegisteredTemplate{path, make, sourceFile});
  if (!inserted) {
    // Static registration runs before main; a clash is reported there and fails the run.
    std::fprintf(stderr, "quaro-content: template %s is declared twice (%s and %s)\n", path.c_str(),
                 it->second.sourceFile.c_str(), sourceFile);
    std::abort();
  }
  return true;
}

bool RegisterStep(std::string name, ContentStep step, const char* sourceFile) {
  auto [it, inserted] = Steps().try_emplace(name, RegisteredStep{name, step, sourceFile});
  if (!inserted) {
    std::fprintf(stderr, "quaro-content: content step %s is declared twice (%s and %s)\n",
                 name.c_str(), it->second.sourceFile.c_str(), sourceFile);
    std::abort();
  }
  return true;
}

// The map is ordered by its key, so copying it in turn gives the sorted list.
std::vector<RegisteredTemplate> RegisteredTemplates() {
  std::vector<RegisteredTemplate> out;
  for (auto& [k, v] : Templates()) out.push_back(v);
  return out;
}

std::vector<RegisteredStep> RegisteredSteps() {
  std::vector<RegisteredStep> out;
  for (auto& [k, v] : Steps()) out.push_back(v);
  return out;
}

}  // namespace content
