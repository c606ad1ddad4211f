/*
 * Turns JSON templates and live objects into new nodes of the current scene, and dumps live nodes
 * back to JSON. A template is built in two passes: Builder creates the nodes and components and
 * queues each component's field data, then ReadAllFields fills the fields, so a reference may name
 * a node that is built later. A live tree is copied in the same order, with each copied component
 * written to temporary JSON and read into its copy. Both passes run while the scene's activation
 * is held. The first template error is logged and the caller gets null or an empty list.
 */
#include "runtime/core/Instantiate.h"

#include <unordered_map>

#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/JsonFields.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"

namespace runtime {

using detail::Json;

struct Template::Data {
  Json json;
};

// Defined here because deleting _data needs Data to be a complete type.
Template::~Template() = default;
bool Template::IsScene() const { return _data->json.contains("nodes"); }

struct TemplateAccess {
  static const Json& Get(const Template& t) { return t._data->json; }
};

namespace {
// Maps a template path to a parsed template. While it is unset, a nested "template" key fails as
// not found.
TemplateResolver g_resolver;

// Where references of one template resolve: its root node (or the roots of a scene file).
struct RefContext {
  GameObject* root = nullptr;
  std::vector<GameObject*> sceneRoots;
};

// A component waiting for its fields to be read. nodePath is kept for error messages; source
// serves those too and also lets InstantiateScene tell its own components from those of nested
// templates.
struct PendingFields {
  Component* component;
  const Json* json;
  std::shared_ptr<RefContext> ctx;
  std::string nodePath;
  std::string source;
};

// A leading slash searches the whole current scene. With a root, an empty path or "." is the root
// itself and other paths are looked up below it. Without one, the first segment picks a scene
// root: "Level/Door/Handle" finds the root named Level and looks up "Door/Handle" under it. Roots
// may share a name, so a failed lookup moves on to the next match.
GameObject* ResolvePath(const RefContext& ctx, const std::string& path) {
  if (!path.empty() && path[0] == '/') return Scene::Current().Find(path);
  if (ctx.root) {
    if (path.empty() || path == ".") return ctx.root;
    Transform* t = ctx.root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (GameObject* r : ctx.sceneRoots) {
    if (r->name() != first) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

class Builder {
public:
  std::vector<PendingFields> pending;
  std::string error;
  int depth = 0;

  // Keeps the first error, as later ones may just follow from it. It returns false so that a check
  // can fail and leave in one statement.
  bool Fail(const std::string& source, const std::string& nodePath, const std::string& what) {
    if (error.empty())
      error = source + ": " + (nodePath.empty() ? std::string() : "node '" + nodePath + "': ") + what;
    return false;
  }

  static bool ReadVec3(const Json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
      if (!j[i].is_number()) return false;
      out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
  }

  // Applies name/active/layer/placement keys of `j` to `go`.
  bool ApplyNodeKeys(GameObject* go, const Json& j, const std::string& source, const std::string& path) {
    // A missing key leaves the node as it is. That lets a node that places a nested template
    // override some values and inherit the rest.
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) return Fail(source, path, "\"name\" must be a text");
      go->SetName(it->get<std::string>());
    }
    if (auto it = j.find("layer"); it != j.end()) {
      int layer = -1;
      if (it->is_string())
        layer = Layers::NameToLayer(it->get<std::string>());
      else if (it->is_number_integer())
        layer = it->get<int>();
      if (layer < 0 || layer >= Layers::kCount)
        return Fail(source, path, "unknown layer " + it->dump());
      go->SetLayer(layer);
    }
    Transform& t = go->transform();
    glm::vec3 v;
    if (auto it = j.find("position"); it != j.end()) {
      if (!ReadVec3(*it, v)) return Fail(source, path, "\"position\" must be [x, y, z]");
      t.SetLocalPosition(v);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      if (ReadVec3(*it, v)) {
        t.SetLocalEulerAngles(v);
      } else if (it->is_array() && it->size() == 4 && (*it)[0].is_number() && (*it)[1].is_number() &&
                 (*it)[2].is_number() && (*it)[3].is_number()) {
        // Content order is x, y, z, w but this constructor takes w first: [0, 0, 0, 1] becomes
        // quat(1, 0, 0, 0), no rotation.
        t.SetLocalRotation(glm::quat((*it)[3].get<float>(), (*it)[0].get<float>(),
                                     (*it)[1].get<float>(), (*it)[2].get<float>()));
      } else {
        return Fail(source, path, "\"rotation\" must be Euler degrees [x, y, z] or [x, y, z, w]");
      }
    }
    if (auto it = j.find("scale"); it != j.end()) {
      if (!ReadVec3(*it, v)) return Fail(source, path, "\"scale\" must be [x, y, z]");
      t.SetLocalScale(v);
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) return Fail(source, path, "\"active\" must be true or false");
      go->SetActive(it->get<bool>());
    }
    return true;
  }

  // Builds one node (and its subtree) under `parent`. `ctx` is filled with the root when it is
  // the template's top node.
  GameObject* BuildNode(const Json& j, GameObject* parent, std::shared_ptr<RefContext> ctx,
                        const std::string& source, const std::string& parentPath, bool isTop) {
    if (!j.is_object()) {
      Fail(source, parentPath, "a node must be a JSON object");
      return nullptr;
    }
    // The nested template supplies the whole subtree; from this node only the keys ApplyNodeKeys
    // handles are then laid over its root. "children" and "components" beside "template" are not
    // read.
    if (auto it = j.find("template"); it != j.end()) {
      if (!it->is_string()) {
        Fail(source, parentPath, "\"template\" must be a path");
        return nullptr;
      }
      std::string path = it->get<std::string>();
      // Sixteen levels may be open at once and the seventeenth fails, which ends the recursion of
      // a template that contains itself.
      if (++depth > 16) {
        Fail(source, parentPath, "templates nest too deep at '" + path + "'");
        return nullptr;
      }
      std::shared_ptr<const Template> nested = g_resolver ? g_resolver(path) : nullptr;
      if (!nested) {
        Fail(source, parentPath, "template not found: " + path);
        return nullptr;
      }
      // A context of its own makes references inside the nested template start at that template's
      // root, wherever it is placed.
      auto nestedCtx = std::make_shared<RefContext>();
      GameObject* go = BuildNode(TemplateAccess::Get(*nested), parent, nestedCtx, nested->Source(),
                                 "", true);
      --depth;
      if (!go) return nullptr;
      if (isTop) ctx->root = go;
      if (!ApplyNodeKeys(go, j, source, parentPath)) return nullptr;
      return go;
    }
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
    // Used in error messages only. The top node has an empty path, its child Arm gets "Arm" and
    // Arm's child Hand gets "Arm/Hand".
    std::string path = isTop ? std::string() : (parentPath.empty() ? name : parentPath + "/" + name);
    GameObject* go = Scene::Current().CreateGameObject(name);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    if (isTop) ctx->root = go;
    // The node is returned even on failure so the caller can destroy it; callers must therefore
    // test error as well as the pointer.
    if (!ApplyNodeKeys(go, j, source, path.empty() ? name : path)) return go;

    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        Fail(source, path, "\"children\" must be a list");
        return go;
      }
      // Children come before this node's own components, so their fields are queued and read
      // first.
      for (const Json& child : *it)
        if (!BuildNode(child, go, ctx, source, path, false) || !error.empty()) return go;
    }
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        Fail(source, path, "\"components\" must be a list");
        return go;
      }
      for (const Json& cj : *it) {
        auto type = cj.is_object() ? cj.find("type") : cj.end();
        if (!cj.is_object() || type == cj.end() || !type->is_string()) {
          Fail(source, path, "a component needs a \"type\"");
          return go;
        }
        std::string typeName = type->get<std::string>();
        Component* c = nullptr;
        if (typeName == "Transform") {
          c = &go->transform();
        } else {
          if (!ComponentRegistry::Find(typeName)) {
            Fail(source, path, "unknown component '" + typeName + "'");
            return go;
          }
          c = go->AddComponentByName(typeName);
        }
        pending.push_back({c, &cj, ctx, path.empty() ? name : path, source});
      }
    }
    return go;
  }

  bool ReadAllFields() {
    for (auto& p : pending) {
      auto ctx = p.ctx;
      detail::JsonReadFields reader(*p.json, [ctx](const Json& v, RefSlot& slot, std::string& why) {
        if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) {
          why = "a reference must be {\"ref\": \"path\"} or null";
          return false;
        }
        std::string path = v["ref"].get<std::string>();
        GameObject* node = ResolvePath(*ctx, path);
        if (!node) {
          why = "no node at '" + path + "'";
          return false;
        }
        if (!slot.SetFromNode(node)) {
          why = "node '" + path + "' has nothing of the referenced type";
          return false;
        }
        return true;
      });
      p.component->Reflect(reader);
      std::string type = std::string(p.component->TypeName());
      if (!reader.Error().empty())
        return Fail(p.source, p.nodePath, "component '" + type + "' " + reader.Error());
      // A key that Reflect never asked for is an error, which exposes misspelt field names instead
      // of leaving a default in place.
      auto unused = reader.UnusedKeys();
      if (!unused.empty())
        return Fail(p.source, p.nodePath, "component '" + type + "' has no field '" + unused[0] + "'");
    }
    return true;
  }
};

