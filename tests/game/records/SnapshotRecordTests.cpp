// The stored form of a car of the board: five vectors, rotations without their w.
#include <gtest/gtest.h>

#include "game/records/BoardRecordsJson.h"
#include "runtime/core/Log.h"

namespace {

using GameLogic::CustomVector3;
using GameLogic::EnemyKeyInfo;
using GameLogic::TransformCopy;

TEST(SnapshotRecord, NewEntry_SetsLocalPlacement_WorldAtZero_NotACoinCar) {
  const TransformCopy trans({1, 2, 3}, glm::quat(0.0f, 0.0f, 1.0f, 0.0f), {1, 1, 1});
  const EnemyKeyInfo info(trans, 32, true);
  EXPECT_EQ(info.CarNumber, 32);
  EXPECT_TRUE(info.IsRedCar);
  EXPECT_FALSE(info.IsCoinCar);
  EXPECT_EQ(info.Trans.position, glm::vec3(0.0f));
  EXPECT_EQ(info.Trans.rotation, glm::quat(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(info.Trans.CustomVector3s.has_value());
}

TEST(SnapshotRecord, StoredForm_FiveVectorsInOrder) {
  TransformCopy trans({1, 2, 3}, glm::quat(0.9f, 0.1f, 0.2f, 0.3f), {4, 5, 6});
  trans.position = {7, 8, 9};
  trans.rotation = glm::quat(0.5f, 0.5f, 0.5f, 0.5f);
  EnemyKeyInfo info(trans, 8, false);
  info.IsCoinCar = true;
  info.ToCustomVector3S();
  EXPECT_EQ(*info.Trans.CustomVector3s,
            (std::vector<CustomVector3>{{1, 2, 3}, {0.1f, 0.2f, 0.3f}, {4, 5, 6}, {7, 8, 9}, {0.5f, 0.5f, 0.5f}}));
  EXPECT_EQ(runtime::ToJsonText(info),
            R"({"Trans":{"CustomVector3s":[{"X":1.0,"Y":2.0,"Z":3.0},{"X":0.1,"Y":0.2,"Z":0.3},)"
            R"({"X":4.0,"Y":5.0,"Z":6.0},{"X":7.0,"Y":8.0,"Z":9.0},{"X":0.5,"Y":0.5,"Z":0.5}]},)"
            R"("CarNumber":8,"IsRedCar":false,"IsCoinCar":true})");
}

TEST(SnapshotRecord, Restore_RotationsComeBackWithWZero) {
  auto info = runtime::FromJsonText<EnemyKeyInfo>(
      R"({"Trans":{"CustomVector3s":[{"X":1,"Y":2,"Z":3},{"X":0,"Y":1,"Z":0},{"X":1,"Y":1,"Z":1},)"
      R"({"X":4,"Y":5,"Z":6},{"X":0,"Y":0.5,"Z":0}]},"CarNumber":16,"IsRedCar":true,"IsCoinCar":false})");
  ASSERT_TRUE(info.has_value());
  info->ToCustomToVector3();
  EXPECT_EQ(info->Trans.localPosition, glm::vec3(1, 2, 3));
  EXPECT_EQ(info->Trans.localRotation, glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(info->Trans.localScale, glm::vec3(1.0f));
  EXPECT_EQ(info->Trans.position, glm::vec3(4, 5, 6));
  EXPECT_EQ(info->Trans.rotation, glm::quat(0.0f, 0.0f, 0.5f, 0.0f));
  EXPECT_EQ(info->CarNumber, 16);
  EXPECT_TRUE(info->IsRedCar);
}

TEST(SnapshotRecord, Restore_MissingOrShortVectors_LeaveThePlacementAtZero) {
  for (const char* text : {R"({"Trans":{},"CarNumber":4})", R"({"CarNumber":4})",
                           R"({"Trans":{"CustomVector3s":[{"X":1,"Y":2,"Z":3}]},"CarNumber":4})"}) {
    auto info = runtime::FromJsonText<EnemyKeyInfo>(text);
    ASSERT_TRUE(info.has_value()) << text;
    runtime::Log::Capture capture;
    info->ToCustomToVector3();
    EXPECT_EQ(info->Trans.localPosition, glm::vec3(0.0f)) << text;
    EXPECT_EQ(info->Trans.localScale, glm::vec3(0.0f)) << text;
    EXPECT_EQ(info->Trans.localRotation, glm::quat(0.0f, 0.0f, 0.0f, 0.0f)) << text;
    // Only a damaged list is worth a line; a missing one is an entry that was never placed.
    EXPECT_EQ(capture.Errors().size(), info->Trans.CustomVector3s ? 1u : 0u) << text;
  }
}

}  // namespace
