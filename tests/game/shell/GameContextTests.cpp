// The game context: while it lives every manager's Instance() is its own; a context made inside
// another shadows it and gives it back when it ends; what the managers kept in the process ends
// with the context; Connect() links the managers and the screens.
#include <gtest/gtest.h>

#include <memory>

#include "game/board/QuaroGameLogicManager.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/ServerOperations.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/QuaroScreens.h"
#include "game/shell/GameContext.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/KeyValueStore.h"

namespace {

// Language tells the two contexts apart: "pt" is set on the outer manager alone, so "" inside the
// block and "pt" after it show that each context has its own state.
TEST(GameContext, ItsManagersAnswerWhileItLives_AnInnerOneShadowsIt_AndWhatTheyKeptGoesWithIt) {
  GameContext outer(GameContext::NullBackEnds());
  EXPECT_EQ(&UserQuaroManager::Instance(), &outer.Users());
  EXPECT_EQ(&TableQuaroManager::Instance(), &outer.Tables());
  EXPECT_EQ(&GameLogic::QuaroGameLogicManager::Instance(), &outer.Board());
  EXPECT_NE(dynamic_cast<runtime::MemoryKeyValueStore*>(outer.Users().Store()), nullptr);
  outer.Users().Language = "pt";
  // The address is kept so that the later checks compare the client itself: another one inside the
  // block, this same one again after it.
  runtime::HttpClient* outerHttp = &runtime::GameHttpClient();
  {
    GameContext inner(GameContext::NullBackEnds());
    EXPECT_EQ(&UserQuaroManager::Instance(), &inner.Users());
    EXPECT_NE(&runtime::GameHttpClient(), outerHttp);
    EXPECT_NE(&inner.Users(), &outer.Users());
    EXPECT_EQ(UserQuaroManager::Instance().Language, "");
    // Neither this cache nor the callback below is reached through a context, so both would
    // outlast the block if the end of the inner context did not clear them.
    ConfigCache::Keep(ConfigQuaroS2CData{});
    SdkManager::OnVideoPlayAction = [](bool) {};
  }
  EXPECT_EQ(&UserQuaroManager::Instance(), &outer.Users());
  EXPECT_EQ(UserQuaroManager::Instance().Language, "pt");
  EXPECT_EQ(&runtime::GameHttpClient(), outerHttp);
  EXPECT_FALSE(ConfigCache::Has());
  EXPECT_FALSE(SdkManager::OnVideoPlayAction);
}

TEST(GameContext, ConnectLinksTheManagersAndTheScreens_KeepingALinkAlreadySet) {
  GameContext context(GameContext::NullBackEnds());
  auto& users = context.Users();
  bool ownSave = false;
  // This has to be set before Connect(): the flag turns true only if the test's own function is
  // still in the link afterwards.
  users.Links.SaveEnemyContainer = [&ownSave] { ownSave = true; };
  GameContext::Connect();
  EXPECT_TRUE(users.Links.StartAccountChain);
  EXPECT_TRUE(users.Links.GetIDCode && users.Links.GetGroupCode && users.Links.MainHud);
  EXPECT_TRUE(context.Requests().Links.GetVersionCode && context.Requests().Links.MessageBox);
  EXPECT_TRUE(context.Http().GetMarkerCode);
  // The cast gives null both for an empty pointer and for another type, so one check covers both.
  EXPECT_NE(dynamic_cast<QuaroScreens*>(context.Board().SharedEvents().get()), nullptr);
  users.Links.SaveEnemyContainer();
  EXPECT_TRUE(ownSave);
}

}  // namespace
