#pragma once
// RequestQuaroManager: one method per server operation. Each makes its operation's exchange
// (ServerCall.h), hands what the game always takes from the answer to the profile
// (UserQuaroManager's Apply... methods), and calls the callback (which may be empty) on the main
// thread. Nothing here blocks or throws: when there is no answer, the methods with a bool callback
// report false; GoldRewardInfo, GoldQuaroGet, LuckyQuaroDraw and MergeRewardGet, which the player
// presses for, report none (so the screen can say so); the others do not call back at all.
#include <functional>
#include <memory>
#include <string>

#include "game/base/Singleton.h"
#include "game/net/IMessageBox.h"
#include "game/net/S2CRecords.h"
#include "game/net/ServerOperations.h"

// The server layer's connections to the native SDK and the screens, put in place by start-up
// wiring. Each may stay empty: the layer then goes on without it.
struct NetLinks {
  // The native version code, sent as `prd_code` in every body (absent without the bridge).
  std::function<std::string()> GetVersionCode;
  // Hands the server configuration, written as JSON, to the native SDK.
  std::function<void(const std::string& configJson)> SetCommonConfig;
  // The main screen's 2048-car counter, after the server has counted a new car.
  std::function<void()> RefreshCar2048;
  // The message box that asks the player to retry a failed account step; none while it is not
  // there (the retry then waits, with an error line).
  std::function<IMessageBox*()> MessageBox;
};

class RequestQuaroManager : public Singleton<RequestQuaroManager> {
public:
  NetLinks Links;

  // After the main screen is shown: refreshes the cash-reward status (balance, 2048 count, login
  // days) and hands the record's configuration to the native SDK.
  void Init();

  void UserRegister(std::function<void(bool)> callback);
  void UserClear(std::function<void(bool)> callback);
  void UserConfig(std::function<void(bool)> callback);
  void GoldRewardInfo(std::function<void(std::shared_ptr<GoldRewardQuaroS2C>)> callback);
  void GoldQuaroGet(std::function<void(std::shared_ptr<GoldGetQuaroS2C>)> callback);
  void LuckyQuaroDraw(std::function<void(std::shared_ptr<LuckyDrawQuaroS2C>)> callback);
  void MergeReward(std::function<void(std::shared_ptr<MergeRewardQuaroS2C>)> callback);
  void MergeRewardGet(MergeClaimKind kind, std::function<void(std::shared_ptr<MergeRewardGetQuaroS2C>)> callback);
  void MergeRewardGet1(std::function<void(std::shared_ptr<MergeRewardGetQuaroS2C>)> callback);
  void NewPeopleRewardQuaroGet(std::function<void(std::shared_ptr<NewPeopleRewardGetS2C>)> callback);
  void UploadCar2048(std::function<void(std::shared_ptr<UploadQuaroS2C>)> callback);

private:
  friend class Singleton<RequestQuaroManager>;
  RequestQuaroManager() = default;
};
