/*
 * Looks up resources of each kind through the one manager. A miss gives a null pointer or an empty
 * optional and exactly one error naming the path, a hit logs no error, and a template is copied
 * anew on each call. The last test adds its own folder as a further resource root, so it does not
 * depend on a shipped template.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/platform/ResourceQuaroManager.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/Core.h"
#include "tests/game/shell/ShellWorld.h"

namespace {
namespace fs = std::filesystem;
using shelltest::ShellWorld;

ResourceQuaroManager& R() { return ResourceQuaroManager::Instance(); }

TEST(ResourceQuaroManager, EachKindNamesTheFullPathItTriedWhenNothingIsThere) {
  ShellWorld world;
  struct Case {
    const char* kind;
    std::function<bool()> found;
    const char* line;
  };
  // Materials and sounds are asked for by bare name and the manager puts the folder in front:
  // "NoSound" is reported as Audios/NoSound. The other kinds are given, and reported, with their
  // whole path.
  const std::vector<Case> cases = {
      {"sprite", [] { return R().GetSprite("Atlas/Nope/none") != nullptr; }, "GetSprite not find path: Atlas/Nope/none"},
      {"texture", [] { return R().GetTexture("Texture/Cars/999") != nullptr; }, "GetTexture not find path: Texture/Cars/999"},
      {"text asset", [] { return R().GetTextAsset("Tables/none").has_value(); }, "GetTextAsset not find path: Tables/none"},
      {"material", [] { return R().GetMaterial("NoMaterial") != nullptr; }, "GetMaterial not find path: Materials/NoMaterial"},
      {"sound", [] { return R().GetAudioClip("NoSound") != nullptr; }, "GetAudioClip not find path: Audios/NoSound"},
      {"template", [] { return R().InstanceGameObject("Prefab/Panels/NoPanel") != nullptr; },
       "InstanceGameObject not find path: Prefab/Panels/NoPanel"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the single error counted below belongs to this lookup.
    runtime::Log::Capture log;
    EXPECT_FALSE(c.found()) << c.kind;
    ASSERT_EQ(log.Errors().size(), 1u) << c.kind;
    EXPECT_EQ(log.Errors()[0], c.line) << c.kind;
  }
}

TEST(ResourceQuaroManager, LoadsWhatShipsWithTheGame) {
  ShellWorld world;
  runtime::Log::Capture log;
  auto bundle = R().GetTextAsset("Tables/tables");
  ASSERT_TRUE(bundle.has_value());
  EXPECT_GT(bundle->size(), 100u);
  auto clip = R().GetAudioClip("Car_Merge");
  ASSERT_NE(clip, nullptr);
  EXPECT_GT(clip->length(), 0.0f);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(ResourceQuaroManager, EveryInstanceIsANewCopyAtTheTemplatesPlaceWithNoParent) {
  ShellWorld world;
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("quaro-shell-resources-" + std::to_string(::getpid()));
  fs::create_directories(folder / "Prefab/Test");
  std::ofstream(folder / "Prefab/Test/Crate.json")
      << R"({"name": "Crate", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [{"name": "lid"}]})";
  runtime::Resources::AddRoot(folder.string());
  // The file has to be on disk before the root is added and refreshed, so that the lookups below
  // can find it.
  runtime::Resources::Refresh();
  // Written in lower case on purpose: the lookup ignores case, so this finds the same template as
  // the next line.
  runtime::GameObject* a = R().InstanceGameObject("prefab/test/crate");
  runtime::GameObject* b = R().InstanceGameObject("Prefab/Test/Crate");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_NEAR(a->transform().position().y, 2.0f, 1e-5f);
  EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NE(a->transform().Find("lid"), nullptr);
  fs::remove_all(folder);
}
}  // namespace
