#pragma once
// AndroidSdk: the only code that calls the native part. Each operation is one static method of the
// native class "com.norvik.pelmo.Sdk", found by name in the native class registry on the first
// call and kept for the life of the process.
//
// A call that fails (no native class, no such method, the native part failed) writes one error
// line and yields the empty answer ("" or nothing); isSSReview yields false.
#include <memory>
#include <string>
#include <vector>

class NativeClass;

class AndroidSdk {
public:
  static constexpr const char* kClassName = "com.norvik.pelmo.Sdk";
  // Forgets the native class found so far: the next call looks it up again.
  static void ForgetNativeClass();

  // An identifier text for a new record ("getCodeIDZVM").
  static std::string getIDCode();
  // The group code, the record's SignCount ("getCodeGroupZVM").
  static std::string getGroupCode();
  // The marker code for the "ref-prdt-code" header ("getCodeMarkertZVM").
  static std::string getMarkerCode();
  // The version code, sent as prd_code ("getCodeVersionZVM").
  static std::string getVersionCode();
  // Asks for the country; the answer comes later as "zvm_get_country_pelmo" ("getMaxCountryZVM").
  static void getCountryForMax();
  // Hands the server configuration, as JSON, to the native part ("setConfigCommonZVM").
  static void setCommonConfig(const std::string& configJson);
  // A rewarded video ("onPlayVideoZVM") or an interstitial ("onPlayInterZVM"); the outcome comes
  // back as "zvm_video_complete_pelmo" or "zvm_video_error_pelmo".
  static void onVideoPlay();
  static void onVideoPlayInter();
  // The store's review prompt ("onAppReviewZVM").
  static void toReview();
  // True while the store reviews the application ("isSSReview"); false on any failure.
  static bool isSSReview();

private:
  static std::shared_ptr<const NativeClass> Class();
  static std::string CallText(const char* method);
  static void CallVoid(const char* method, const std::vector<std::string>& args = {});
};
