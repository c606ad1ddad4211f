// The table bundle: container, loader name rules, bad bundles, file helpers.
#include <fstream>

#include <gtest/gtest.h>

#include "game/tables/FileUtil.h"
#include "game/tables/PathUtil.h"
#include "game/tables/TableParse.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "tests/game/tables/TableFixture.h"
#include "game/shell/GameContext.h"

namespace {

using tablestest::Files;
using tablestest::MakeBundle;
using tablestest::StandardTables;
using tablestest::With;

// Gives each test a context of its own, so no table loaded by one test is visible in the next. The
// resource roots are process-wide and not tied to the fixture's context, so TearDown clears them
// separately; some tests point them at temporary folders.
class Bundle : public ::testing::Test {
protected:
  void SetUp() override { _context = std::make_unique<GameContext>(GameContext::NullBackEnds()); }
  std::unique_ptr<GameContext> _context;
  void TearDown() override {
    _context.reset();
    runtime::Resources::ClearRoots();
    runtime::Resources::Refresh();
  }
  static TableQuaroManager& Tables() { return TableQuaroManager::Instance(); }
};

// Works on its own copy of the list, so the caller's stays whole. The full key must match: taking
// out "level.json" leaves "level_exp.json" in place.
Files Without(Files files, const std::string& key) {
  std::erase_if(files, [&](const auto& f) { return f.first == key; });
  return files;
}

// The reading side undoes both steps of the writing side, first the gzip layer and then the
// container. The entry without bytes has to come back as an entry, not vanish.
TEST_F(Bundle, Container_RoundTripsEntriesInOrder) {
  SerializableData data;
  data.Set("b.json", {1, 2, 3});
  data.Set("a.json", {});
  // The key keeps its first position and takes the new value, so the result is b, a with two
  // entries, not a, b and not three.
  data.Set("b.json", {9});  // replaces in place
  const auto back = FileUtil::DeserializeTables(FileUtil::Compress(FileUtil::SerializeTables(data)));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->datas.size(), 2u);
  EXPECT_EQ(back->datas[0].key, "b.json");
  EXPECT_EQ(back->datas[0].value, std::vector<uint8_t>{9});
  EXPECT_EQ(back->datas[1].key, "a.json");
  EXPECT_TRUE(back->datas[1].value.empty());
}

