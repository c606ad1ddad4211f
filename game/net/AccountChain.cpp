/*
 * Runs the start-up account requests as a chain of callbacks: each answer handler either starts
 * the next step or hands the message box a closure that repeats the same step. The final callback
 * travels from step to step and is run only by Config, so Start picks both the entry point and how
 * the chain ends.
 */
#include "game/net/AccountChain.h"

#include <string>
#include <utility>

#include "game/net/RequestQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Log.h"

namespace AccountChain {
namespace {

// Asks the player to retry; `retry` runs on OK.
void AskRetry(const char* tag, std::function<void()> retry) {
  const auto& find = RequestQuaroManager::Instance().Links.MessageBox;
  // An unset MessageBox link and a link that returns null end the same way: the error is logged,
  // `retry` is dropped and the chain stops.
  IMessageBox* box = find ? find() : nullptr;
  if (!box) {
    runtime::Log::Error(std::string("AccountChain: the server account step ") + tag +
                        " failed and there is no message box to ask the player to retry");
    return;
  }
  box->ShowMessage(kRetryTextId, std::move(retry), tag);
}

// The end of a first start's chain.
void FinalCallback(bool ok) {
  if (!ok) return;
  UserQuaroManager::Instance().AccountReady();
}

// The end of a returning player's configuration request, whatever its result.
void StartUpCallback(bool) {
  UserQuaroManager& users = UserQuaroManager::Instance();
  users.PrepareConfiguration();
  users.AccountReady();
}

}  // namespace

void Connect(UserQuaroManager& users) { users.Links.StartAccountChain = &Start; }

void Start(UserQuaroManager& users) {
  if (users.Record() && users.Record()->ConfigQuaroS2CData)
    Config(&StartUpCallback, false);
  else
    Register(&FinalCallback, true);
}

void Register(std::function<void(bool)> callback, bool isPopMessageBox) {
  // The handler copies its captured callback onward, so the next step or a retry owns its own copy
  // after this handler is gone.
  RequestQuaroManager::Instance().UserRegister([callback = std::move(callback), isPopMessageBox](bool ok) {
    if (ok) {
      Clear(callback, isPopMessageBox);
      return;
    }
    AskRetry("#1", [callback, isPopMessageBox] { Register(callback, isPopMessageBox); });
  });
}

void Clear(std::function<void(bool)> callback, bool isPopMessageBox) {
  RequestQuaroManager::Instance().UserClear([callback = std::move(callback), isPopMessageBox](bool ok) {
    if (ok) {
      // Config gets true whatever flag came in, so after a reset a failed configuration asks the
      // player instead of reaching the callback.
      Config(callback, true);
      return;
    }
    AskRetry("#2", [callback, isPopMessageBox] { Clear(callback, isPopMessageBox); });
  });
}

void Config(std::function<void(bool)> callback, bool isPopMessageBox) {
  RequestQuaroManager::Instance().UserConfig([callback = std::move(callback), isPopMessageBox](bool ok) {
    if (!ok && isPopMessageBox) {
      AskRetry("#3", [callback, isPopMessageBox] { Config(callback, isPopMessageBox); });
      return;
    }
    // Reached with false only when isPopMessageBox is false.
    if (callback) callback(ok);
  });
}

}  // namespace AccountChain
