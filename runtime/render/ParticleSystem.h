#pragma once
// ParticleSystem: camera-facing billboards for smoke, nitrogen flames, crash and merge sparks.
// Emits over `duration` seconds (again and again when looping) at `rateOverTime` per second plus
// bursts at set times; each particle lives, moves, falls with gravity, shrinks or grows and fades
// from startColor to endColor. Simulated in game time whether or not anything draws it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"

namespace runtime {

class Texture;

struct ParticleBurst {
  float time = 0;
  int32_t count = 10;
  void Reflect(Fields& f);
};

enum class ParticleShape { Cone = 0, Sphere = 1, Point = 2 };

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  float rotation = 0;
};

class ParticleSystem final : public Component {
public:
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = true;
  glm::vec2 startLifetime{1.0f, 1.0f};  // min, max seconds
  glm::vec2 startSpeed{2.0f, 4.0f};     // min, max units per second
  glm::vec2 startSize{0.3f, 0.5f};      // min, max world units
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float endSizeFactor = 1.0f;           // size at the end of life, as a part of the start size
  float gravityModifier = 0.0f;         // 1: falls like a body
  float rateOverTime = 10.0f;           // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;             // cone half angle, degrees, around the node's forward
  float shapeRadius = 0.1f;
  int32_t maxParticles = 500;
  bool worldSpace = true;               // particles stay where emitted as the node moves on
  bool additive = false;                // glowing sparks
  std::string texture;                  // resource path; "" for a soft round dot

  // Starts (or restarts) emitting; children's systems too.
  void Play(bool withChildren = true);
  // Stops emitting; living particles die out (or vanish with clear).
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles at once.
  void Emit(int count);

  bool isPlaying() const { return _playing; }
  bool isEmitting() const { return _playing && _emitting; }
  bool isStopped() const { return !_playing && _particles.empty(); }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  float time() const { return _time; }
  const std::vector<Particle>& particles() const { return _particles; }
  const std::shared_ptr<Texture>& textureObject();

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  void Simulate(float dt);
  void SpawnOne();
  float Random01();

  std::vector<Particle> _particles;
  bool _playing = false;
  bool _emitting = false;
  float _time = 0;
  float _emitDebt = 0;
  size_t _nextBurst = 0;
  uint64_t _rng = 0;
  std::shared_ptr<Texture> _texture;
  std::string _textureLoaded;
};

}  // namespace runtime
