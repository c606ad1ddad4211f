#pragma once
// UserQuaroInfo: the account details of a cash withdrawal, and the per-country rules for which
// details a payment channel takes.
#include <cstdint>
#include <string>
#include <string_view>

struct UserQuaroInfo {
  std::string UserName;     // account holder's name
  std::string PhoneNumber;  // without the country dialling code
  std::string UserEmail;
  std::string ExtInfo;      // free-text details for a channel not in the list
  int32_t ChannelType = 0;  // 0-based index of the chosen payment channel

  // The rules for a country code (upper case; compared exactly). UserQuaroManager answers the same
  // for the player's country.
  static int32_t GetChannelTypeCount(std::string_view countryCode);
  static std::string GetChannelTypeCountryCode(std::string_view countryCode);
  static bool IsUserEmail(std::string_view countryCode, int32_t type);
  static bool IsUserName(std::string_view countryCode, int32_t type);

  // More than 4 characters.
  static bool IsPhoneNumber(std::string_view number);
};
