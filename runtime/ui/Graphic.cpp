/*
 * Gives each drawable a RectTransform and keeps its material together with the path it is saved
 * under.
 */
#include "runtime/ui/Graphic.h"

#include "runtime/core/Fields.h"
#include "runtime/render/Material.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
  _material = std::move(m);
  _materialPath = _material ? _material->path() : std::string();
}

RectTransform& Graphic::rectTransform() { return EnsureRectTransform(gameObject()); }

void Graphic::Awake() { EnsureRectTransform(gameObject()); }

void Graphic::Reflect(Fields& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
  std::string path = _materialPath;
  f("material", path);
  // Reading the same path again does not reload the material.
  if (f.IsReading() && path != _materialPath) {
    if (path.empty()) {
      SetMaterial(nullptr);
    } else {
      auto m = Material::Load(path);  // a miss logs its line and keeps the default look
      SetMaterial(m);
      // SetMaterial clears the path after a failed load, so it is put back and the next save still
      // writes it.
      _materialPath = path;
    }
  }
}

}  // namespace runtime
