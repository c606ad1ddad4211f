#pragma once
namespace runtime {
// Registers Camera, MeshRenderer, TextMesh, ParticleSystem and Light for content.
void RegisterRenderComponents();
}  // namespace runtime
