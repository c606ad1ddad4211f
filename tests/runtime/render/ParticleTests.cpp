/*
 * Steps particle systems through scene time and counts the particles alive at chosen moments.
 * Rates, lifetimes and bursts are fixed so that each count can be worked out by hand. Emitting and
 * playing are separate states: a system that has stopped emitting still plays until its last
 * particle dies.
 */
#include <gtest/gtest.h>

#include "runtime/core/Core.h"
#include "runtime/render/ParticleSystem.h"

namespace {
using runtime::ParticleSystem;

// The component wakes inside AddComponent, before playOnAwake can be changed, so clearing the flag
// is not enough and the system must be stopped too. A Scene must exist before the call.
ParticleSystem& MakeSystem(bool playOnAwake) {
  auto* go = runtime::GameObject::Create("fx");
  auto& p = go->AddComponent<ParticleSystem>();
  p.playOnAwake = playOnAwake;
  if (!playOnAwake) p.Stop(true, true);  // it woke (and played) as it was added
  return p;
}

TEST(ParticleSystem, BurstEmitsAtItsTimeAndTheSystemStopsAfterDurationAndLifetimes) {
  runtime::Scene scene;
  auto& p = MakeSystem(false);
  p.rateOverTime = 0;
  p.duration = 0.5f;
  p.startLifetime = {0.3f, 0.3f};
  p.bursts = {{0.2f, 12}};
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  scene.Advance(0.1f);
  EXPECT_EQ(p.particleCount(), 0);
  scene.Advance(0.15f);
  // The scene is now at 0.25 s, past the burst at 0.2 s.
  EXPECT_EQ(p.particleCount(), 12);
  scene.Advance(0.3f);  // 0.55 s: emission over, particles from 0.2 s died at 0.5 s
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isEmitting());
  EXPECT_FALSE(p.isPlaying());
}

TEST(ParticleSystem, LoopingKeepsEmittingAndStopLetsParticlesDieOut) {
  runtime::Scene scene;
  auto& p = MakeSystem(true);
  p.looping = true;
  p.duration = 0.25f;
  p.rateOverTime = 40;
  p.startLifetime = {0.5f, 0.5f};
  scene.Advance(1.0f);
  EXPECT_TRUE(p.isPlaying());
  // A steady state: emitted over the last 0.5 s, 40 per second.
  EXPECT_NEAR(p.particleCount(), 20, 2);
  p.Stop();
  EXPECT_FALSE(p.isEmitting());
  EXPECT_TRUE(p.isPlaying());
  // Longer than the 0.5 s lifetime, so even a particle emitted just before Stop is gone.
  scene.Advance(0.6f);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isPlaying());
}

TEST(ParticleSystem, PlayStartsChildSystemsAndMaxParticlesCaps) {
  runtime::Scene scene;
  auto& root = MakeSystem(false);
  auto* child = runtime::GameObject::Create("sparks");
  child->transform().SetParent(&root.transform(), false);
  auto& c = child->AddComponent<ParticleSystem>();
  c.playOnAwake = false;
  c.Stop(false, true);
  c.maxParticles = 5;
  c.bursts = {{0, 50}};
  c.rateOverTime = 0;
  root.rateOverTime = 0;
  // A frame before Play shows that the child does not start by itself.
  scene.RunFrame(0.02f);
  EXPECT_FALSE(c.isPlaying());
  root.Play();
  scene.RunFrame(0.02f);
  EXPECT_TRUE(c.isPlaying());
  // The burst asks for 50, but maxParticles holds it to 5.
  EXPECT_EQ(c.particleCount(), 5);
}

TEST(ParticleSystem, GravityPullsWorldParticlesDown) {
  runtime::Scene scene;
  auto& p = MakeSystem(false);
  p.rateOverTime = 0;
  p.startSpeed = {0, 0};
  p.gravityModifier = 1;
  p.startLifetime = {5, 5};
  p.transform().SetPosition({0, 10, 0});
  p.Emit(3);
  scene.Advance(1.0f);
  ASSERT_EQ(p.particleCount(), 3);
  // After 1 s of falling from rest, y is 10 - 4.905 = 5.095; the tolerance leaves room for moving
  // in steps.
  for (const auto& q : p.particles()) EXPECT_NEAR(q.position.y, 10 - 0.5f * 9.81f, 0.2f);
}
}  // namespace
