/*
 * Holds the mesh and material a renderer draws and translates between these objects and the names
 * content stores. SetMesh derives the name from the object, and SetMeshName finds the object from
 * the name. drawMaterial() prefers the private copy that material() makes, and Reflect writes
 * colour and texture through that copy, so reading one renderer's values does not change a shared
 * material.
 */
#include "runtime/render/MeshRenderer.h"

#include "runtime/core/Fields.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/RenderRegistry.h"
#include "runtime/render/Texture.h"
#include "runtime/render/WeakNames.h"

namespace runtime {
namespace {
// Missing material: drawn magenta so the miss shows.
const std::shared_ptr<Material>& MissingMaterial() {
  static std::shared_ptr<Material> m = [] {
    auto mm = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(1, 0, 1, 1));
    mm->SetName("Missing");
    return mm;
  }();
  return m;
}
}  // namespace

MeshRenderer::MeshRenderer() : _mesh(Mesh::Builtin("Box")) {}
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::OnEnable() { RenderRegistry::Add(this); }
void MeshRenderer::OnDisable() { RenderRegistry::Remove(this); }

// Chooses the name Reflect writes: a built-in's name, then a resource path, then a WeakNames
// handle. The built-in test compares pointers, so a same-named mesh from elsewhere does not match.
void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
  _mesh = std::move(mesh);
  if (!_mesh) {
    _meshName.clear();
  } else if (Mesh::Builtin(_mesh->name()) == _mesh) {
    _meshName = std::string(_mesh->name());
  } else if (!_mesh->path().empty()) {
    _meshName = _mesh->path();
  } else {
    _meshName = WeakNames<Mesh>::NameOf(_mesh, "mesh");
  }
}

void MeshRenderer::SetMeshName(std::string_view name) {
  _meshName = std::string(name);
  if (name.empty()) {
    _mesh = nullptr;
  } else if (name[0] == '#') {
    _mesh = WeakNames<Mesh>::Find(name);
  } else {
    _mesh = Mesh::Builtin(name);
    // Not a built-in shape: a mesh from content by path; a miss logs one line naming it.
    if (!_mesh) _mesh = Mesh::Load(name);
  }
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
  return _sharedMaterial ? _sharedMaterial : Material::DefaultLit();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  _sharedMaterial = std::move(material);
  // Drops any private copy, with the changes made to it; otherwise drawMaterial() would go on
  // returning it.
  _ownMaterial = nullptr;
}

const std::shared_ptr<Material>& MeshRenderer::material() {
  if (!_ownMaterial) _ownMaterial = sharedMaterial()->Clone();
  return _ownMaterial;
}

void MeshRenderer::Reflect(Fields& f) {
  std::string meshName = _meshName;
  f("mesh", meshName);
  std::string matKey;
  if (_sharedMaterial) matKey = !_sharedMaterial->path().empty() ? _sharedMaterial->path()
                                                                 : WeakNames<Material>::NameOf(_sharedMaterial, "material");
  std::string readKey = matKey;
  f("material", readKey);
  if (f.IsReading()) {
    // An unset mesh is looked up again even when its name is unchanged.
    if (meshName != _meshName || !_mesh) SetMeshName(meshName);
    // Set only on a real change, since SetSharedMaterial discards the private copy.
    if (readKey != matKey) {
      std::shared_ptr<Material> m;
      if (readKey.empty()) m = nullptr;
      else if (readKey[0] == '#') m = WeakNames<Material>::Find(readKey);
      else m = Material::Load(readKey);
      SetSharedMaterial(readKey.empty() || m ? m : MissingMaterial());
    }
  }
  // The drawn values; a reader that changes them gets an own copy with them.
  const auto& draw = drawMaterial();
  // Read after the material key is applied, so the values below are compared with the new
  // material, not the old one.
  glm::vec4 color = draw->color();
  std::string tex = draw->mainTexturePath();
  if (draw->mainTexture() && tex.empty()) tex = WeakNames<Texture>::NameOf(draw->mainTexture(), "texture");
  std::string texBefore = tex;
  f("color", color);
  f("mainTexture", tex);
  f("sortingOrder", sortingOrder);
  if (f.IsReading()) {
    const auto& shared = sharedMaterial();
    // material() clones on first use, so it is called only when the colour differs from the drawn
    // one.
    if (color != draw->color()) material()->SetColor(color);
    // The path test further in avoids setting the texture again when the copy already has it.
    if (tex != texBefore || (hasOwnMaterial() && tex != shared->mainTexturePath())) {
      if (!tex.empty() && tex[0] == '#')
        material()->SetMainTexture(WeakNames<Texture>::Find(tex));
      else if (tex != drawMaterial()->mainTexturePath())
        material()->SetMainTexturePath(tex);
    }
  }
}

}  // namespace runtime
