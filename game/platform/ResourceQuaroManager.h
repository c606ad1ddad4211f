#pragma once
// ResourceQuaroManager: the one place that loads the content shipped with the game by path:
// sprites, textures, materials, text assets, sound clips and object templates. Every operation
// that finds nothing writes one error line naming the full path it tried and yields none.
// It keeps nothing itself: each call asks the content again and each InstanceGameObject makes a
// new copy.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/base/Singleton.h"

namespace runtime {
class AudioClip;
class GameObject;
class Material;
class Sprite;
class Texture;
}  // namespace runtime

class ResourceQuaroManager : public Singleton<ResourceQuaroManager> {
public:
  std::shared_ptr<runtime::Sprite> GetSprite(const std::string& path);
  std::shared_ptr<runtime::Texture> GetTexture(const std::string& path);
  // The bytes of a text asset ("Tables/tables").
  std::optional<std::vector<uint8_t>> GetTextAsset(const std::string& path);
  // "Materials/" + name.
  std::shared_ptr<runtime::Material> GetMaterial(const std::string& name);
  // "Audios/" + name.
  std::shared_ptr<runtime::AudioClip> GetAudioClip(const std::string& name);
  // A new instance of the template, at the template's own position and rotation, with no parent.
  runtime::GameObject* InstanceGameObject(const std::string& path);

private:
  friend class Singleton<ResourceQuaroManager>;
  ResourceQuaroManager() = default;
};
