#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/shell/ShellComponents.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/ui/UiComponents.h"

namespace fs = std::filesystem;

namespace {
// The templates the build made (scenes and sprite side files aside), as resource paths.
std::vector<std::string> GeneratedTemplates(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), root).generic_string();
    if (rel.ends_with(".sprite.json") || rel.rfind("Scenes/", 0) == 0 || rel.rfind("Materials/", 0) == 0) continue;
    out.push_back(rel.substr(0, rel.size() - 5));
  }
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

// Every template the content tool writes names registered components, fields they have and nodes
// that exist, so the game never meets a template it cannot build. Built under an inactive holder:
// this checks the content, not what the components do when they wake.
TEST(ShippedTemplates, EveryGeneratedTemplateBuildsWithoutAnErrorLine) {
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::RegisterAudioComponents();
  runtime::RegisterPhysicsComponents();
  RegisterShellComponents();
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_CONTENT_SOURCE_DIR);
  runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);

  auto paths = GeneratedTemplates(QUARO_GENERATED_CONTENT_DIR);
  ASSERT_FALSE(paths.empty());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Prefab/Examples/ExamplePanel"), paths.end());
  runtime::Scene scene;
  runtime::GameObject* holder = runtime::GameObject::Create("holder");
  holder->SetActive(false);
  for (const std::string& path : paths) {
    runtime::Log::Capture capture;
    runtime::GameObject* built = runtime::Resources::Instantiate(path, &holder->transform());
    EXPECT_NE(built, nullptr) << path;
    for (const std::string& e : capture.Errors()) ADD_FAILURE() << path << ": " << e;
  }
  runtime::Resources::ClearRoots();
}