void DestroyBuilt(std::vector<GameObject*>& roots) {
  for (GameObject* r : roots)
    if (r) Scene::Current().DestroyImmediate(r);
  roots.clear();
}
}  // namespace

void SetTemplateResolver(TemplateResolver resolver) { g_resolver = std::move(resolver); }

std::shared_ptr<const Template> ParseTemplate(std::string_view text, std::string_view source,
                                              std::string* error) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Template> {
    if (error) *error = std::string(source) + ": " + why;
    return nullptr;
  };
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("a template must be a JSON object");
  if (j.contains("nodes") && !j["nodes"].is_array()) return fail("\"nodes\" must be a list");
  auto t = std::shared_ptr<Template>(new Template());
  t->_source = std::string(source);
  t->_data = std::make_unique<Template::Data>();
  t->_data->json = std::move(j);
  return t;
}

GameObject* Instantiate(const Template& tmpl, Transform* parent) {
  Scene& scene = Scene::Current();
  const Json& j = TemplateAccess::Get(tmpl);
  if (tmpl.IsScene()) {
    Log::Error(tmpl.Source() + ": a scene file cannot be instantiated as one object");
    return nullptr;
  }
  // Taken before the first node exists; each path out below has to release it.
  scene.HoldActivation();
  Builder b;
  auto ctx = std::make_shared<RefContext>();
  GameObject* root = b.BuildNode(j, parent ? &parent->gameObject() : nullptr, ctx, tmpl.Source(), "", true);
  if (root && b.error.empty()) b.ReadAllFields();
  if (!b.error.empty()) {
    std::vector<GameObject*> roots{root};
    // Destroyed while activation is still held, so the release does not wake components whose
    // fields were never filled.
    DestroyBuilt(roots);
    scene.ReleaseActivation();
    Log::Error(b.error);
    return nullptr;
  }
  scene.ReleaseActivation();
  return root;
}

