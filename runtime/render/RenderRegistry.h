#pragma once
// The drawable components that are enabled right now, so a frame finds them without walking the
// whole scene. Components add themselves in OnEnable and leave in OnDisable.
#include <algorithm>
#include <vector>

namespace runtime {

class Camera;
class MeshRenderer;
class TextMesh;
class ParticleSystem;
class Light;

class RenderRegistry {
public:
  template <class T>
  static void Add(T* c) {
    auto& l = List<T>();
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
  }
  template <class T>
  static void Remove(T* c) {
    auto& l = List<T>();
    auto it = std::find(l.begin(), l.end(), c);
    if (it != l.end()) {
      *it = l.back();
      l.pop_back();
    }
  }
  static const std::vector<Camera*>& Cameras() { return List<Camera>(); }
  static const std::vector<MeshRenderer*>& MeshRenderers() { return List<MeshRenderer>(); }
  static const std::vector<TextMesh*>& TextMeshes() { return List<TextMesh>(); }
  static const std::vector<ParticleSystem*>& ParticleSystems() { return List<ParticleSystem>(); }
  static const std::vector<Light*>& Lights() { return List<Light>(); }

private:
  template <class T>
  static std::vector<T*>& List() {
    static std::vector<T*> list;
    return list;
  }
};

}  // namespace runtime
