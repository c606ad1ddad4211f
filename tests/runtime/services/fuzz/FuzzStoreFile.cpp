// A real store file damaged in fuzzer-chosen places: Open must always give a working store
// (the damaged file set aside when it is damaged), never crash, and values must round-trip.
//
// Input: an optional truncation, then (offset, byte) patches applied to a valid database file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/services/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  std::string pristine;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "quaro-fuzz-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    const fs::path seed = dir / "seed.db";
    {
      auto store = runtime::SqliteKeyValueStore::Open(seed.string());
      if (!store) std::abort();
      store->SetString("UserData", std::string(9000, 'u'));
      store->SetString("a", "1");
      store->SetString("b", std::string(300, 'b'));
    }
    std::ifstream in(seed, std::ios::binary);
    pristine.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const fs::path work = fixture.dir / "work";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work);
  const fs::path file = work / "store.db";

  std::string bytes = fixture.pristine;
  std::size_t at = 0;
  if (size >= 3 && data[0] == 0xff) {
    bytes.resize((static_cast<std::size_t>(data[1]) << 8 | data[2]) % (bytes.size() + 1));
    at = 3;
  }
  for (; at + 3 <= size && !bytes.empty(); at += 3) {
    const std::size_t offset = (static_cast<std::size_t>(data[at]) << 8 | data[at + 1]) % bytes.size();
    bytes[offset] = static_cast<char>(data[at + 2]);
  }
  {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }

  runtime::Log::Capture quiet;
  auto store = runtime::SqliteKeyValueStore::Open(file.string());
  if (!store) std::abort();
  store->GetString("UserData");
  store->HasKey("a");
  const std::string value = "fuzz value";
  // A file that passed the check may still hide damage a write runs into; that write must fail
  // cleanly, and a file that was set aside must give a fully working fresh store.
  const bool written = store->SetString("fuzz", value);
  if (!store->MovedAsidePath().empty() && !written) std::abort();
  if (written && store->GetString("fuzz") != value) std::abort();
  store->DeleteKey("b");
  return 0;
}
