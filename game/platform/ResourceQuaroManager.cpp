/*
 * Looks content up by path through the runtime's loaders and passes the result on. The getters
 * share one pattern: a hit returns at once, a miss goes through Missing, which logs and hands back
 * the empty value of the getter's own type.
 */
#include "game/platform/ResourceQuaroManager.h"

#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/render/Material.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

namespace {
// T comes from the third argument, so callers pass a typed empty value; a bare nullptr would not
// convert to their return types.
template <class T>
T Missing(const char* operation, const std::string& path, T none) {
  runtime::Log::Error(std::string(operation) + " not find path: " + path);
  return none;
}
}  // namespace

std::shared_ptr<runtime::Sprite> ResourceQuaroManager::GetSprite(const std::string& path) {
  if (auto sprite = runtime::Sprite::Find(path)) return sprite;
  return Missing("GetSprite", path, std::shared_ptr<runtime::Sprite>());
}

std::shared_ptr<runtime::Texture> ResourceQuaroManager::GetTexture(const std::string& path) {
  if (auto texture = runtime::Texture::Find(path)) return texture;
  return Missing("GetTexture", path, std::shared_ptr<runtime::Texture>());
}

std::optional<std::vector<uint8_t>> ResourceQuaroManager::GetTextAsset(const std::string& path) {
  // Tests the optional, not its length: an empty byte list still counts as found.
  if (auto bytes = runtime::Resources::LoadBytes(path)) return bytes;
  return Missing("GetTextAsset", path, std::optional<std::vector<uint8_t>>());
}

std::shared_ptr<runtime::Material> ResourceQuaroManager::GetMaterial(const std::string& name) {
  const std::string path = "Materials/" + name;
  if (auto material = runtime::Material::Find(path)) return material;
  return Missing("GetMaterial", path, std::shared_ptr<runtime::Material>());
}

std::shared_ptr<runtime::AudioClip> ResourceQuaroManager::GetAudioClip(const std::string& name) {
  // Callers pass the name without the folder: "BGM" is looked up, and reported when missing, as
  // "Audios/BGM".
  const std::string path = "Audios/" + name;
  if (auto clip = runtime::AudioClip::Find(path)) return clip;
  return Missing("GetAudioClip", path, std::shared_ptr<runtime::AudioClip>());
}

// Resolve runs first so that only an absent template is reported here. The result of Instantiate
// is returned unchecked.
runtime::GameObject* ResourceQuaroManager::InstanceGameObject(const std::string& path) {
  // A template that is there but broken has already been reported by the loader, with the reason.
  if (!runtime::Resources::Resolve(path, {".json"}))
    return Missing("InstanceGameObject", path, static_cast<runtime::GameObject*>(nullptr));
  return runtime::Resources::Instantiate(path, nullptr);
}
