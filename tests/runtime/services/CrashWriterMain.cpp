// Writes ever newer values into a key-value store until it is killed, printing each sequence
// number once its write has returned (and so is durable). Used by the crash test.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashValue.h"
#include "runtime/services/SqliteKeyValueStore.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s STORE FIRST_SEQ\n", argv[0]);
    return 2;
  }
  auto store = runtime::SqliteKeyValueStore::Open(argv[1]);
  if (!store) return 3;
  for (std::uint64_t seq = std::strtoull(argv[2], nullptr, 10);; ++seq) {
    if (!store->SetString("value", servicestest::MakeCrashValue(seq))) return 4;
    const std::string line = std::to_string(seq) + "\n";
    if (write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  }
}