std::vector<GameObject*> InstantiateScene(const Template& sceneTmpl) {
  Scene& scene = Scene::Current();
  const Json& j = TemplateAccess::Get(sceneTmpl);
  std::vector<GameObject*> roots;
  if (!sceneTmpl.IsScene()) {
    Log::Error(sceneTmpl.Source() + ": not a scene file (no \"nodes\")");
    return roots;
  }
  scene.HoldActivation();
  Builder b;
  auto ctx = std::make_shared<RefContext>();
  for (const Json& node : j["nodes"]) {
    // BuildNode writes the root into the context it gets, so each top node needs one of its own
    // for now.
    auto nodeCtx = std::make_shared<RefContext>();
    GameObject* r = b.BuildNode(node, nullptr, nodeCtx, sceneTmpl.Source(), "", true);
    if (r) roots.push_back(r);
    if (!b.error.empty()) break;
  }
  // References in a scene file start from the root names.
  ctx->sceneRoots = roots;
  // Moves the scene's own components to the shared context: one under root A may then name
  // "B/Arm", which would otherwise be looked up below A. Components from a nested template differ
  // in source and keep their own context, even when the template's root is a scene root.
  for (auto& p : b.pending)
    if (p.ctx->root && std::find(roots.begin(), roots.end(), p.ctx->root) != roots.end() &&
        p.source == sceneTmpl.Source())
      p.ctx = ctx;
  if (b.error.empty()) b.ReadAllFields();
  if (!b.error.empty()) {
    DestroyBuilt(roots);
    scene.ReleaseActivation();
    Log::Error(b.error);
    return {};
  }
  scene.ReleaseActivation();
  return roots;
}

