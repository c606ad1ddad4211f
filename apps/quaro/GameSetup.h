#pragma once
// The composition root: which components the game's content may name, where the command line's
// choices go, which systems every run has, and which scene the game loads.
#include <cstdint>
#include <map>
#include <string>

namespace runtime {
struct AppOptions;
class Scene;
}  // namespace runtime

// Registers every component of the runtime and the game with the content loader.
void RegisterGameComponents();
// The server base URL for the server layer (--server), and the desktop SDK with its settings
// (--country, --ads, --ad-seconds, --fast, the data folder). False, with the reason, when the
// server URL is refused.
bool ConfigureGame(const runtime::AppOptions& options, const std::string& dataDir, std::string* error);
// The advertisements the desktop SDK was asked for so far, by kind ("rewarded", "interstitial").
std::map<std::string, int64_t> AdvertisementsAsked();
// The systems of every run, windowed or headless: server exchanges and the native part's messages.
void AddGameSystems(runtime::Scene& scene);
// Loads the main scene; false (after one error line) when it is missing or broken.
bool LoadGameScenes();
