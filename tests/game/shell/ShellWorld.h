#pragma once
// A headless world for the shell: a scene with the null back ends, the HTTP and native-message
// systems, the content (authored and generated), a scripted server, a memory store that counts
// its writes, and a fake native part registered as "com.norvik.pelmo.Sdk".
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/ScriptedHttpTransport.h"

class NativeClass;

class GameContext;

namespace shelltest {

// Counts the writes of the player record.
class CountingStore final : public runtime::KeyValueStore {
public:
  std::string GetString(std::string_view key) override { return _inner.GetString(key); }
  bool SetString(std::string_view key, std::string_view value) override {
    ++writes;
    return _inner.SetString(key, value);
  }
  bool HasKey(std::string_view key) override { return _inner.HasKey(key); }
  bool DeleteKey(std::string_view key) override { return _inner.DeleteKey(key); }
  int writes = 0;

private:
  runtime::MemoryKeyValueStore _inner;
};

// The native part as the game sees it on a device: it records every call and answers the country
// question with a message (unless told to stay silent).
struct FakeNativeSdk {
  std::vector<std::string> calls;
  std::vector<std::string> configs;
  bool answerCountry = true;
  std::string country = "BR";
  std::string area = "south";
  bool inReview = false;
  std::string versionCode = "7.1.2";

  std::shared_ptr<NativeClass> MakeClass();
  int Count(const std::string& method) const;
};

// The message the native part sends for an action.
std::string SdkMessage(const std::string& action, const std::string& data = "");
// Sends it to "PelmoMessage" as the native part does.
void SendSdkMessage(const std::string& action, const std::string& data = "");

class ShellWorld {
public:
  ShellWorld();
  ~ShellWorld();
  ShellWorld(const ShellWorld&) = delete;
  ShellWorld& operator=(const ShellWorld&) = delete;

  runtime::Scene& scene() { return *_scene; }
  FakeNativeSdk& sdk() { return *_sdk; }
  CountingStore& store() { return *_store; }
  runtime::ScriptedHttpTransport& http() { return *_http; }
  int vibrations() const { return *_vibrations; }

  // The scene nodes the main scene has: "GameStart" (running the start-up only when asked),
  // "Audios", and the canvases.
  void AddMainNodes(bool runStartUp);
  // A player record made in memory (no Init), kept by UserQuaroManager.
  void MakeRecord();
  void Frames(int count);

  // Where the generated content is (sounds, fonts, the table bundle).
  static std::string GeneratedContent();

private:
  std::unique_ptr<GameContext> _context;
  std::shared_ptr<FakeNativeSdk> _sdk;
  std::shared_ptr<int> _vibrations;
  CountingStore* _store = nullptr;
  runtime::ScriptedHttpTransport* _http = nullptr;
  std::unique_ptr<runtime::Scene> _scene;
};

}  // namespace shelltest
