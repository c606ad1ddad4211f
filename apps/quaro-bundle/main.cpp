// quaro-bundle: packs a folder of table files into the table bundle the game loads, and unpacks a
// bundle for inspection.
//
//   quaro-bundle pack <table folder> <bundle file>     every file but *.meta, checked first
//   quaro-bundle unpack <bundle file> <output folder>
//   quaro-bundle list <bundle file>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "apps/quaro-bundle/TableCheck.h"
#include "game/tables/FileUtil.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fputs("usage: quaro-bundle pack <table folder> <bundle file>\n"
             "       quaro-bundle unpack <bundle file> <output folder>\n"
             "       quaro-bundle list <bundle file>\n",
             stderr);
  // 2 marks wrong arguments, so a script can tell them from a run that failed, which gives 1.
  return 2;
}

// Gives nullopt both when the file cannot be read and when its bytes are not a bundle; the message
// here covers the second case. Unpack and List turn either into exit code 1.
std::optional<SerializableData> ReadBundle(const std::string& file) {
  auto bytes = FileUtil::ReadAllBytes(file);
  if (!bytes) return std::nullopt;
  std::string error;
  auto data = FileUtil::DeserializeTables(*bytes, &error);
  if (!data) std::fprintf(stderr, "quaro-bundle: %s is not a table bundle: %s\n", file.c_str(), error.c_str());
  return data;
}

// Table problems are counted, not returned at once, so one run lists them for the whole folder
// before it refuses to write. A file that cannot be read ends the run immediately.
int Pack(const std::string& folder, const std::string& output) {
  auto files = FileUtil::GetAllFiles(folder);
  if (!files) return 1;
  SerializableData data;
  std::map<std::string, fs::path> seen;
  int problems = 0;
  for (const auto& file : *files) {
    // The key is the bare file name without its folder, so a/level.json and b/level.json would
    // claim the same entry.
    const std::string key = file.filename().string();
    // emplace leaves the first path in place when the key exists, so it->second is the earlier
    // file. The second one counts as a problem and is neither read nor checked.
    if (auto [it, fresh] = seen.emplace(key, file); !fresh) {
      std::fprintf(stderr, "quaro-bundle: two table files are named %s: %s and %s\n", key.c_str(),
                   it->second.c_str(), file.c_str());
      ++problems;
      continue;
    }
    auto bytes = FileUtil::ReadAllBytes(file.string());
    if (!bytes) return 1;
    // The view borrows the bytes, so the check has to finish before they are moved into the bundle
    // below.
    for (const auto& problem : CheckTableFile(key, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      std::fprintf(stderr, "quaro-bundle: %s: %s\n", file.c_str(), problem.c_str());
      ++problems;
    }
    data.Set(key, std::move(*bytes));
  }
  if (problems > 0) {
    std::fprintf(stderr, "quaro-bundle: %d problem(s) in %s; no bundle written\n", problems, folder.c_str());
    return 1;
  }
  // Written aside and renamed, so a failed run never leaves half a bundle for the game.
  const std::string temporary = output + ".partial";
  if (!FileUtil::WriteAllBytes(temporary, FileUtil::Compress(FileUtil::SerializeTables(data)))) return 1;
  std::error_code ec;
  // The error_code overload reports a failure through ec instead of throwing.
  fs::rename(temporary, output, ec);
  if (ec) {
    std::fprintf(stderr, "quaro-bundle: cannot move the bundle to %s: %s\n", output.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

int Unpack(const std::string& bundle, const std::string& folder) {
  auto data = ReadBundle(bundle);
  if (!data) return 1;
  std::string path = folder;
  // Write gets a path that ends in a separator: "out" becomes "out/", while "out/" stays as it is.
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return data->Write(path) ? 0 : 1;
}

int List(const std::string& bundle) {
  auto data = ReadBundle(bundle);
  if (!data) return 1;
  // One line per entry: the key, a tab and the size of its value.
  for (const auto& entry : data->datas) std::printf("%s\t%zu\n", entry.key.c_str(), entry.value.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // argc counts the program name too, so a command with two paths makes 4.
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
  if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  return Usage();
}
