#pragma once
// For a test that cannot run because a part the project installs is missing (PostgreSQL, an
// OpenGL context, the virtual display): on a developer's machine it skips, and scripts/test
// counts it as skipped; under CI (CI=true), where scripts/setup installs every part, a missing
// part means the set-up is broken, so the test fails instead of passing unseen.
//
//   if (!cluster) QUARO_MISSING_PART("PostgreSQL run: " << why);
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quarotest {
inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}
}  // namespace quarotest

#define QUARO_MISSING_PART(message)                                                              \
  do {                                                                                           \
    if (::quarotest::UnderCi()) {                                                                \
      GTEST_FAIL() << message << " (under CI every part the project installs must be there)";   \
    } else {                                                                                     \
      GTEST_SKIP() << message;                                                                   \
    }                                                                                            \
  } while (false)
