#pragma once
// A throwaway PostgreSQL cluster in a temporary folder on a spare loopback port, made with
// Debian's server binaries (as the postgres user when the tests run as root).
#include <memory>
#include <string>

namespace servertest {

class PostgresCluster {
 public:
  // Null with *whyNot set when no cluster can be started here.
  static std::unique_ptr<PostgresCluster> Start(std::string* whyNot);
  ~PostgresCluster();

  // A URL for the quaro-server --db option.
  std::string Url(const std::string& database = "postgres") const;
  // A new empty database, so each test starts from nothing. Its URL, or "" on failure.
  std::string NewDatabase();
  int port() const { return _port; }
  // The server's log file (statements appear there when a database logs them).
  std::string LogPath() const { return _dir + "/server.log"; }
  // Stops the cluster (fast: open sessions are cut) and starts it again on the same port.
  bool Restart();
  // Runs statements on `database`; "" when they went through, else PostgreSQL's message.
  std::string Exec(const std::string& database, const std::string& sql) const;

  // One cluster per test process: started on first use, stopped when the process ends.
  static PostgresCluster* Shared(std::string* whyNot);

 private:
  PostgresCluster() = default;
  std::string _dir;
  std::string _bin;
  std::string _asUser;  // "runuser -u postgres -- " when running as root
  int _port = 0;
  int _databases = 0;
};

int FreeLoopbackPort();

}  // namespace servertest