// Each damaged copy breaks one thing in an otherwise good container: its end is cut off, a byte
// follows it, its first letter is wrong, or its count is too large. The empty input is the fifth
// case.
TEST_F(Bundle, Container_DamagedBytes_AreRefusedWithAReason) {
  SerializableData data;
  data.Set("level.json", tablestest::Bytes("{\"list\": []}"));
  const std::vector<uint8_t> good = FileUtil::SerializeTables(data);
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> badMagic = good;
  badMagic[0] = 'X';
  std::vector<uint8_t> hugeCount = good;
  // The container opens with the four letters QTB1, so bytes 4 and 5 follow directly after them.
  // With 0xFF in both, the count far exceeds the single entry present.
  hugeCount[4] = 0xFF;
  hugeCount[5] = 0xFF;
  for (const auto& bytes : {truncated, trailing, badMagic, hugeCount, std::vector<uint8_t>{}}) {
    std::string error;
    EXPECT_FALSE(FileUtil::DecodeTables(bytes, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // DecodeTables takes the bare container, DeserializeTables the gzipped one, so the same good
  // bytes are refused here.
  EXPECT_FALSE(FileUtil::DeserializeTables(good, &error).has_value());  // not gzipped
  // rfind with position 0 looks only at the start, which makes this a test for a prefix; the rest
  // of the message may vary.
  EXPECT_EQ(error.rfind("not a gzip stream", 0), 0u) << error;
}

TEST_F(Bundle, StandardTables_FillAllFive_SilentlyOnSuccess) {
  runtime::Log::Capture capture;
  // A failed load has to end the test here, since the lines below dereference the table pointers.
  ASSERT_TRUE(Tables().InitFromBundle(MakeBundle(StandardTables())));
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(Tables().LevelTable->list.size(), 5u);
  EXPECT_EQ(Tables().LevelExpTable->list.size(), 30u);
  EXPECT_EQ(Tables().GlobalTable->list.size(), 10u);
  EXPECT_EQ(Tables().TextTable->list.size(), 3u);
  EXPECT_EQ(Tables().UnlockTable->CarUnlockInfos.size(), 2u);  // Init ran
}

// The cut is at the first dot, not the last: "level.old.json" gives "level". A key without a dot
// is its own name, one that starts with a dot gives an empty name, and letter case is kept.
TEST_F(Bundle, TableName_IsTheKeyBeforeItsFirstDot) {
  struct Case {
    const char* key;
    const char* name;
  };
  const Case cases[] = {{"level.json", "level"}, {"level", "level"}, {"level_exp.json", "level_exp"},
                        {"level.old.json", "level"}, {"Level.json", "Level"}, {".json", ""}};
  for (const auto& c : cases) EXPECT_EQ(TableQuaroManager::TableName(c.key), c.name) << c.key;
}

// The targets 8, 16 and 32 mark which file filled the table. In the first case both keys give the
// name "level", so the second file wins with 16; in the third "Level" is a different name and the
// 8 stays.
TEST_F(Bundle, KeyNames_FirstDotCaseSensitiveLaterWins) {
  const std::string levelA = R"({"list": [{"target": 8, "weight": "4_1"}]})";
  const std::string levelB = R"({"list": [{"target": 16, "weight": "4_2"}]})";
  const std::string levelC = R"({"list": [{"target": 32, "weight": "4_3"}]})";
  struct Case {
    Files extra;
    int32_t target;
  };
  const Case cases[] = {
      {{{"level.json", levelA}, {"level", levelB}}, 16},           // both fill the table, the later wins
      {{{"level", levelA}, {"level.old.json", levelB}}, 16},       // cut at the first dot
      {{{"level.json", levelA}, {"Level.json", levelB}}, 8},       // case-sensitive: skipped
      {{{"level.json", levelA}, {"passreward.json", levelC}}, 8},  // another name: skipped
  };
  for (const auto& c : cases) {
    // The standard level file is taken out first, so the rows can come only from the case's own
    // files. These are appended in the order given, which decides which one is the later.
    Files files = Without(StandardTables(), "level.json");
    files.insert(files.end(), c.extra.begin(), c.extra.end());
    runtime::Log::Capture capture;
    ASSERT_TRUE(Tables().InitFromBundle(MakeBundle(files)));
    EXPECT_TRUE(capture.Lines().empty());
    // One row, not two: a later file replaces the table and does not add to it.
    ASSERT_EQ(Tables().LevelTable->list.size(), 1u);
    EXPECT_EQ(Tables().LevelTable->list[0].target, c.target);
  }
}

// The added key "unlock" differs from "unlock.json", yet both name the same table. The later file
// has one car row and no scene row, so a count of 1 and an empty scene list show that nothing of
// the first table is left.
TEST_F(Bundle, UnlockListedTwice_KeepsTheLaterTable_WithItsInitRun) {
  Files files = StandardTables();
  files.emplace_back("unlock", R"({"list": [{"id": 9, "level": 2, "type": "car", "unlock_id": 7}]})");
  ASSERT_TRUE(Tables().InitFromBundle(MakeBundle(files)));
  ASSERT_EQ(Tables().UnlockTable->CarUnlockInfos.size(), 1u);
  EXPECT_EQ(Tables().UnlockTable->CarUnlockInfos[0].unlock_id, 7);
  EXPECT_TRUE(Tables().UnlockTable->SceneUnlockInfos.empty());
}

// "Unlock.json" does not stand in for the missing table because names are case-sensitive. Both
// gaps are reported together in one line.
TEST_F(Bundle, MissingTables_AreNamedInOneErrorLine) {
  Files files = Without(Without(StandardTables(), "unlock.json"), "level_exp.json");
  files.emplace_back("Unlock.json", "{\"list\": []}");
  runtime::Log::Capture capture;
  EXPECT_FALSE(Tables().InitFromBundle(MakeBundle(files)));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("lacks the table(s): level_exp, unlock"), std::string::npos) << capture.Errors()[0];
  EXPECT_EQ(Tables().UnlockTable, nullptr);
  // A failed load is not rolled back: the tables that were found stay set, so callers must go by
  // the return value and not by a single pointer.
  EXPECT_NE(Tables().LevelTable, nullptr);
}

// The cases fail one step later each time: at the gzip layer, at the container's opening letters,
// at the JSON of one file, and at the type of one field. The text "8" is not converted to a
// number.
TEST_F(Bundle, BrokenBundles_StopWithOneErrorLineNamingTheProblem) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* problem;
  };
  const std::vector<uint8_t> text = tablestest::Bytes("just some text");
  const Case cases[] = {
      {text, "is damaged: not a gzip stream"},
      {FileUtil::Compress(text), "is damaged: the container does not start with QTB1"},
      {MakeBundle(With(StandardTables(), "global.json", "{\"list\": [")), "broken table file \"global.json\""},
      {MakeBundle(With(StandardTables(), "level.json", R"({"list": [{"target": "8"}]})")),
       "LevelTable list[0], field target: expected a 32-bit whole number, found string"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the count of one error line from including those of
    // earlier cases.
    runtime::Log::Capture capture;
    EXPECT_FALSE(Tables().InitFromBundle(c.bytes)) << c.problem;
    ASSERT_EQ(capture.Errors().size(), 1u) << c.problem;
    EXPECT_NE(capture.Errors()[0].find(c.problem), std::string::npos) << capture.Errors()[0];
    EXPECT_NE(capture.Errors()[0].find("cannot start without its tables"), std::string::npos);
  }
}

// The empty folder is the only root, so the lookup itself fails and there are no bytes to decode.
TEST_F(Bundle, Init_MissingResource_StopsWithOneErrorLine) {
  tablestest::TempDir empty;
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(empty.Path().string());
  runtime::Resources::Refresh();
  runtime::Log::Capture capture;
  EXPECT_FALSE(Tables().Init());
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("GetTextAsset not find path: Tables/tables"), std::string::npos);
  EXPECT_EQ(Tables().TextTable, nullptr);
}

