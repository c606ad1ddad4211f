// quaro-bundle as the build runs it: pack a folder, unpack it again, refuse broken tables.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "game/tables/FileUtil.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Application.h"
#include "tests/game/tables/TableFixture.h"
#include "game/shell/GameContext.h"

namespace {

namespace fs = std::filesystem;

// Runs the bundle tool as a separate process and judges it by its exit code, its error output and
// the files it leaves or doesn't leave. RunTool starts the tool and returns both outcomes in a
// Result; the fixture's Run calls it with an error file inside the test's temporary folder. The
// tests write source tables there, run pack, unpack or list, and compare what is on disk
// afterwards. An exit code of -1 means the tool did not exit normally.
struct Result {
  int exitCode = -1;
  std::string errors;
};

// Runs the tool as its own process; its error output is collected.
Result RunTool(const std::vector<std::string>& args, const fs::path& errorFile) {
  std::vector<char*> argv;
  std::string tool = QUARO_BUNDLE_TOOL;
  // execv wants writable char pointers ending in a null. They point into `tool` and `copies`, so
  // both must outlive the call, and `copies` must not grow once its pointers are taken.
  argv.push_back(tool.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Only the error stream is redirected; standard output still goes wherever the test's own
    // output goes.
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output inherited
    // from the test process, and 127 stays distinct from the 1 and 2 the tests expect of the tool.
    _exit(127);
  }
  int status = 0;
  // Waiting comes before reading: the error file is complete only once the tool has ended.
  waitpid(pid, &status, 0);
  Result result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errorFile);
  std::stringstream text;
  text << in.rdbuf();
  result.errors = text.str();
  return result;
}

// Binary mode keeps the bytes exact for comparing bundles. A file that can't be opened reads as an
// empty string, just like an empty file.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One text row with every language column filled: `text` with the language code put in front,
// so each column carries the same placeholders.
std::string FullText(int index, const std::string& text) {
  // For index 14 and "Unlocks at level {0}", en holds that text unchanged and de holds "de Unlocks
  // at level {0}". The text goes into the JSON unescaped, so it must not contain quotes or
  // backslashes.
  std::string row = "{\"Index\": " + std::to_string(index);
  for (const char* language : {"zh", "en", "ja", "pt", "ko", "de", "fr", "id", "ru", "bn", "ne", "ar", "ur", "es", "hi", "fil"})
    row += std::string(", \"") + language + "\": \"" + (std::string(language) == "en" ? "" : std::string(language) + " ") + text + "\"";
  return row + "}";
}

// The shipped tables carry every text in every language; so do these.
tablestest::Files CompleteTables() {
  return tablestest::With(tablestest::StandardTables(), "text.json",
                          "{\"list\": [" + FullText(14, "Unlocks at level {0}") + ", " + FullText(201, "Classic") + ", " +
                              FullText(202, "Taxi") + "]}");
}

class BundleTool : public ::testing::Test {
protected:
  void SetUp() override { _context = std::make_unique<GameContext>(GameContext::NullBackEnds()); }
  void TearDown() override { _context.reset(); }
  std::unique_ptr<GameContext> _context;
  // Runs in one test share stderr.txt, which is truncated each time; a Result keeps its own copy,
  // so earlier errors survive a later run.
  Result Run(const std::vector<std::string>& args) { return RunTool(args, _dir / "stderr.txt"); }
  tablestest::TempDir _dir;
};

