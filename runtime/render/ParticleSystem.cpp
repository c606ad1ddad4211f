/*
 * Simulates particles on the CPU. Play resets the clock, Update passes the frame time to Simulate,
 * which moves and removes living particles before it emits new ones, and SpawnOne gives each new
 * one its random start. _emitting says whether new particles are made; _playing stays true after
 * that until the last particle is gone. Bursts are walked with the cursor _nextBurst, so they need
 * to be in time order, which Play sees to.
 */
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/RenderRegistry.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {
constexpr float kGravity = 9.81f;
std::shared_ptr<Texture> SoftDot() {
  static std::shared_ptr<Texture> t = [] {
    constexpr int n = 32;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        uint8_t* p = &px[(y * n + x) * 4];
        p[0] = p[1] = p[2] = 255;
        // Squaring softens the edge: halfway out a is 0.5, so alpha is 0.25 * 255 = 63.
        p[3] = static_cast<uint8_t>(a * a * 255);
      }
    return std::make_shared<Texture>(n, n, std::move(px), "");
  }();
  return t;
}
}  // namespace

void ParticleBurst::Reflect(Fields& f) {
  f("time", time);
  f("count", count);
}

void ParticleSystem::Reflect(Fields& f) {
  f("duration", duration);
  f("looping", looping);
  f("playOnAwake", playOnAwake);
  f("startLifetime", startLifetime);
  f("startSpeed", startSpeed);
  f("startSize", startSize);
  f("startColor", startColor);
  f("endColor", endColor);
  f("endSizeFactor", endSizeFactor);
  f("gravityModifier", gravityModifier);
  f("rateOverTime", rateOverTime);
  f("bursts", bursts);
  f("shape", shape);
  f("shapeAngle", shapeAngle);
  f("shapeRadius", shapeRadius);
  f("maxParticles", maxParticles);
  f("worldSpace", worldSpace);
  f("additive", additive);
  f("texture", texture);
}

void ParticleSystem::Awake() {
  // Different instance ids give different start states, so that two systems side by side do not
  // move alike.
  _rng = 0x9E3779B97F4A7C15ull ^ (InstanceId() * 0xBF58476D1CE4E5B9ull);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() { RenderRegistry::Add(this); }
void ParticleSystem::OnDisable() { RenderRegistry::Remove(this); }

const std::shared_ptr<Texture>& ParticleSystem::textureObject() {
  if (!_texture || _textureLoaded != texture) {
    // Remembered even if loading fails, so the placeholder stays and the load is not retried on
    // each call.
    _textureLoaded = texture;
    if (texture.empty()) {
      _texture = SoftDot();
    } else {
      _texture = Texture::Load(texture);
      if (!_texture) _texture = Texture::Placeholder();
    }
  }
  return _texture;
}

void ParticleSystem::Play(bool withChildren) {
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  _playing = true;
  _emitting = true;
  _time = 0;
  _emitDebt = 0;
  _nextBurst = 0;
  // Passing false keeps each child from walking its own children again.
  if (withChildren)
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
      if (p != this) p->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  _emitting = false;
  if (clear) _particles.clear();
  // Without clear, living particles play out and Simulate drops _playing after the last.
  if (_particles.empty()) _playing = false;
  if (withChildren)
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  _particles.clear();
  if (!_emitting) _playing = false;
  if (withChildren)
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Clear(false);
}

float ParticleSystem::Random01() {
  _rng ^= _rng >> 12;
  _rng ^= _rng << 25;
  _rng ^= _rng >> 27;
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
  return static_cast<float>((_rng * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::SpawnOne() {
  if (static_cast<int>(_particles.size()) >= std::max(0, maxParticles)) return;
  Particle p;
  auto range = [&](glm::vec2 r) { return r.x + (r.y - r.x) * Random01(); };
  glm::vec3 dir(0, 0, 1);
  glm::vec3 offset(0.0f);
  if (shape == ParticleShape::Cone) {
    float a = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)) * std::sqrt(Random01());
    float b = 6.2831853f * Random01();
    dir = glm::vec3(std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
    // The square root spreads starts evenly over the disc: a quarter of them fall within half the
    // radius, which is a quarter of the area. Reusing b makes particles lean outwards from where
    // they start.
    float r = shapeRadius * std::sqrt(Random01());
    offset = glm::vec3(std::cos(b) * r, std::sin(b) * r, 0);
  } else if (shape == ParticleShape::Sphere) {
    // Even steps in z cover a sphere's surface evenly; even steps in angle would crowd the poles.
    float z = Random01() * 2 - 1, b = 6.2831853f * Random01();
    float s = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = glm::vec3(s * std::cos(b), s * std::sin(b), z);
    offset = dir * shapeRadius * Random01();
  }
  float speed = range(startSpeed);
  p.lifetime = std::max(0.01f, range(startLifetime));
  p.size = range(startSize);
  p.rotation = Random01() * 6.2831853f;
  // World particles are placed once and ignore later moves of the node; local ones stay in its
  // space, which is why Simulate turns gravity into that space.
  if (worldSpace) {
    const Transform& t = transform();
    p.position = t.TransformPoint(offset);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
  if (count > 0) _playing = true;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move the living ones.
  glm::vec3 g(0, -kGravity * gravityModifier, 0);
  if (!worldSpace) g = transform().InverseTransformDirection(g);
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   _particles.end());
  if (_emitting) {
    // The lower limit keeps the loop below finite: with a zero duration, end would never shrink.
    float d = std::max(0.001f, duration);
    float end = _time + dt;
    // Bursts and steady emission up to the end of this frame, wrapping when looping.
    while (_emitting) {
      // With duration 1, _time 0.9 and dt 0.3, the first pass runs from 0.9 to 1.0 and, when
      // looping, the second from 0 to 0.2.
      float stepEnd = std::min(end, d);
      while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= stepEnd) {
        if (bursts[_nextBurst].time >= 0) Emit(bursts[_nextBurst].count);
        ++_nextBurst;
      }
      // Carries fractions between frames: at rate 10 and dt 0.016 each frame adds 0.16, so the
      // seventh reaches 1.12, spawns one and keeps 0.12.
      _emitDebt += std::max(0.0f, rateOverTime) * (stepEnd - _time);
      int n = static_cast<int>(_emitDebt);
      _emitDebt -= static_cast<float>(n);
      for (int i = 0; i < n; ++i) SpawnOne();
      _time = stepEnd;
      if (end < d) break;
      if (!looping) {
        _emitting = false;
        break;
      }
      end -= d;
      _time = 0;
      _nextBurst = 0;
    }
  }
  if (!_emitting && _particles.empty()) _playing = false;
}

}  // namespace runtime