namespace {
// Copies of live trees: nodes first, then components, then fields with references remapped.
struct CopyMap {
  std::unordered_map<const Object*, Object*> map;
};

// Copies the nodes depth-first and creates the components without their fields, recording source
// and copy in comps. The fields wait until the map is complete, since a reference can point
// anywhere in the tree.
GameObject* CopyNodes(const GameObject& src, GameObject* parent, CopyMap& m,
                      std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* go = Scene::Current().CreateGameObject(src.name());
  if (parent) go->transform().SetParent(&parent->transform(), false);
  const Transform& st = src.transform();
  go->transform().SetLocalPosition(st.localPosition());
  go->transform().SetLocalRotation(st.localRotation());
  go->transform().SetLocalScale(st.localScale());
  go->SetLayer(src.layer());
  go->SetActive(src.activeSelf());
  m.map[&src] = go;
  m.map[&st] = &go->transform();
  for (const Transform* child : st.Children())
    if (!child->gameObject().IsDestroyPending()) CopyNodes(child->gameObject(), go, m, comps);
  for (auto& c : src.Components()) {
    // The new node already has a Transform, and its placement was set above.
    if (c.get() == &st) continue;
    const ComponentTypeInfo* info = ComponentRegistry::TypeOf(c.get());
    if (!info) {
      Log::Error("Instantiate: component of '" + src.name() + "' is not registered and is not copied");
      continue;
    }
    Component* copy = go->AddComponentByName(info->name);
    if (!copy) continue;
    copy->SetEnabled(c->enabled());
    m.map[c.get()] = copy;
    comps.emplace_back(c.get(), copy);
  }
  return go;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  Scene& scene = Scene::Current();
  scene.HoldActivation();
  CopyMap m;
  std::vector<std::pair<const Component*, Component*>> comps;
  // Built without a parent: if parent lay inside the original, the copy would become a child of
  // the tree still being walked.
  GameObject* root = CopyNodes(original, nullptr, m, comps);
  for (auto& [src, dst] : comps) {
    std::vector<Object*> externals;
    Json data = Json::object();
    // A live reference cannot be stored in JSON, so each target goes into externals and its index
    // is written instead: the third reference becomes {"ext": 2}.
    detail::JsonWriteFields writer(data, [&](Object* target) -> Json {
      if (!target) return nullptr;
      externals.push_back(target);
      return Json{{"ext", externals.size() - 1}};
    });
    const_cast<Component*>(src)->Reflect(writer);
    detail::JsonReadFields reader(data, [&](const Json& v, RefSlot& slot, std::string& why) {
      size_t i = v.value("ext", size_t(0));
      if (i >= externals.size()) return false;
      Object* target = externals[i];
      auto it = m.map.find(target);
      // A mapped target is replaced by its copy; any other, such as a node outside the tree, stays
      // shared with the original.
      slot.SetObject(it != m.map.end() ? it->second : target);
      return true;
    });
    dst->Reflect(reader);
  }
  // World values depend on the parent, so they are set after SetParent. Scale is not recomputed.
  if (worldPositionStays) {
    root->transform().SetParent(parent, false);
    root->transform().SetPosition(original.transform().position());
    root->transform().SetRotation(original.transform().rotation());
  } else if (parent) {
    root->transform().SetParent(parent, false);
  }
  scene.ReleaseActivation();
  return root;
}

GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
  GameObject* go = Instantiate(original, parent, false);
  go->transform().SetPosition(position);
  go->transform().SetRotation(rotation);
  return go;
}

