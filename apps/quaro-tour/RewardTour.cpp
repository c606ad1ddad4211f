/*
 * Builds the list of reward panels to show, in order, each with a function that makes the object
 * it opens with and steps to run around it. The objects are made on demand, so those that show a
 * balance read it from the player record when they are called, not when the list is built. The
 * other amounts are fixed samples. The steps write to the shared UserQuaroManager, so the first
 * has to run before its panel opens.
 */
#include "apps/quaro-tour/RewardTour.h"

#include <memory>

#include "game/net/S2CRecords.h"
#include "game/profile/CountryInfo.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetInfo.h"

namespace {
const UserData* Record() { return UserQuaroManager::Instance().Record(); }
// Turns cents into whole units, so 123456 becomes about 1234.56, and gives 0 without a record. The
// division is done in double and narrowed to float only at the end.
float CashNow() { return Record() ? static_cast<float>(static_cast<double>(Record()->Gold.cents) / 100.0) : 0.0f; }

// The dialling code of the tour player's country, as start-up derives it.
void DiallingCode() {
  // Reads the country code at the time of the call, so it has to run again after the country
  // changes.
  auto& users = UserQuaroManager::Instance();
  users.PhoneAreaNumber = std::string(CountryInfo::ForCountry(users.CountryCode).PhoneAreaNumber);
}

std::shared_ptr<GoldRewardQuaroS2C> Tiers() {
  auto answer = std::make_shared<GoldRewardQuaroS2C>();
  GoldRewardS2CData data;
  data.comList = {ComList{0, "100", "100.00", 3, 0, 1, 5}, ComList{1, "200", "200.00", 7, 0, 0, 10},
                  ComList{2, "500", "500.00", 15, 0, 0, 20}, ComList{3, "1000", "1000.00", 30, 0, 0, 30}};
  data.spgList = {SpgList{0, "50", "50.00", 3, 0, 10}, SpgList{1, "100", "100.00", 10, 0, 20}};
  answer->resData = data;
  return answer;
}
}  // namespace

std::vector<RewardTourScreen> RewardTourScreens() {
  auto none = [] { return std::any(); };
  // A real function that does nothing, because calling an empty std::function throws.
  auto nothing = [] {};
  std::vector<RewardTourScreen> s;
  s.push_back({"GoldGetQuaroPanel", [] { return std::any(Tiers()); }, nothing, nothing});
  s.push_back({"UserInfoQuaroPanel", none, DiallingCode, nothing});
  s.push_back({"ChannelInfoQuaroPanel", none, nothing, nothing});
  s.push_back({"UserInfoSureQuaroPanel", none,
               [] {
                 DiallingCode();
                 UserQuaroManager::Instance().SetAccountDetails(UserQuaroInfo{"Tour Player", "5550100", "", "", 1});
               },
               [] {
                 UserQuaroManager::Instance().ClearAccountDetails();
               }});
  s.push_back({"GoldGetSuccessQuaroPanel", none, nothing, nothing});
  // std::any hands its value back only as the exact type stored, so this must stay a bool and not
  // become 0.
  s.push_back({"LuckyDrawQuaroPanel", [] { return std::any(false); }, nothing, nothing});
  s.push_back({"GetQuaroPanel",
               [] {
                 const float gold = CashNow();
                 return std::any(std::vector<GetInfo>{{ItemType::Gold, 2.5f, gold}, {ItemType::BombCar, 1, 0}});
               },
               nothing, nothing});
  s.push_back({"RewardQuaroPanel",
               [] {
                 const float gold = CashNow();
                 return std::any(std::vector<GetInfo>{{ItemType::Gold, 1.5f, gold}});
               },
               nothing, nothing});
  s.push_back({"MergeRewardQuaroPanel",
               [] {
                 auto offer = std::make_shared<MergeRewardQuaroS2C>();
                 offer->resData = MergeRewardQuaroS2CData{"2.40"};
                 return std::any(offer);
               },
               nothing, nothing});
  s.push_back({"NewPeoplePopupQuaroPanel",
               [] {
                 auto gift = std::make_shared<NewPeopleRewardGetS2C>();
                 const float gold = CashNow();
                 // std::to_string writes a float with six decimals, so a balance of 2.5 becomes
                 // "2.500000".
                 gift->resData = NewPeopleRewardGetS2CData{"30.00", std::to_string(gold)};
                 return std::any(gift);
               },
               nothing, nothing});
  s.push_back({"SkinPanel", [] { return std::any(true); }, nothing, nothing});
  s.push_back({"LuckyBoxQuaroPanel", none, nothing, nothing});
  s.push_back({"DayCoinQuaroPanel", none, nothing, nothing});
  return s;
}
