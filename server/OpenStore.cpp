#include <algorithm>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace server {

std::unique_ptr<Store> OpenStore(const StoreOptions& options) {
  const std::string& url = options.url;
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string path = url.substr(7);
    if (path.empty()) throw StoreError("--db sqlite: needs a file path, e.g. sqlite:quaro.db");
    return std::make_unique<SqliteStore>(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStore>(url, options.connections);
  throw StoreError("--db must be sqlite:PATH or postgresql://…");
}

}  // namespace server
