#pragma once
// Making objects from templates and from live objects.
//
// A template (and a scene file) is JSON:
//   { "name": "Car", "active": true, "layer": "cars",
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   // local; Euler degrees
//     "components": [ { "type": "BoxCollider", "size": [1, 1, 2] },
//                     { "type": "EnemyCar", "body": { "ref": "car_body" } } ],
//     "children": [ { "name": "car_body", ... } ] }
// A scene file holds { "nodes": [ node, node, ... ] }.
// A reference field is { "ref": "path" }: a path of child names from the template root ("" or "."
// is the root itself; in a scene file the first name is a root node), or "/a/b" for a node that
// already lives in the scene. A node may be { "template": "Prefab/Other", ...overrides } to nest
// another template (name, active, layer, position, rotation, scale can be overridden).
// Vectors are arrays; a quaternion field takes [x, y, z, w]; a colour (vec4) also takes
// "#rrggbb" or "#rrggbbaa".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace runtime {

class GameObject;
class Transform;
class Component;

// A parsed template. Opaque: made by ParseTemplate, used by Instantiate.
class Template {
public:
  ~Template();
  const std::string& Source() const { return _source; }
  bool IsScene() const;

private:
  friend std::shared_ptr<const Template> ParseTemplate(std::string_view, std::string_view,
                                                       std::string*);
  friend struct TemplateAccess;
  Template() = default;
  std::string _source;
  struct Data;
  std::unique_ptr<Data> _data;
};

// Parses JSON text; none (and the reason in *error) when it is not a template.
std::shared_ptr<const Template> ParseTemplate(std::string_view jsonText, std::string_view source,
                                              std::string* error = nullptr);

// Builds the template's tree under `parent` (none: at the scene root). On bad content (unknown
// component, bad field, broken reference) logs one error line naming the file and the problem and
// yields none, leaving nothing behind.
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
// A scene file: builds every node; gives the roots (empty on error).
std::vector<GameObject*> InstantiateScene(const Template& scene);

// Deep copy of a live object. References inside the copied tree point into the copy; references
// to anything outside stay as they are.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);

// Finds nested templates by path ({ "template": "..." }); the assets module installs it.
using TemplateResolver = std::function<std::shared_ptr<const Template>(std::string_view path)>;
void SetTemplateResolver(TemplateResolver resolver);

// The node's tree as template JSON (for debugging and tests).
std::string DumpObject(const GameObject& root);
// One component's fields as JSON.
std::string DumpComponent(const Component& component);

}  // namespace runtime
