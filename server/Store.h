#pragma once
// Storage of player accounts, the append-only ledger, merge-reward offers and pending payouts,
// behind one interface with a SQLite and a PostgreSQL back end. Work is handed to the store with
// Submit and runs later on a thread of the store's own, one transaction each; its `done` runs
// once the change is durable, so a network thread never waits for the disk.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Money.h"

namespace server {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PlayerRow {
  std::string uuid;
  std::string signCount;  // "ref-sign-count" at registration; later requests must repeat it
  std::string prdtCode;   // "ref-prdt-code" at registration
  std::string prdCode;    // "prd-code" at registration
  std::string country;    // the last "country" sent
  std::int64_t createdMs = 0;
  Cents balance = 0;
  std::int32_t loginDays = 0;  // calendar days with at least one request
  std::int32_t lastDay = 0;    // day number of the last request
  std::int32_t firstDay = 0;   // day number of the registration
  std::int32_t merges = 0;     // merges the game reported (offers and direct rewards)
  std::int32_t mergesToday = 0;
  std::int32_t mergeDay = 0;
  std::int32_t cars2048 = 0;
  std::int32_t cars2048Today = 0;
  std::int32_t cars2048Day = 0;
  // When the player's next 2048 car is due if none were saved up: each counted car moves it one
  // interval on from itself or from now, whichever is later. 0 = never counted one.
  std::int64_t lastCar2048Ms = 0;
  std::int32_t drawCount = 0;  // the highest lucky-draw spin count paid
  Cents lastDrawAmount = 0;
  Cents lastDrawBalance = 0;
  bool newPlayerClaimed = false;
  // The keyed tag of the address the player registered from (as the registrations table keeps it).
  std::string addressTag;
  // The claims checked against the merges counted (GameService): the counted merges when the
  // last 2048 car was taken for a merged one, and the 2048 cars taken as lucky-draw prizes.
  std::int32_t mergesAtCar2048 = 0;
  std::int32_t wheelCars2048 = 0;
  std::int32_t cashDay = 0;  // the day cashToday is of
  Cents cashToday = 0;       // cash credited that day
  // Claims refused, by check.
  std::int32_t refusedSpins = 0;
  std::int32_t refusedCars2048 = 0;
  std::int32_t refusedLevels = 0;
  std::int32_t refusedCash = 0;
  // How near the player came to each bound, for the operator and for setting the bounds: the
  // most lucky-draw points and experience per counted merge a claim stood for (in hundredths),
  // the fewest counted merges between two merged 2048 cars (-1: none yet), the most cash a day.
  std::int32_t peakSpinNeed = 0;
  std::int32_t peakExpNeed = 0;
  std::int32_t leastCar2048Gap = -1;
  Cents peakCashDay = 0;

  bool operator==(const PlayerRow&) const = default;
};

enum class OfferState : std::int32_t { Open = 0, Claimed = 1, Expired = 2 };

struct OfferRow {
  std::int64_t id = 0;
  Cents amount = 0;  // offered
  OfferState state = OfferState::Open;
  Cents paid = 0;          // credited by the claim
  Cents balanceAfter = 0;  // balance right after the claim, repeated to a repeated claim
  std::int32_t actType = 0;
};

struct PayoutRow {
  std::int64_t id = 0;
  std::string playerUuid;
  Cents amount = 0;
  std::string tierKind;  // "cash" (comList) or "car" (spgList)
  std::int32_t tierIndex = 0;
  std::string target;
  std::int32_t channel = 0;
  std::int32_t reportedLevel = 0;
  std::string sealedDetails;  // account details, encrypted (PayoutSealer)
  std::string state;          // "pending" or "paid"
  std::int64_t createdMs = 0;
};

struct LedgerRow {
  std::int64_t id = 0;
  std::string kind;
  Cents amount = 0;
  Cents balanceAfter = 0;
  std::string ref;
};

// One player's row, locked for the length of the transaction. Player() is written back when
// the work returns; the other calls write at once, inside the same transaction.
class PlayerTx {
 public:
  virtual ~PlayerTx() = default;
  virtual PlayerRow& Player() = 0;
  // Adds `amount` (negative for a debit) to the balance and appends one ledger entry.
  virtual void Post(std::string_view kind, Cents amount, std::string_view ref) = 0;
  virtual std::optional<OfferRow> LatestOffer() = 0;
  // Expires any open offer and opens a new one.
  virtual std::int64_t OpenOffer(Cents amount) = 0;
  virtual void ExpireOffers() = 0;
  virtual void UpdateOffer(const OfferRow& offer) = 0;
  virtual std::int32_t CountPayouts(std::string_view tierKind, std::int32_t tierIndex) = 0;
  virtual std::int64_t AddPayout(const PayoutRow& payout) = 0;
};

class SqlConnection;

// Null: the work is committed and durable. Otherwise why it failed; nothing of it was kept.
using StoreDone = std::function<void(std::exception_ptr)>;

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string_view Kind() const = 0;  // "sqlite" or "postgresql"