TEST_F(Bundle, Init_LoadsTheResourceFromAContentFolder) {
  tablestest::TempDir content;
  // The file is written before the roots are refreshed. It is looked up as "Tables/tables",
  // without the .bytes ending.
  ASSERT_TRUE(FileUtil::WriteAllBytes(content / "Tables/tables.bytes", MakeBundle(StandardTables())));
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(content.Path().string());
  runtime::Resources::Refresh();
  ASSERT_TRUE(Tables().Init());
  EXPECT_EQ(Tables().GlobalTable->GetGlobalInfoValueIntByType("defaulCarsCount"), 40);
}

// Unknown keys, absent keys and null values are accepted, while a missing list, a row that is not
// an object or a value of the wrong type is refused. A target of 8.5 is an error and is not
// rounded.
TEST_F(Bundle, TableFiles_StrictAboutShape_ForgivingAboutKeys) {
  struct Case {
    const char* text;
    const char* error;  // "" when the text reads
  };
  const Case cases[] = {
      {R"({"list": [{"target": 8, "weight": "4_1", "extra": [1, 2]}]})", ""},
      {R"({"list": [{"weight": "4_1"}, {"target": null}]})", ""},
      {R"({"list": [], "version": 3})", ""},
      {"not json", "LevelTable: JSON syntax error"},
      {"[1, 2]", "LevelTable: the file holds array, not an object"},
      {R"({"rows": []})", "LevelTable: the file has no \"list\" array"},
      {R"({"list": [{"target": 8}, 3]})", "LevelTable list[1]: the row is number, not an object"},
      {R"({"list": [{"target": 8.5}]})", "LevelTable list[0], field target: expected a 32-bit whole number"},
      {R"({"list": [{"weight": 4}]})", "LevelTable list[0], field weight: expected a string, found number"},
  };
  for (const auto& c : cases) {
    LevelTable table;
    std::string error;
    const bool ok = TableParse::Parse(c.text, table, &error);
    // An empty expected error stands for success, so this one line checks both outcomes.
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.text << " -> " << error;
    if (!ok) EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  LevelTable table;
  // The error pointer may be null when the caller does not need the reason. Absent fields keep
  // their defaults, 0 and "", and Row counts from 0, so the second row has 1.
  ASSERT_TRUE(TableParse::Parse(R"({"list": [{"weight": "4_1"}, {"target": 16}]})", table, nullptr));
  EXPECT_EQ(table.list[0].target, 0);
  EXPECT_EQ(table.list[1].weight, "");
  EXPECT_EQ(table.list[1].Row, 1);
}

// The search goes down into subfolders, and writing b.json creates the folders it needs. A missing
// folder gives no value at all, which keeps it distinct from an empty one.
TEST_F(Bundle, GetAllFiles_LeavesOutMetaFiles_AndSaysWhenTheFolderIsMissing) {
  tablestest::TempDir dir;
  ASSERT_TRUE(FileUtil::WriteAllText(dir / "a.json", "{}"));
  ASSERT_TRUE(FileUtil::WriteAllText(dir / "a.json.meta", "meta"));
  ASSERT_TRUE(FileUtil::WriteAllText(dir / "sub/deeper/b.json", "{}"));
  const auto files = FileUtil::GetAllFiles(dir.Path().string());
  ASSERT_TRUE(files.has_value());
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].filename(), "a.json");
  EXPECT_EQ((*files)[1].filename(), "b.json");

  runtime::Log::Capture capture;
  const std::string missing = dir / "nothing";
  EXPECT_FALSE(FileUtil::GetAllFiles(missing).has_value());
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{missing + " not exist !!!"});
}

