#pragma once
// MeshRenderer: draws a mesh at its node with a material. Content names a built-in mesh ("Box",
// "Plane", "Quad", "Cylinder") or a mesh file by path ("Meshes/Car") and either a material asset ("Materials/CarBody") or plain values:
//   {"type": "MeshRenderer", "mesh": "Box", "material": "Materials/Car", "color": "#ff8800",
//    "mainTexture": "Texture/Cars/1"}
// sharedMaterial() is the material as authored, possibly shared by many renderers; material() is
// this renderer's own copy, made on first use, so painting one car never paints another.
#include <memory>
#include <string>

#include "runtime/core/Component.h"

namespace runtime {

class Mesh;
class Material;

class MeshRenderer final : public Component {
public:
  MeshRenderer();
  ~MeshRenderer() override;

  const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<Mesh> mesh);
  // Sets a built-in mesh by name or a content mesh by path; an unknown one logs one line and
  // draws nothing.
  void SetMeshName(std::string_view name);

  const std::shared_ptr<Material>& sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own material (copied from the shared one on first call).
  const std::shared_ptr<Material>& material();
  bool hasOwnMaterial() const { return _ownMaterial != nullptr; }
  // What draws: the own copy if there is one, else the shared material.
  const std::shared_ptr<Material>& drawMaterial() const { return _ownMaterial ? _ownMaterial : sharedMaterial(); }

  int32_t sortingOrder = 0;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

private:
  std::string _meshName = "Box";
  std::shared_ptr<Mesh> _mesh;
  std::shared_ptr<Material> _sharedMaterial;
  std::shared_ptr<Material> _ownMaterial;
};

}  // namespace runtime