  // Runs `work` in one transaction, later, on a thread of the store's own. `done` runs exactly
  // once, on that thread, after the commit is durable (null) or with the failure (work threw,
  // or the commit failed: nothing of the work is kept). `done` must be cheap and must not throw
  // or block; it is how an answer goes back to the network thread. Once the store is being
  // destroyed, Submit calls `done` at once with a StoreError; whatever was submitted before is
  // still run and answered. `work` may run more than once before its commit (when other work of
  // the same commit failed and was undone); only its last run counts, so it must leave nothing
  // behind outside the connection that a second run would repeat.
  virtual void Submit(std::function<void(SqlConnection&)> work, StoreDone done) = 0;
  // The same for work on the rows of one player (named by uuid). A store may commit it together
  // with other players' work, never with more of the same player's, which runs after it.
  virtual void SubmitForPlayer(std::string_view player, std::function<void(SqlConnection&)> work, StoreDone done) {
    (void)player;
    Submit(std::move(work), std::move(done));
  }

  // Commits by how many requests each carried, for the operator's metrics: counts[i] for sizes
  // up to bounds[i], the last for larger ones. Empty when every request commits on its own.
  struct BatchSizes {
    std::vector<std::uint64_t> bounds;
    std::vector<std::uint64_t> counts;
    std::uint64_t jobs = 0;
  };
  virtual BatchSizes CommitBatches() const { return {}; }

  // Healthy without waiting: `done(nullptr)` once a small real write went through the store and
  // its commit, otherwise why it did not. It writes: keep it rare.
  void CheckHealth(std::function<void(std::exception_ptr)> done);

  // Waiting forms, for tools and tests; never call them from a store thread.
  // Throws StoreError on failure (for example a repeated uuid).
  void CreatePlayer(const PlayerRow& row);
  // Runs `work` in one transaction on the player's row. False when there is no such player.
  // When `work` throws, nothing of it is kept and the exception reaches the caller. A
  // StoreError means the transaction could not be made durable.
  bool WithPlayer(const std::string& uuid, std::int64_t nowMs, const std::function<void(PlayerTx&)>& work);
  bool Healthy();
  std::vector<PayoutRow> PendingPayouts();
  bool MarkPayoutPaid(std::int64_t id, std::int64_t nowMs);
  std::vector<LedgerRow> Ledger(const std::string& uuid);

  // Submits `work` and waits until it is durable; rethrows its failure.
  void Run(std::function<void(SqlConnection&)> work);
};

struct StoreOptions {
  std::string url;  // "sqlite:PATH" or "postgresql://…" / "postgres://…"
  int connections = 4;  // PostgreSQL pool size
};

// Opens the store and brings its schema up to date. Throws StoreError with a clear message.
std::unique_ptr<Store> OpenStore(const StoreOptions& options);

}  // namespace server
