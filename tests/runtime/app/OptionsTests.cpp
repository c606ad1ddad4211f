/*
 * Feeds argument lists to the option parser and checks both outcomes: a filled set of options, or
 * no value and a reason.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/app/Options.h"

using runtime::ParseOptions;

namespace {
std::optional<runtime::AppOptions> Parse(std::vector<const char*> args, std::string* error = nullptr) {
  // Index 0 of an argument list is the program's name, so one is put in front and tests list only
  // the options.
  args.insert(args.begin(), "quaro");
  return ParseOptions(static_cast<int>(args.size()), args.data(), error);
}
}  // namespace

TEST(Options, ReadsEveryOption) {
  // The seed uses the "--name=value" form and the others a separate value, so both spellings are
  // covered. "720x1280" is split into width and height.
  auto o = Parse({"--headless", "--fast", "--seconds", "5", "--seed=42", "--country", "BR",
                  "--server", "http://127.0.0.1:8080/vendra", "--data-dir", "/tmp/q", "--dev",
                  "--screenshot", "a.png", "--at", "2.5", "--ads", "fail", "--size", "720x1280"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless && o->fast && o->dev);
  EXPECT_DOUBLE_EQ(o->seconds, 5);
  EXPECT_EQ(o->seed, 42u);
  EXPECT_EQ(o->country, "BR");
  EXPECT_EQ(o->server, "http://127.0.0.1:8080/vendra");
  EXPECT_EQ(o->dataDir, "/tmp/q");
  EXPECT_EQ(o->screenshot, "a.png");
  EXPECT_DOUBLE_EQ(o->screenshotAt, 2.5);
  EXPECT_EQ(o->ads, "fail");
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);

  // A separate run is needed, because --draw-every is refused together with --headless, as the
  // next test shows.
  auto windowed = Parse({"--fast", "--draw-every", "8", "--until-level", "3"});
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed->drawEvery, 8);
  EXPECT_EQ(windowed->untilLevel, 3);
}

TEST(Options, RefusesBadInputWithAReason) {
  // Each entry fails for its own reason: a missing value, text where a number belongs, a number
  // out of range, an unknown name, or a combination that is not allowed.
  const std::vector<std::vector<const char*>> bad = {
      {"--seconds"}, {"--seconds", "soon"}, {"--seed", "-1"}, {"--country", "BRA"},
      {"--ads", "maybe"}, {"--size", "12"}, {"--bogus"}, {"--fps", "0"},
      // Skipping drawn frames only makes sense where frames are drawn and time runs ahead.
      {"--draw-every", "4"}, {"--headless", "--fast", "--draw-every", "4"}, {"--fast", "--draw-every", "0"},
      {"--until-level", "1"}, {"--until-level", "three"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}
