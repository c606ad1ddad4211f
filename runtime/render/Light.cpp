/*
 * Adds lights to RenderRegistry while they are enabled and finds the current scene's main light by
 * walking that list, so list order decides when a scene has several active lights.
 */
#include "runtime/render/Light.h"

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/render/RenderRegistry.h"

namespace runtime {

void Light::Reflect(Fields& f) {
  f("color", color);
  f("intensity", intensity);
}

void Light::OnEnable() { RenderRegistry::Add(this); }
void Light::OnDisable() { RenderRegistry::Remove(this); }

Light* Light::main() {
  Scene* scene = Scene::CurrentOrNull();
  for (Light* l : RenderRegistry::Lights())
    if (&l->gameObject().scene() == scene && l->isActiveAndEnabled()) return l;
  return nullptr;
}

}  // namespace runtime
