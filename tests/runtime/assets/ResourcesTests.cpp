/*
 * Checks path lookup, template loading and error logging against a small content tree written to
 * disk for each test. The fixture makes that tree the only resource root and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"

using namespace runtime;
namespace fs = std::filesystem;

namespace {
struct ResourcesTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    RegisterCoreComponents();
    // The process id and test name keep parallel runs apart; a leftover folder is deleted before
    // writing.
    dir = fs::temp_directory_path() / ("quaro_res_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    Write("Prefab/Panels/SkinPanel.json", R"({"name": "SkinPanel", "children": [{"name": "main"}]})");
    Write("Prefab/Panels/SkinPanel.json.meta", "ignored");
    // The folder is written "prefab" here and "Prefab" above. On a case-sensitive disk these are
    // two folders, and lookups have to find files in both under either spelling.
    Write("prefab/Maps/map_1.json", R"({"name": "map_1", "children": [{"template": "Prefab/Panels/SkinPanel", "name": "inner"}]})");
    Write("Texts/hello.txt", "hello");
    Write("Prefab/Broken.json", "{ nope");
    Resources::ClearRoots();
    Resources::AddRoot(dir.string());
  }
  void TearDown() override {
    Resources::ClearRoots();
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
};
}  // namespace

TEST_F(ResourcesTest, PathsIgnoreCaseAndExtension) {
  auto a = Resources::Resolve("Prefab/Panels/SkinPanel", {".json"});
  auto b = Resources::Resolve("prefab/panels/skinpanel");
  ASSERT_TRUE(a);
  // The lookup without an extension list must reach the same file as the one asking for ".json".
  EXPECT_EQ(a, b);
  EXPECT_TRUE(Resources::Resolve("Prefab/Maps/map_1"));
  EXPECT_TRUE(Resources::Resolve("prefab/Maps/map_1"));
  EXPECT_EQ(Resources::LoadText("texts/HELLO"), "hello");
  EXPECT_EQ(Resources::Resolve("Prefab/Panels/SkinPanel", {".png"}), std::nullopt);
  EXPECT_EQ(Resources::Resolve("Prefab/Nothing"), std::nullopt);
}

TEST_F(ResourcesTest, TemplatesInstantiateWithNestedTemplates) {
  Scene scene;
  GameObject* map = Resources::Instantiate("Prefab/Maps/map_1");
  ASSERT_NE(map, nullptr);
  // The nested template is renamed "inner" by its reference but keeps its own child "main", so
  // this path proves that both were applied.
  Transform* inner = map->transform().Find("inner/main");
  EXPECT_NE(inner, nullptr);
}

// A missing template returns null without logging, while one that exists but cannot be parsed also
// returns null and logs one error.
TEST_F(ResourcesTest, MissingIsSilentBrokenLogsOneLineNamingTheFile) {
  Scene scene;
  Log::Capture cap;
  EXPECT_EQ(Resources::Instantiate("Prefab/Missing"), nullptr);
  EXPECT_TRUE(cap.Errors().empty());
  EXPECT_EQ(Resources::Instantiate("Prefab/Broken"), nullptr);
  // The count must hold before the first entry is read.
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("Broken.json"), std::string::npos);
}
