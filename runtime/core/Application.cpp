/*
 * Keeps the mutex-guarded list of reset functions that tests replay, and answers the
 * development-mode query from the log.
 */
#include "runtime/core/Application.h"

#include <mutex>
#include <vector>

#include "runtime/core/Log.h"

namespace runtime {
namespace {
std::mutex g_mutex;
std::vector<SingletonRegistry::ResetFn>& Resets() {
  static std::vector<SingletonRegistry::ResetFn> r;
  return r;
}
}  // namespace

bool Application::isEditor() { return Log::DevMode(); }

void SingletonRegistry::Register(ResetFn reset) {
  std::lock_guard lock(g_mutex);
  for (auto f : Resets())
    if (f == reset) return;
  Resets().push_back(reset);
}

void SingletonRegistry::ResetForTests() {
  std::vector<ResetFn> copy;
  {
    // Copied under the lock and run outside it, because a reset that calls Register would
    // otherwise lock the same mutex twice.
    std::lock_guard lock(g_mutex);
    copy = Resets();
  }
  // Newest first: later singletons may refer to earlier ones.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
}

}  // namespace runtime