TEST_F(BundleTool, PackThenUnpack_GivesBackEveryFileButMetaFiles) {
  const auto tables = CompleteTables();
  for (const auto& [key, text] : tables) ASSERT_TRUE(FileUtil::WriteAllText(_dir / ("src/" + key), text));
  // Packed from a subfolder but expected back directly under back/: an entry keeps its file name
  // and loses its folder.
  ASSERT_TRUE(FileUtil::WriteAllText(_dir / "src/notes/readme.txt", "not a table, packed as it is"));
  ASSERT_TRUE(FileUtil::WriteAllText(_dir / "src/level.json.meta", "editor data"));

  const Result pack = Run({"pack", _dir / "src", _dir / "out/Tables/tables.bytes"});
  ASSERT_EQ(pack.exitCode, 0) << pack.errors;
  EXPECT_FALSE(fs::exists(_dir / "out/Tables/tables.bytes.partial"));

  const Result unpack = Run({"unpack", _dir / "out/Tables/tables.bytes", _dir / "back"});
  ASSERT_EQ(unpack.exitCode, 0) << unpack.errors;
  for (const auto& [key, text] : tables) EXPECT_EQ(Read(_dir / ("back/" + key)), text) << key;
  EXPECT_EQ(Read(_dir / "back/readme.txt"), "not a table, packed as it is");
  EXPECT_FALSE(fs::exists(_dir / "back/level.json.meta"));
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(_dir / "back")) ++count;
  // The extra one is readme.txt. Counting also catches unexpected files, which the comparisons by
  // name would miss.
  EXPECT_EQ(count, tables.size() + 1);

  // The game loads what the tool packed.
  const auto bundle = FileUtil::ReadAllBytes(_dir / "out/Tables/tables.bytes");
  ASSERT_TRUE(bundle.has_value());
  EXPECT_TRUE(TableQuaroManager::Instance().InitFromBundle(*bundle));

  // Packing the same folder again gives the same bytes.
  ASSERT_EQ(Run({"pack", _dir / "src", _dir / "again.bytes"}).exitCode, 0);
  // Both bundles lie outside src, so the first can't become input to the second run.
  EXPECT_EQ(Read(_dir / "again.bytes"), Read(_dir / "out/Tables/tables.bytes"));
}

TEST_F(BundleTool, Pack_RefusesBrokenTables_NamingTableRowAndField) {
  struct Case {
    const char* key;
    const char* text;
    const char* problem;
  };
  // Each text replaces one file of an otherwise complete set, and `problem` is a part of the
  // expected message. In "8_3|16_x" the first piece is well formed, so the message must single out
  // "16_x"; in "2_5" the form is right but the number 2 is refused.
  const Case cases[] = {
      {"level.json", R"({"list": [{"target": 256, "weight": "8_3|16_x"}]})",
       "LevelTable list[0] (target 256), field weight: piece \"16_x\" is not number_count"},
      {"level.json", R"({"list": [{"target": 256, "weight": "2_5"}]})",
       "LevelTable list[0] (target 256), field weight: 2 is not a car number"},
      {"global.json", R"({"list": [{"id": 1, "type": "comboTime", "parameter": "1,5"}]})",
       "(type comboTime), field parameter: \"1,5\" is not a decimal number"},
      {"global.json", R"({"list": []})", "GlobalTable: no row has the type scorePerMerge"},
      {"unlock.json", R"({"list": [{"id": 1, "level": "3"}]})",
       "UnlockTable list[0], field level: expected a 32-bit whole number, found string"},
      {"text.json", "{\"list\": [", "TextTable: JSON syntax error"},
      // One language missing from one text, and a translation that lost or changed a placeholder.
      {"text.json", R"({"list": [{"Index": 7, "zh": "车辆", "en": "Cars", "ja": "車", "pt": "Carros", "ko": "자동차", "de": "Autos",
          "fr": "Voitures", "id": "Mobil", "ru": "Машины", "bn": "গাড়ি", "ne": "कारहरू", "ar": "السيارات", "ur": "",
          "es": "Autos", "hi": "कारें", "fil": "Mga Kotse"}]})",
       "TextTable list[0] (Index 7), field ur: empty"},
      {"text.json", R"({"list": [{"Index": 41, "en": "Reach {0}, you need {1} more", "zh": "余额达到{0}，还差{0}"}]})",
       "TextTable list[0] (Index 41), field zh: placeholders {0} {0} differ from en's {0} {1}"},
      {"text.json", R"({"list": [{"Index": 14, "en": "Unlocks at level {0}", "de": "Ab Level"}]})",
       "TextTable list[0] (Index 14), field de: placeholders none differ from en's {0}"},
  };
  for (const auto& c : cases) {
    // `c` is a reference into the array, so the pointer difference is the case's index: src-0,
    // src-1 and so on. Separate folders keep one case's broken table out of the next.
    const fs::path src = _dir.Path() / ("src-" + std::to_string(&c - cases));
    for (const auto& [key, text] : tablestest::With(CompleteTables(), c.key, c.text))
      ASSERT_TRUE(FileUtil::WriteAllText((src / key).string(), text));
    const Result pack = Run({"pack", src.string(), (src / "tables.bytes").string()});
    EXPECT_EQ(pack.exitCode, 1) << c.problem;
    // Exit code 1 alone could come from another failure; the message proves that the intended
    // check refused the table.
    EXPECT_NE(pack.errors.find(c.problem), std::string::npos) << pack.errors;
    EXPECT_FALSE(fs::exists(src / "tables.bytes"));
  }
}

