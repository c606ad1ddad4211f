/*
 * Forwards calls by name to one native class and turns failures into a log line and an empty
 * answer. Class() supplies the shared handle, Call() runs the method, and the callers check the
 * result and its type. The mutex covers just the handle; the native method runs after it is
 * released.
 */
#include "game/platform/AndroidSdk.h"

#include <mutex>
#include <vector>

#include "game/platform/NativeClass.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"

namespace {
struct Handle {
  std::mutex mutex;
  std::shared_ptr<const NativeClass> nativeClass;
};
Handle& TheHandle() {
  static Handle h;
  return h;
}
// Tests start from a process that has not looked the class up yet.
void ForgetHandle() {
  Handle& h = TheHandle();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.nativeClass.reset();
}

NativeResult Call(const std::shared_ptr<const NativeClass>& nativeClass, const char* method,
                  const std::vector<std::string>& args) {
  // A missing class takes the same form as a failed method, so callers have one failure path.
  if (!nativeClass) {
    NativeResult none;
    none.error = std::string("the native class ") + AndroidSdk::kClassName + " is not there";
    return none;
  }
  return nativeClass->CallStatic(method, args);
}

void Report(const char* method, const std::string& why) {
  runtime::Log::Error(std::string("AndroidSdk ") + method + ": " + why);
}
}  // namespace

void AndroidSdk::ForgetNativeClass() { ForgetHandle(); }

std::shared_ptr<const NativeClass> AndroidSdk::Class() {
  Handle& h = TheHandle();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (!h.nativeClass) {
    // The lookup can run many times, after a miss or a reset, but the reset hook must be
    // registered once.
    static std::once_flag registered;
    std::call_once(registered, [] { runtime::SingletonRegistry::Register(&ForgetHandle); });
    // Not found yet: looked for again on the next call (the native part may register late).
    h.nativeClass = NativeClassRegistry::Find(kClassName);
  }
  // The caller's copy keeps the class alive even if the handle is reset during its call.
  return h.nativeClass;
}

std::string AndroidSdk::CallText(const char* method) {
  NativeResult r = Call(Class(), method, {});
  if (!r.ok) {
    Report(method, r.error);
    return {};
  }
  // A successful call may still hold nothing or a boolean; get_if then gives null and the mismatch
  // is reported.
  if (const auto* text = std::get_if<std::string>(&r.value)) return *text;
  Report(method, "the native part did not answer with a text");
  return {};
}

void AndroidSdk::CallVoid(const char* method, const std::vector<std::string>& args) {
  NativeResult r = Call(Class(), method, args);
  if (!r.ok) Report(method, r.error);
}

// The method names are matched at run time, so a misspelt one compiles and shows up just as an
// error line.
std::string AndroidSdk::getIDCode() { return CallText("getCodeIDZVM"); }
std::string AndroidSdk::getGroupCode() { return CallText("getCodeGroupZVM"); }
std::string AndroidSdk::getMarkerCode() { return CallText("getCodeMarkertZVM"); }
std::string AndroidSdk::getVersionCode() { return CallText("getCodeVersionZVM"); }
void AndroidSdk::getCountryForMax() { CallVoid("getMaxCountryZVM"); }
void AndroidSdk::setCommonConfig(const std::string& configJson) { CallVoid("setConfigCommonZVM", {configJson}); }
void AndroidSdk::onVideoPlay() { CallVoid("onPlayVideoZVM"); }
void AndroidSdk::onVideoPlayInter() { CallVoid("onPlayInterZVM"); }
void AndroidSdk::toReview() { CallVoid("onAppReviewZVM"); }

bool AndroidSdk::isSSReview() {
  NativeResult r = Call(Class(), "isSSReview", {});
  if (!r.ok) {
    Report("isSSReview", r.error + " (counted as not in review)");
    return false;
  }
  // A text such as "true" is not converted: it is reported and counts as false.
  if (const auto* flag = std::get_if<bool>(&r.value)) return *flag;
  Report("isSSReview", "the native part did not answer with a boolean (counted as not in review)");
  return false;
}
