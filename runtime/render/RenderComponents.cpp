/*
 * Binds component classes to the type names content uses for them, so changing a string here
 * leaves content that still carries the old name without its component.
 */
#include "runtime/render/RenderComponents.h"

#include "runtime/core/ComponentRegistry.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TextMesh.h"

namespace runtime {

void RegisterRenderComponents() {
  RegisterComponent<Camera>("Camera");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<TextMesh>("TextMesh");
  RegisterComponent<ParticleSystem>("ParticleSystem");
  RegisterComponent<Light>("Light");
}

}  // namespace runtime
