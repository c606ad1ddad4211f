#pragma once
// The player's server account at start-up.
//
// A first start registers (Register), resets the new account's data (Clear) and fetches the
// configuration (Config); a failure of any of the three asks the player, through the message box
// (text 81, tags "#1", "#2", "#3"), and the step runs again when the player presses OK, without
// limit. Only when all three have succeeded is the account ready (IsInitDone). A returning player
// fetches the configuration once; whatever comes of it, the record's configuration (the new one,
// or the stored one) is prepared and the account is ready.
//
// The chain runs on server answers, so its steps never overlap: each starts from the previous
// step's answer or from the player's OK.
#include <functional>

class UserQuaroManager;

namespace AccountChain {

inline constexpr int kRetryTextId = 81;

// Makes UserQuaroManager::Init start the chain (its StartAccountChain link).
void Connect(UserQuaroManager& users);
// Starts the chain for the record just loaded or created: Config for a returning player (the
// record holds a configuration), Register otherwise.
void Start(UserQuaroManager& users);

void Register(std::function<void(bool)> callback, bool isPopMessageBox);
void Clear(std::function<void(bool)> callback, bool isPopMessageBox);
void Config(std::function<void(bool)> callback, bool isPopMessageBox);

}  // namespace AccountChain