// A key has to be a plain file name: "sub/x.json" would stay below the folder and is still
// refused, as are ".." and the empty key.
TEST_F(Bundle, Write_PutsEachEntryUnderThePath_AndRefusesNamesThatLeaveIt) {
  tablestest::TempDir dir;
  SerializableData data;
  data.Set("level.json", tablestest::Bytes("L"));
  data.Set("text.json", tablestest::Bytes("T"));
  ASSERT_TRUE(data.Write(dir / "out/"));
  EXPECT_EQ(*FileUtil::ReadAllBytes(dir / "out/level.json"), tablestest::Bytes("L"));
  EXPECT_EQ(*FileUtil::ReadAllBytes(dir / "out/text.json"), tablestest::Bytes("T"));

  for (const char* key : {"../escape.json", "sub/x.json", "..", ""}) {
    SerializableData bad;
    // A good entry comes first on purpose: if names were checked only as each file is written,
    // this one would already be on disk when the bad key is met.
    bad.Set("fine.json", tablestest::Bytes("F"));
    bad.Set(key, tablestest::Bytes("X"));
    runtime::Log::Capture capture;
    EXPECT_FALSE(bad.Write(dir / "bad/")) << key;
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad")) << key;  // nothing at all was written
    // This is where "../escape.json" would land when resolved from the bad folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.json"));
  }
}

// With the flag set, a, a/b and a/b/c are all made, and a folder that already exists counts as
// success. Without it a missing parent is an error, and the parent is not created either.
TEST_F(Bundle, DirectoryCreate_MakesMissingAncestorsFromTheTop) {
  tablestest::TempDir dir;
  const std::filesystem::path deep = dir.Path() / "a/b/c";
  EXPECT_TRUE(PathUtil::DirectoryCreate(deep, true));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(PathUtil::DirectoryCreate(deep, true));  // exists: nothing happens

  runtime::Log::Capture capture;
  EXPECT_FALSE(PathUtil::DirectoryCreate(dir.Path() / "x/y", false));  // parent missing, not recursive
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x"));
}

}  // namespace