namespace {
// Collects names upwards and joins them in reverse: for Hand under Arm it gathers Hand, Arm and
// returns "Arm/Hand". The root's own name is left out, so root itself gives an empty path.
std::string RelativePath(const GameObject& root, const GameObject& node) {
  std::vector<std::string> parts;
  for (const Transform* t = &node.transform(); t && t != &root.transform(); t = t->parent())
    parts.push_back(t->gameObject().name());
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
  return out;
}

// A component is written as its node, since the slot's type selects the component on reading.
// Targets below root get a path relative to it; others get one from the top of their tree, such as
// "/Room/Lamp", which ResolvePath searches scene-wide.
Json RefToJson(const GameObject* root, Object* target) {
  if (!target) return nullptr;
  const GameObject* node = dynamic_cast<GameObject*>(target);
  if (!node)
    if (auto* c = dynamic_cast<Component*>(target)) node = &c->gameObject();
  if (!node) return nullptr;
  if (root && node->transform().IsChildOf(&root->transform()))
    return Json{{"ref", RelativePath(*root, *node)}};
  const GameObject& top = node->transform().root()->gameObject();
  std::string rel = RelativePath(top, *node);
  return Json{{"ref", "/" + top.name() + (rel.empty() ? "" : "/" + rel)}};
}

Json DumpComponentJson(const GameObject* root, const Component& c) {
  Json data = Json::object();
  data["type"] = std::string(c.TypeName());
  detail::JsonWriteFields writer(data, [root](Object* t) { return RefToJson(root, t); });
  const_cast<Component&>(c).Reflect(writer);
  return data;
}

// An active flag of true and layer 0 are left out as defaults, while placement is written
// regardless. root stays the same through the recursion, so references at any depth are relative
// to the dumped top node.
Json DumpNode(const GameObject& root, const GameObject& go) {
  Json j = Json::object();
  j["name"] = go.name();
  if (!go.activeSelf()) j["active"] = false;
  if (go.layer() != 0) j["layer"] = Layers::LayerToName(go.layer());
  const Transform& t = go.transform();
  j["position"] = Json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z});
  glm::quat q = t.localRotation();
  // The x, y, z, w order that ApplyNodeKeys expects.
  j["rotation"] = Json::array({q.x, q.y, q.z, q.w});
  j["scale"] = Json::array({t.localScale().x, t.localScale().y, t.localScale().z});
  Json comps = Json::array();
  for (auto& c : go.Components())
    if (c.get() != &t) comps.push_back(DumpComponentJson(&root, *c));
  if (!comps.empty()) j["components"] = std::move(comps);
  Json children = Json::array();
  for (const Transform* child : t.Children()) children.push_back(DumpNode(root, child->gameObject()));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}
}  // namespace

std::string DumpObject(const GameObject& root) { return DumpNode(root, root).dump(2); }

// The component's own node serves as root, so references elsewhere in its tree come out as paths
// from the top.
std::string DumpComponent(const Component& component) {
  return DumpComponentJson(&component.gameObject(), component).dump(2);
}

}  // namespace runtime
