#include "game/platform/AudioQuaroManager.h"

#include <algorithm>

#include "game/base/RoutineHost.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/routine/Routine.h"

namespace {
// The switches live in the player record; before the record exists the defaults (on) hold.
bool EffectsOn() {
  const auto& users = UserQuaroManager::Instance();
  return !users.Record() || users.Record()->IsOnAudio;
}
bool MusicOn() {
  const auto& users = UserQuaroManager::Instance();
  return !users.Record() || users.Record()->IsOnBGM;
}

// Removes an effect's node once its clip has played: one frame first (the source starts on this
// frame), then a look each frame.
runtime::Routine RemoveWhenDone(runtime::Ref<runtime::AudioSource> source, runtime::Ref<runtime::GameObject> node) {
  co_await runtime::NextFrame{};
  co_await runtime::WaitUntil{[source] { return !source || !source->isPlaying(); }};
  if (node) runtime::Destroy(node.Get());
}
}  // namespace

runtime::Transform* AudioQuaroManager::Parent() {
  if (!audiosTransform) {
    if (runtime::GameObject* node = runtime::GameObject::Find(kAudiosNodeName)) audiosTransform = &node->transform();
  }
  return audiosTransform.Get();
}

void AudioQuaroManager::Init() {
  audiosTransform = nullptr;
  if (!Parent()) runtime::Log::Error("AudioQuaroManager.Init: there is no \"Audios\" node; sounds play at the scene root");
  PlayBGM();
}

void AudioQuaroManager::PlayAudio(const std::string& name) {
  if (!EffectsOn()) return;
  auto cached = audioClips.find(name);
  if (cached == audioClips.end())
    cached = audioClips.emplace(name, ResourceQuaroManager::Instance().GetAudioClip(name)).first;
  const std::shared_ptr<runtime::AudioClip> clip = cached->second;
  if (!clip) return;

  runtime::GameObject* node = runtime::GameObject::Create(kEffectNodePrefix + name);
  if (runtime::Transform* parent = Parent()) node->transform().SetParent(parent, false);
  auto& source = node->AddComponent<runtime::AudioSource>();
  source.SetClip(clip);
  source.loop = false;
  source.Play();

  // The clean-up runs on the routine host (GameStart); without one (a bare test world) the source
  // hosts it itself.
  runtime::Component* host = RoutineHost::Get();
  if (!host) host = &source;
  host->StartRoutine(RemoveWhenDone(runtime::Ref<runtime::AudioSource>(&source), runtime::Ref<runtime::GameObject>(node)));
}

void AudioQuaroManager::Combo(int count) { PlayAudio("combo_" + std::to_string(std::min(count, 4))); }

void AudioQuaroManager::PlayBGM() {
  if (!MusicOn()) return;
  if (!bgmAudio) {
    runtime::GameObject* node = runtime::GameObject::Create(kMusicNodeName);
    if (runtime::Transform* parent = Parent()) node->transform().SetParent(parent, false);
    auto& source = node->AddComponent<runtime::AudioSource>();
    source.SetClip(ResourceQuaroManager::Instance().GetAudioClip(kMusicName));
    source.loop = true;
    bgmAudio = &source;
  }
  // Paused music goes on where it stopped; music that already plays is left alone.
  if (bgmAudio->isPaused()) bgmAudio->UnPause();
  else if (!bgmAudio->isPlaying()) bgmAudio->Play();
}

void AudioQuaroManager::StopBGM() {
  if (bgmAudio) bgmAudio->Pause();
}