TEST_F(BundleTool, Pack_TwoFilesOfOneName_IsRefused) {
  ASSERT_TRUE(FileUtil::WriteAllText(_dir / "src/a/level.json", R"({"list": []})"));
  ASSERT_TRUE(FileUtil::WriteAllText(_dir / "src/b/level.json", R"({"list": []})"));
  const Result pack = Run({"pack", _dir / "src", _dir / "t.bytes"});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_NE(pack.errors.find("two table files are named level.json"), std::string::npos) << pack.errors;
}

TEST_F(BundleTool, Unpack_RefusesEntriesThatWouldLandOutsideTheFolder) {
  SerializableData data;
  data.Set("level.json", tablestest::Bytes("{}"));
  data.Set("../escaped.json", tablestest::Bytes("x"));
  // The bundle is built by hand because pack names entries by bare file name and so would not
  // produce "../escaped.json".
  ASSERT_TRUE(FileUtil::WriteAllBytes(_dir / "evil.bytes", FileUtil::Compress(FileUtil::SerializeTables(data))));
  // With out/inner as the target, "../escaped.json" would resolve to out/escaped.json, still
  // inside the temporary folder, where the test can look for it.
  const Result unpack = Run({"unpack", _dir / "evil.bytes", _dir / "out/inner"});
  EXPECT_EQ(unpack.exitCode, 1);
  EXPECT_NE(unpack.errors.find("\"../escaped.json\" is not a plain file name"), std::string::npos) << unpack.errors;
  EXPECT_FALSE(fs::exists(_dir / "out/escaped.json"));
  // One bad name refuses the whole bundle: the valid level.json must not be written either.
  EXPECT_FALSE(fs::exists(_dir / "out/inner/level.json"));
}

TEST_F(BundleTool, BadArguments_AndMissingInput_FailClearly) {
  // Exit code 2 stands for a command line that is incomplete, here no command or pack without an
  // output; 1 stands for a well-formed command that failed.
  EXPECT_EQ(Run({}).exitCode, 2);
  EXPECT_EQ(Run({"pack", _dir / "src"}).exitCode, 2);
  const Result missing = Run({"pack", _dir / "nothing", _dir / "t.bytes"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errors.find("nothing not exist !!!"), std::string::npos) << missing.errors;
  // The file exists and is readable, so the failure has to come from its content: "hello" lacks
  // the gzip header.
  ASSERT_TRUE(FileUtil::WriteAllText(_dir / "plain.bytes", "hello"));
  const Result notBundle = Run({"list", _dir / "plain.bytes"});
  EXPECT_EQ(notBundle.exitCode, 1);
  EXPECT_NE(notBundle.errors.find("is not a table bundle: not a gzip stream"), std::string::npos) << notBundle.errors;
}

}  // namespace
