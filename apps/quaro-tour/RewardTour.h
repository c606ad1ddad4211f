#pragma once
// The reward screens on the tour: each panel key with the object it opens with, and what the player
// record holds while it is on show.
#include <any>
#include <functional>
#include <string>
#include <vector>

struct RewardTourScreen {
  std::string key;
  std::function<std::any()> object;
  // Runs before the panel opens and after it closed (account details for the confirmation only,
  // so no other picture can show them).
  std::function<void()> before, after;
};

std::vector<RewardTourScreen> RewardTourScreens();
