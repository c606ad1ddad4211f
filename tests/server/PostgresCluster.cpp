/*
 * Runs a disposable PostgreSQL server by calling initdb and pg_ctl through the shell, and sends it
 * SQL through libpq. Start fills in the object step by step, so on an early return the destructor
 * removes whatever exists by then. Data, logs and the server's socket share one temporary folder
 * that goes away with the object.
 */
#include "tests/server/PostgresCluster.h"

#include <netinet/in.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "tests/server/ServerProcess.h"

namespace servertest {
namespace {

// With the error code overload a missing folder simply gives no entries, and the result stays
// empty. Among folders holding both programs the greatest path in text order wins, so 15 is taken
// over 14.
std::string FindBinaries() {
  std::error_code ec;
  std::string best;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const auto bin = entry.path() / "bin";
    if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl"))
      if (bin.string() > best) best = bin.string();
  }
  return best;
}

// Cuts by bytes, so the result may begin in the middle of a line.
std::string LastLines(const std::string& text) {
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads. The socket
// is closed before the port is used, so another process can take it meanwhile. Returns 0 on
// failure.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

std::unique_ptr<PostgresCluster> PostgresCluster::Start(std::string* whyNot) {
  std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
  cluster->_bin = FindBinaries();
  if (cluster->_bin.empty()) {
    *whyNot = "no PostgreSQL server binaries under /usr/lib/postgresql (Debian package postgresql-15)";
    return nullptr;
  }
  std::string pattern = "/tmp/quaro-pg-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    *whyNot = "cannot make a temporary folder";
    return nullptr;
  }
  // Set as soon as the folder exists, so that each later failure still removes it.
  cluster->_dir = pattern;
  if (geteuid() == 0) {
    // initdb refuses to run as root: the cluster belongs to the postgres user.
    passwd* pg = getpwnam("postgres");
    if (pg == nullptr) {
      *whyNot = "running as root and there is no postgres user to own the cluster";
      return nullptr;
    }
    // mkdtemp makes the folder accessible to its owner only, so the postgres user could not enter
    // it otherwise.
    if (chown(cluster->_dir.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
      *whyNot = "cannot hand the temporary folder to the postgres user";
      return nullptr;
    }
    cluster->_asUser = "runuser -u postgres -- ";
  }
  const std::string data = cluster->_dir + "/data";
  const std::string initLog = cluster->_dir + "/initdb.log";
  const std::string init = cluster->_asUser + cluster->_bin + "/initdb --no-sync -U postgres -A trust -E UTF8 -D " +
                           data + " > " + initLog + " 2>&1";
  if (std::system(init.c_str()) != 0) {
    *whyNot = "initdb failed: " + LastLines(ReadFile(initLog));
    return nullptr;
  }
  // Each attempt asks for a new port, in case the last one was taken before the server could bind
  // it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    cluster->_port = FreeLoopbackPort();
    const std::string log = cluster->_dir + "/server.log";
    const std::string start = cluster->_asUser + cluster->_bin + "/pg_ctl -w -t 30 -D " + data + " -l " + log +
                              " -o \"-p " + std::to_string(cluster->_port) + " -k " + cluster->_dir +
                              " -c listen_addresses=127.0.0.1\" start > /dev/null 2>&1";
    // -w makes pg_ctl wait until the server is ready, so a zero status means it can be used at
    // once.
    if (std::system(start.c_str()) == 0) return cluster;
    *whyNot = "pg_ctl start failed: " + LastLines(ReadFile(log));
  }
  return nullptr;
}

PostgresCluster::~PostgresCluster() {
  // The port stays 0 until initdb has succeeded, so before that there is no server to stop. An
  // immediate stop skips the clean shutdown, which is fine for data about to be deleted.
  if (_port > 0) {
    const std::string stop = _asUser + _bin + "/pg_ctl -w -m immediate -D " + _dir + "/data stop > /dev/null 2>&1";
    [[maybe_unused]] const int rc = std::system(stop.c_str());
  }
  std::error_code ignored;
  if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
}

std::string PostgresCluster::Url(const std::string& database) const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(_port) + "/" + database;
}

bool PostgresCluster::Restart() {
  // pg_ctl restart reuses the options of the last start, which keeps the port and so the URLs
  // already handed out.
  const std::string restart = _asUser + _bin + "/pg_ctl -w -t 30 -m fast -D " + _dir + "/data restart > /dev/null 2>&1";
  return std::system(restart.c_str()) == 0;
}

std::string PostgresCluster::Exec(const std::string& database, const std::string& sql) const {
  PGconn* conn = PQconnectdb(Url(database).c_str());
  std::string error;
  if (PQstatus(conn) != CONNECTION_OK) {
    error = PQerrorMessage(conn);
  } else {
    PGresult* result = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(result);
    // The message belongs to the result, so it is copied before PQclear frees it.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(conn);
  return error;
}

std::string PostgresCluster::NewDatabase() {
  // The counter rises even when creation fails, so a name is not tried twice on one cluster.
  const std::string name = "quaro_test_" + std::to_string(++_databases);
  PGconn* conn = PQconnectdb(Url().c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  PQfinish(conn);
  return ok ? Url(name) : std::string();
}

PostgresCluster* PostgresCluster::Shared(std::string* whyNot) {
  static std::mutex mutex;
  static std::unique_ptr<PostgresCluster> shared;
  static std::string failure;
  static bool tried = false;
  std::lock_guard lock(mutex);
  // A failed start is remembered too: later calls report the same reason without trying again. The
  // caller does not own the returned pointer.
  if (!tried) {
    tried = true;
    shared = Start(&failure);
    // Stopped by the static's destructor when the test process ends.
  }
  if (!shared) *whyNot = failure;
  return shared.get();
}

}  // namespace servertest
