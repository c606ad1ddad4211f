#pragma once
// Graphic: something a canvas draws in its node's rectangle (an image or a text), tinted by its
// colour. raycastTarget makes it catch the pointer, whatever its alpha: a full-screen transparent
// image blocks everything under it.
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"

namespace runtime {

class Material;
class RectTransform;
struct Layer2D;

// Where a graphic adds its quads this frame (filled by the UI system).
struct UiDrawContext {
  Layer2D* layer = nullptr;
  glm::mat4 toTarget{1.0f};    // the node's local units to the layer's space
  glm::vec4 clip{0, 0, -1, -1};
  float alpha = 1.0f;          // canvas groups above
  float pixelsPerUnit = 1.0f;  // screen pixels per local unit (text raster size)
  float restPixelsPerUnit = 1.0f;  // ... with the canvas's own scale only, not its nodes' scales
  int layerIndex = 0;
  float depth = 0;
};

class Graphic : public Component {
public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // The material: none for the default look; a grey material greys it out.
  const std::shared_ptr<Material>& material() const { return _material; }
  void SetMaterial(std::shared_ptr<Material> m);
  // The colour a selectable's transition lays over `color`, and a fade of the alpha (toggles).
  void SetTint(const glm::vec4& tint) { _tint = tint; }
  const glm::vec4& tint() const { return _tint; }
  glm::vec4 drawColor(float groupAlpha) const { return color * _tint * glm::vec4(1, 1, 1, groupAlpha); }

  RectTransform& rectTransform();

  virtual void Populate(const UiDrawContext& ctx) {}

  void Reflect(Fields& f) override;
  void Awake() override;

protected:
  std::shared_ptr<Material> _material;
  std::string _materialPath;
  glm::vec4 _tint{1.0f};
};

}  // namespace runtime
