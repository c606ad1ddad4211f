// The stored form of a car of the board: five vectors, rotations without their w (taken with
// w >= 0 when written and restored when read, so a car comes back as it stood).
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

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

TEST(SnapshotRecord, Restore_RotationsComeBackWhole_WRestored) {
  auto info = runtime::FromJsonText<EnemyKeyInfo>(
      R"({"Trans":{"CustomVector3s":[{"X":1,"Y":2,"Z":3},{"X":0,"Y":1,"Z":0},{"X":1,"Y":1,"Z":1},)"
      R"({"X":4,"Y":5,"Z":6},{"X":0,"Y":0.5,"Z":0}]},"CarNumber":16,"IsRedCar":true,"IsCoinCar":false})");
  ASSERT_TRUE(info.has_value());
  info->ToCustomToVector3();
  EXPECT_EQ(info->Trans.localPosition, glm::vec3(1, 2, 3));
  // A half turn about the vertical axis: w is 0 again.
  EXPECT_EQ(info->Trans.localRotation, glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(info->Trans.localScale, glm::vec3(1.0f));
  EXPECT_EQ(info->Trans.position, glm::vec3(4, 5, 6));
  // A 60 degree turn: w = sqrt(1 - 0.25).
  EXPECT_FLOAT_EQ(info->Trans.rotation.w, std::sqrt(0.75f));
  EXPECT_FLOAT_EQ(info->Trans.rotation.y, 0.5f);
  EXPECT_EQ(info->CarNumber, 16);
  EXPECT_TRUE(info->IsRedCar);
}

TEST(SnapshotRecord, SaveAndRestore_EveryRotationComesBackAsItStood) {
  // Quarter turns, arbitrary turns, the identity, and quaternions with a negative w (the same
  // rotation as their negation, which is what gets stored).
  const glm::quat rotations[] = {
      glm::quat(1, 0, 0, 0),
      glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)),
      glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)),
      glm::angleAxis(glm::radians(-135.0f), glm::vec3(0, 1, 0)),
      glm::angleAxis(glm::radians(200.0f), glm::normalize(glm::vec3(1, 2, -3))),
      glm::normalize(glm::quat(-0.3f, 0.4f, -0.5f, 0.7f)),
      glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)) * glm::angleAxis(glm::radians(33.0f), glm::vec3(0, 0, 1)),
  };
  for (const glm::quat& q : rotations) {
    TransformCopy trans({0, 0, 0}, q, {1, 1, 1});
    trans.rotation = q;
    EnemyKeyInfo saved(trans, 4, false);
    saved.ToCustomVector3S();
    auto back = runtime::FromJsonText<EnemyKeyInfo>(runtime::ToJsonText(saved));
    ASSERT_TRUE(back.has_value());
    back->ToCustomToVector3();
    for (const glm::quat& r : {back->Trans.localRotation, back->Trans.rotation}) {
      EXPECT_NEAR(std::abs(glm::dot(r, q)), 1.0f, 1e-5f) << q.w << " " << q.x << " " << q.y << " " << q.z;
      EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
      EXPECT_GE(r.w, 0.0f);
    }
  }
}

TEST(SnapshotRecord, Restore_DamagedRotations_GiveAUnitRotation) {
  // Parts above unit length (a hand-edited or rounded text) and non-numbers never give a
  // rotation that is not one.
  for (CustomVector3 v : {CustomVector3(0, 1.0001f, 0), CustomVector3(3, 4, 0), CustomVector3(0, 0, 0)}) {
    const glm::quat r = v.ToQuaternion();
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f) << v.X << " " << v.Y << " " << v.Z;
  }
  EXPECT_EQ(CustomVector3(NAN, 0, 0).ToQuaternion(), glm::quat(1, 0, 0, 0));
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
