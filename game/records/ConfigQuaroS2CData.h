#pragma once
// ConfigQuaroS2CData: the server's tuning of the reward economy, read from the whole body of the
// configuration answer. The player record keeps the last one (only the public fields below are
// stored); the look-up lists behind the lucky draw and the advertisement rule are rebuilt by Init.
//
// The two rule texts:
//   LDCfg   "0_11|1_33|2_33|4_22"                       prize key _ weight, pieces joined by '|'
//   AdData  "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3"   lower-upper _ x _ y ("*": no upper limit)
// A piece that cannot be read (a missing part, a part that is not a whole number, a key seen
// before) is skipped with one error line; the rest of the rule stays in force, so a bad rule from
// the server never stops start-up. The JSON layout is in ConfigQuaroS2CDataJson.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace runtime {
class Random;
}

class ConfigQuaroS2CData {
public:
  int32_t CoinInitCount = 50;                       // coins granted on the first game
  std::string LDCfg = "0_11|1_33|2_33|4_22";        // lucky-draw prizes and their weights
  int32_t LBCoin = 200;                             // coins in one lucky box
  int32_t LBShowInterval = 120;                     // seconds before the lucky-box button returns
  int32_t Merge1 = 5;                               // every Merge1-th counted merge offers a reward
  int32_t Merge2 = 3;                               // for the native SDK only
  int32_t InterAD = 5;                              // interstitials before rewarded videos
  int32_t B1 = 7;                                   // merge count that opens the rating screen
  int32_t B2 = 4;                                   // stars from which rating leads to the store
  std::string BID = "1";                            // for the native SDK only
  std::string KS;                                   // for the native SDK only
  int32_t EDTimes = 10;                             // daily coin gifts per day
  int32_t EDCoin = 100;                             // coins per daily gift
  int32_t VInterval = 5;                            // least seconds between two daily-gift videos
  std::string AdData = "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3";  // merge-reward ad rule

  // One piece of the advertisement rule: the range (lower, upper) and its pair (x, y).
  struct AdShowEntry {
    std::pair<int32_t, int32_t> range;
    std::pair<int32_t, int32_t> xy;
  };

  // Rebuilds both look-up lists from the rule texts. What a configuration does to the player's
  // record (today's daily gifts, the first coins) is UserQuaroManager::PrepareConfiguration.
  void Init();
  // The prize key of one free lucky-draw spin, drawn from the game's random engine.
  int GetLuckyDrawIndex() const;
  int GetLuckyDrawIndex(runtime::Random& random) const;
  // Whether the `t`-th merge-reward collection must show an advertisement. For the collection at
  // hand (the record's count, already raised for it) ask UserQuaroManager::IsPlayAd.
  bool IsPlayAd(int32_t t) const;

  void InitLuckyDraw();
  void InitAdConfig();

  // The look-up lists Init builds, in the order of their rule texts.
  const std::vector<std::pair<int32_t, int32_t>>& LuckyDrawInfos() const { return _luckyDrawInfos; }
  const std::vector<AdShowEntry>& AdShowConfigDic() const { return _adShowConfigDic; }

private:
  std::vector<std::pair<int32_t, int32_t>> _luckyDrawInfos;  // prize key -> weight
  std::vector<AdShowEntry> _adShowConfigDic;                 // (lower, upper) -> (x, y)
};
