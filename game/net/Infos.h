#pragma once
// The request descriptors: one class per server operation. Each knows its path, builds its body
// from the player's record and reads the answer into its answer class. A descriptor is made per
// call (RequestQuaroManager::Request) and lives until its answer has been handled.
//
// Reading an answer: an absent or empty body is no answer (the callback gets none); a body that is
// not a JSON object is no answer too, with one error line; otherwise the keys that match fields
// are read (others ignored, missing ones keep their defaults), the answer's Init runs and the
// callback gets it. Whether the answer is a success is the caller's business.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/net/HttpQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/records/ConfigQuaroS2CData.h"

class InfoBase {
public:
  virtual ~InfoBase() = default;
  // The operation's path, appended to the base URL.
  virtual std::string Url() const { return {}; }

protected:
  // Sends `obj` (a plain QuaroC2SBase when none) with the player's id and the build's version
  // code filled in, as a POST of 3 attempts to the base URL + Url().
  template <class Body>
  void Request(const Body* obj, HttpQuaroManager::Callback callback) const;
};

template <class TAnswer>
class Info : public InfoBase {
public:
  using Answer = TAnswer;
  // Gets the answer, or none when there is no answer.
  using AnswerCallback = std::function<void(std::shared_ptr<TAnswer>)>;
  virtual void Request(AnswerCallback callback) = 0;
};

#define QUARO_NET_INFO(Name, AnswerType, Path)                \
  class Name : public Info<AnswerType> {                      \
  public:                                                     \
    std::string Url() const override { return Path; }         \
    void Request(AnswerCallback callback) override;           \
  };

QUARO_NET_INFO(RegisterQuaroInfo, RegisterS2C, "/pop/base/logon")
QUARO_NET_INFO(ClearQuaroInfo, ClearQuaroS2C, "/pop/app/initData")
QUARO_NET_INFO(GoldRewardQuaroInfo, GoldRewardQuaroS2C, "/pop/cfg/tarList")
QUARO_NET_INFO(GoldGetQuaroInfo, GoldGetQuaroS2C, "/pop/target/obj/trans")
QUARO_NET_INFO(LuckyDrawQuaroInfo, LuckyDrawQuaroS2C, "/pop/rdm/draw")
QUARO_NET_INFO(MergeRewardQuaroInfo, MergeRewardQuaroS2C, "/pop/award/show")
QUARO_NET_INFO(MergeRewardGetQuaroInfo1, MergeRewardGetQuaroS2C, "/pop/award/action")
QUARO_NET_INFO(NewPeopleRewardGetQuaroInfo, NewPeopleRewardGetS2C, "/pop/newer/draw")
QUARO_NET_INFO(UploadCar2048Info, UploadQuaroS2C, "/pop/sp/action")
#undef QUARO_NET_INFO

// The merge-reward claim: the caller sets ActType right before the request (0: the plain collect
// button, 1: after an advertisement).
class MergeRewardGetQuaroInfo : public Info<MergeRewardGetQuaroS2C> {
public:
  static inline int ActType = 0;
  std::string Url() const override { return "/pop/award/draw"; }
  void Request(AnswerCallback callback) override;
};

// The configuration: the whole answer body is the configuration. The first one read is kept for
// the rest of the process, and later requests get it at once without asking the server.
class ConfigQuaroInfo : public Info<ConfigQuaroS2CData> {
public:
  std::string Url() const override { return "/pop/app/cfg/v1"; }
  void Request(AnswerCallback callback) override;

  static bool HasCache();
  // Test-only: forgets the kept configuration.
  static void ClearCache();
};
