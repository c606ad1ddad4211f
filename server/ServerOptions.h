#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/HttpFrontend.h"

namespace server {

struct ServerOptions {
  HttpOptions http;
  std::string db = "sqlite:quaro-server.db";
  std::string economyFile;  // empty: the built-in economy
  int dbConnections = 16;   // PostgreSQL connections (SQLite has one writer)
  double rateLimit = 4;     // crediting requests per player per second; 0 = off
  std::string payoutKeyFile;  // empty: beside the SQLite file, or quaro-payout.key
  std::string logKeyFile;     // empty: quaro-log.key in the payout key's folder
  std::string accessLog = "-";
  std::optional<std::uint64_t> seed;  // with the test clock only: the amounts' draws repeat
  bool help = false;
  bool listPayouts = false;
  std::optional<std::int64_t> markPaid;
};

struct OptionsParse {
  std::optional<ServerOptions> options;
  std::string error;
};

OptionsParse ParseServerOptions(const std::vector<std::string>& args);
std::string ServerUsage();
// Where the payout key lives when --payout-key is not given.
std::string DefaultPayoutKeyFile(const std::string& db);
// Where the access log's key lives when --log-key is not given: beside the payout key.
std::string DefaultLogKeyFile(const std::string& payoutKeyFile);

}  // namespace server
