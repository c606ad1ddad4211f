/*
 * Tests both directions of the link between the game and its Android side. Outgoing calls pass
 * through AndroidSdk to a NativeClass found by name in NativeClassRegistry, where lambdas play the
 * device methods. Incoming messages are queued by NativeMessages::Send and reach the component on
 * the named node when a scene runs its next frame. The registry and the queue are reached through
 * static functions, so the tests that use them hold a Clean to start and end with both empty.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/platform/AndroidSdk.h"
#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "runtime/core/Core.h"
#include "game/shell/GameContext.h"

namespace {

std::shared_ptr<NativeClass> SdkAnswering(const std::string& id) {
  auto c = std::make_shared<NativeClass>(AndroidSdk::kClassName);
  c->AddStaticMethod("getCodeIDZVM", 0, [id](const std::vector<std::string>&) -> NativeValue { return id; });
  return c;
}

// The members are built before the constructor body and destroyed after the destructor body, so
// both rounds of clearing run while the GameContext exists.
struct Clean {
  Clean() {
    NativeClassRegistry::Unregister(AndroidSdk::kClassName);
    NativeMessages::Clear();
  }
  ~Clean() {
    NativeClassRegistry::Unregister(AndroidSdk::kClassName);
    NativeMessages::Clear();
  }
  GameContext context{GameContext::NullBackEnds()};
};

TEST(NativeClass, CallsStaticMethodsByNameAndReportsWhatFails) {
  NativeClass c("com.example.Thing");
  c.AddStaticMethod("echo", 1, [](const std::vector<std::string>& a) -> NativeValue { return a[0]; });
  c.AddStaticMethod("flag", 0, [](const std::vector<std::string>&) -> NativeValue { return true; });
  c.AddStaticMethod("broken", 0, [](const std::vector<std::string>&) -> NativeValue {
    throw std::runtime_error("device said no");
  });
  NativeResult echo = c.CallStatic("echo", {"hi"});
  ASSERT_TRUE(echo.ok);
  EXPECT_EQ(std::get<std::string>(echo.value), "hi");
  EXPECT_TRUE(std::get<bool>(c.CallStatic("flag").value));

  struct Case {
    const char* method;
    std::vector<std::string> args;
    const char* reason;
  };
  // A failed call comes back as a result with ok false and a reason, even when the method throws:
  // the exception's text ends up after "failed: ". The argument count has to be checked before the
  // method runs, since echo reads a[0] without looking. "Echo" shows that method names are
  // case-sensitive.
  for (const Case& k : std::vector<Case>{{"missing", {}, "has no static method missing"},
                                         {"echo", {}, "takes 1 argument(s), not 0"},
                                         {"Echo", {"x"}, "has no static method Echo"},
                                         {"broken", {}, "failed: device said no"}}) {
    NativeResult r = c.CallStatic(k.method, k.args);
    EXPECT_FALSE(r.ok) << k.method;
    EXPECT_NE(r.error.find(k.reason), std::string::npos) << r.error;
  }
}

TEST(NativeClassRegistry, FindsClassesByNameAndTheLastRegisteredWins) {
  Clean clean;
  EXPECT_EQ(NativeClassRegistry::Find(AndroidSdk::kClassName), nullptr);
  auto first = SdkAnswering("one");
  auto second = SdkAnswering("two");
  NativeClassRegistry::Register(first);
  EXPECT_EQ(NativeClassRegistry::Find(AndroidSdk::kClassName), first);
  // Registering under a name already in use replaces the earlier class without an error.
  NativeClassRegistry::Register(second);
  EXPECT_EQ(NativeClassRegistry::Find(AndroidSdk::kClassName), second);
  EXPECT_EQ(NativeClassRegistry::Find("com.norvik.pelmo.sdk"), nullptr);  // names compare exactly
}

// The class is looked up once and then held, so neither a replacement nor an Unregister changes
// the answers. Tests that need another class must therefore begin with a fresh Clean.
TEST(AndroidSdk, KeepsTheClassItFoundOnItsFirstCall) {
  Clean clean;
  NativeClassRegistry::Register(SdkAnswering("first-id"));
  EXPECT_EQ(AndroidSdk::getIDCode(), "first-id");
  NativeClassRegistry::Register(SdkAnswering("second-id"));
  EXPECT_EQ(AndroidSdk::getIDCode(), "first-id");
  NativeClassRegistry::Unregister(AndroidSdk::kClassName);
  EXPECT_EQ(AndroidSdk::getIDCode(), "first-id");
}

// Only a successful lookup is kept. After two failed calls the class is registered, and the next
// call finds it.
TEST(AndroidSdk, WithoutTheNativeClassCallsLogAndAnswerEmptyUntilItIsThere) {
  Clean clean;
  {
    runtime::Log::Capture log;
    EXPECT_EQ(AndroidSdk::getIDCode(), "");
    AndroidSdk::onVideoPlay();
    // One error per failed call, in call order; the size is asserted first because the next lines
    // index the list.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("getCodeIDZVM"), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("onPlayVideoZVM"), std::string::npos);
  }
  NativeClassRegistry::Register(SdkAnswering("late"));
  EXPECT_EQ(AndroidSdk::getIDCode(), "late");
}

TEST(AndroidSdk, IsSSReviewCountsEveryFailureAsFalse) {
  struct Case {
    const char* why;
    std::function<NativeValue()> answer;  // none: the class has no such method
  };
  const std::vector<Case> cases = {
      {"no method", nullptr},
      {"the native part fails", [] () -> NativeValue { throw std::runtime_error("no store"); }},
      {"a text instead of a boolean", [] { return NativeValue{std::string("true")}; }},
      {"nothing", [] { return NativeValue{}; }},
  };
  for (const Case& k : cases) {
    // A new Clean for each case, because AndroidSdk would otherwise go on asking the class it
    // found in the case before.
    Clean clean;
    auto c = std::make_shared<NativeClass>(AndroidSdk::kClassName);
    // An empty std::function tests false, so the "no method" case registers a class without
    // isSSReview.
    if (k.answer)
      c->AddStaticMethod("isSSReview", 0, [a = k.answer](const std::vector<std::string>&) { return a(); });
    NativeClassRegistry::Register(c);
    runtime::Log::Capture log;
    EXPECT_FALSE(AndroidSdk::isSSReview()) << k.why;
    EXPECT_EQ(log.Errors().size(), 1u) << k.why;
  }
  // The counterpart to the failures: a real boolean true does get through.
  Clean clean;
  auto yes = std::make_shared<NativeClass>(AndroidSdk::kClassName);
  yes->AddStaticMethod("isSSReview", 0, [](const std::vector<std::string>&) -> NativeValue { return true; });
  NativeClassRegistry::Register(yes);
  EXPECT_TRUE(AndroidSdk::isSSReview());
}

// A receiver that records what it hears and, once, answers by sending another message.
struct Listener : runtime::Component, NativeMessageReceiver {
  std::vector<std::string> heard;
  bool replyOnce = true;
  bool ReceiveNativeMessage(std::string_view operation, const std::string& text) override {
    if (operation != "onMessage") return false;
    heard.push_back(text);
    if (replyOnce) {
      // Cleared before sending, so that hearing "reply" doesn't send yet another reply, frame
      // after frame.
      replyOnce = false;
      NativeMessages::Send("PelmoMessage", "onMessage", "reply");
    }
    return true;
  }
};

TEST(NativeMessages, ArriveInOrderAtTheStartOfTheNextFrameAndNeverFromInsideTheirCause) {
  Clean clean;
  runtime::Scene scene;
  AddNativeMessageSystem(scene);
  // If the second call added a second delivery step, that step would hand over "reply" in the
  // first frame and heard would hold three texts instead of two.
  AddNativeMessageSystem(scene);
  auto& listener = runtime::GameObject::Create("PelmoMessage")->AddComponent<Listener>();
  NativeMessages::Send("PelmoMessage", "onMessage", "a");
  NativeMessages::Send("PelmoMessage", "onMessage", "b");
  EXPECT_TRUE(listener.heard.empty());
  scene.RunFrame(0.02f);
  // Each message once (one delivery step however often it was added); the reply sent while "a"
  // was handled waits for the next frame.
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(NativeMessages::Pending(), 1u);
  scene.RunFrame(0.02f);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"a", "b", "reply"}));
}

TEST(NativeMessages, SentFromAnotherThreadTheyArriveOnTheMainThread) {
  Clean clean;
  runtime::Scene scene;
  AddNativeMessageSystem(scene);
  auto& listener = runtime::GameObject::Create("PelmoMessage")->AddComponent<Listener>();
  listener.replyOnce = false;
  std::thread native([] {
    for (int i = 0; i < 100; ++i) NativeMessages::Send("PelmoMessage", "onMessage", std::to_string(i));
  });
  // Joining before the frame makes the result certain: all 100 messages are queued when delivery
  // begins.
  native.join();
  scene.RunFrame(0.02f);
  ASSERT_EQ(listener.heard.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(listener.heard[i], std::to_string(i));
}

TEST(NativeMessages, AMessageNobodyTakesIsDroppedWithOneLine) {
  Clean clean;
  runtime::Scene scene;
  AddNativeMessageSystem(scene);
  runtime::GameObject::Create("PelmoMessage")->AddComponent<Listener>();
  runtime::Log::Capture log;
  // The first message fails because no node has that name, the second because the listener returns
  // false for its operation. Each costs one error line, which names the node or the operation but
  // must not quote the text.
  NativeMessages::Send("NoSuchNode", "onMessage", "secret text");
  NativeMessages::Send("PelmoMessage", "onOtherThing", "secret text");
  scene.RunFrame(0.02f);
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("NoSuchNode"), std::string::npos);
  EXPECT_NE(log.Errors()[1].find("onOtherThing"), std::string::npos);
  for (const auto& e : log.Errors()) EXPECT_EQ(e.find("secret"), std::string::npos);
  // An undeliverable message isn't kept for another try.
  EXPECT_EQ(NativeMessages::Pending(), 0u);
}
}  // namespace
