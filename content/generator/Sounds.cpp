/*
 * Mixes tones, noise and engine buzz into float sample buffers, then writes each buffer as a WAV
 * file through Output. The Add functions lengthen a buffer when a sound runs past its end and add
 * to the samples already there, so layers may overlap. Each recipe finishes with Normalize, so the
 * gains before it only set the balance between layers. MakeSounds runs the recipes one by one and
 * stops at the first failed write.
 */
#include "content/generator/Sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/generator/Output.h"
#include "content/generator/Wav.h"

namespace content {
namespace {
constexpr float kTau = 6.28318530718f;
using Buffer = std::vector<float>;

Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(seconds * kSampleRate), 0.0f); }

// Twelve semitones double the frequency: 0 is 440 Hz, 12 is 880 Hz and 3 is about 523 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// A soft bell-like tone: a sine with a quieter octave, quick attack, exponential decay.
void AddTone(Buffer& b, float start, float length, float freq, float gain, float decay = 6.0f,
             float octave = 0.3f) {
  size_t s0 = static_cast<size_t>(start * kSampleRate);
  size_t n = static_cast<size_t>(length * kSampleRate);
  if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // The ramps, 5 ms in and 20 ms out, bring the wave up from zero and back to it; a hard cut
    // would be heard as a click.
    float attack = std::min(1.0f, t / 0.005f);
    float release = std::min(1.0f, (length - t) / 0.02f);
    float env = attack * release * std::exp(-decay * t);
    float v = std::sin(kTau * freq * t) + octave * std::sin(kTau * 2 * freq * t);
    b[s0 + i] += gain * env * v;
  }
}

// Filtered noise with a decay: crashes and explosions.
void AddNoise(Buffer& b, float start, float length, float gain, float decay, float smooth,
              uint32_t seed) {
  size_t s0 = static_cast<size_t>(start * kSampleRate);
  size_t n = static_cast<size_t>(length * kSampleRate);
  if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
  float lp = 0;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned overflow wraps, and a fixed seed repeats the same noise on every run, so an
    // unchanged recipe gives unchanged samples.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits run from 0 to 16777215, which maps to -1 up to just under 1.
    float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    lp += (white - lp) * smooth;  // one-pole low-pass: smaller smooth, darker sound
    float t = static_cast<float>(i) / kSampleRate;
    float env = std::min(1.0f, t / 0.004f) * std::exp(-decay * t);
    b[s0 + i] += gain * env * lp;
  }
}

// An engine: a buzzy saw whose pitch follows `pitch(t)`, softened by a low-pass.
void AddEngine(Buffer& b, float start, float length, float gain,
               const std::function<float(float)>& pitch) {
  size_t s0 = static_cast<size_t>(start * kSampleRate);
  size_t n = static_cast<size_t>(length * kSampleRate);
  if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
  float phase = 0, lp = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // Summing small phase steps keeps the wave continuous while the pitch changes. Dropping whole
    // cycles keeps the phase within 0..1, as the saw below needs.
    phase += pitch(t) / kSampleRate;
    phase -= std::floor(phase);
    float saw = 2 * phase - 1;
    lp += (saw - lp) * 0.08f;
    float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (length - t) / 0.15f);
    b[s0 + i] += gain * env * lp;
  }
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::abs(s));
  // A silent or empty buffer has no peak and is left alone, which avoids a division by zero.
  if (m > 0)
    for (float& s : b) s *= peak / m;
}

Buffer Click() {
  Buffer b;
  AddTone(b, 0, 0.06f, 1320, 1.0f, 60, 0.2f);
  Normalize(b, 0.6f);
  return b;
}

Buffer CarGo() {
  Buffer b;
  // The pitch climbs from 90 Hz to 272 Hz over the 0.7 s.
  AddEngine(b, 0, 0.7f, 1.0f, [](float t) { return 90 + 260 * t; });
  AddNoise(b, 0, 0.5f, 0.3f, 5, 0.2f, 7);
  Normalize(b, 0.7f);
  return b;
}

Buffer CarMerge() {
  Buffer b;
  AddTone(b, 0.00f, 0.35f, Note(3), 0.8f);    // C5
  AddTone(b, 0.07f, 0.45f, Note(10), 0.8f);   // G5
  AddTone(b, 0.14f, 0.60f, Note(15), 0.7f);   // C6
  Normalize(b, 0.7f);
  return b;
}

Buffer Combo(int n) {
  // Higher and longer with each step of the combo.
  Buffer b;
  const int steps[] = {0, 4, 7, 12, 16, 19};
  // n = 1 plays two notes starting at Note(5), n = 4 plays five starting at Note(11). steps holds
  // six entries, so n must not exceed 5.
  for (int i = 0; i < n + 1; ++i) AddTone(b, 0.06f * i, 0.35f, Note(3 + 2 * n + steps[i]), 0.7f);
  Normalize(b, 0.7f);
  return b;
}

Buffer BigBomb() {
  Buffer b;
  AddNoise(b, 0, 1.2f, 1.0f, 3.5f, 0.05f, 11);
  AddTone(b, 0, 0.8f, 55, 0.8f, 4, 0.0f);
  Normalize(b, 0.85f);
  return b;
}

Buffer CarRush() {
  Buffer b;
  // Rises from 70 Hz to 450 Hz in 1.2 s, then holds that pitch to the end.
  AddEngine(b, 0, 1.6f, 1.0f, [](float t) { return 70 + 380 * std::min(1.0f, t / 1.2f); });
  AddNoise(b, 0, 1.6f, 0.35f, 1.2f, 0.15f, 5);
  Normalize(b, 0.75f);
  return b;
}

Buffer BuildDestroy() {
  Buffer b;
  AddNoise(b, 0, 1.5f, 1.0f, 2.5f, 0.12f, 3);
  AddNoise(b, 0.15f, 1.0f, 0.6f, 4.0f, 0.4f, 9);
  AddTone(b, 0, 1.0f, 48, 0.6f, 3, 0.0f);
  Normalize(b, 0.85f);
  return b;
}

Buffer LevelUp() {
  Buffer b;
  const int melody[] = {3, 7, 10, 15};  // C E G C
  for (int i = 0; i < 4; ++i) AddTone(b, 0.11f * i, 0.5f, Note(melody[i]), 0.7f, 4);
  // 0.44 s is the next 0.11 s step after the four melody notes, so the closing pair keeps their
  // rhythm.
  AddTone(b, 0.44f, 0.9f, Note(19), 0.5f, 3);  // E6 on top
  AddTone(b, 0.44f, 0.9f, Note(15), 0.5f, 3);
  Normalize(b, 0.75f);
  return b;
}

Buffer ChallengeFailed() {
  Buffer b;
  const int melody[] = {7, 6, 5, 2};  // sliding down, minor colour
  for (int i = 0; i < 4; ++i) AddTone(b, 0.2f * i, 0.5f, Note(melody[i] - 12), 0.7f, 3, 0.5f);
  Normalize(b, 0.7f);
  return b;
}

Buffer GetCoin() {
  Buffer b;
  AddTone(b, 0.00f, 0.12f, Note(26), 0.7f, 25);  // B6
  AddTone(b, 0.06f, 0.35f, Note(31), 0.7f, 10);  // E7
  Normalize(b, 0.55f);
  return b;
}

// A calm looping track: four bars of a I-vi-IV-V progression with a bass and an arpeggio.
Buffer Music() {
  const float beat = 0.375f;  // 160 beats per minute
  const int bars = 8;
  Buffer b = Silence(beat * 4 * bars);
  const int roots[] = {3, 0, -4, -2, 3, 0, -4, -2};  // C, A, F, G (relative to A4)
  const int chordMajor[] = {0, 4, 7, 12};
  const int chordMinor[] = {0, 3, 7, 12};
  for (int bar = 0; bar < bars; ++bar) {
    int root = roots[bar];
    bool minor = (bar % 4) == 1;
    float t0 = bar * 4 * beat;
    AddTone(b, t0, beat * 2, Note(root - 24), 0.5f, 2.0f, 0.1f);
    AddTone(b, t0 + beat * 2, beat * 2, Note(root - 24), 0.45f, 2.0f, 0.1f);
    for (int i = 0; i < 8; ++i) {
      int step = (minor ? chordMinor : chordMajor)[i % 4];
      // Notes start every half beat but last a whole beat, so they overlap. The last one of the
      // final bar rings 0.1875 s past the 12 s loop and makes the buffer grow.
      AddTone(b, t0 + i * beat / 2, beat, Note(root + step), 0.22f, 5.0f, 0.2f);
    }
  }
  // Fold the tail that rang past the end back to the start, so the loop has no seam.
  size_t loopLength = static_cast<size_t>(beat * 4 * bars * kSampleRate);
  for (size_t i = loopLength; i < b.size(); ++i) b[i - loopLength] += b[i];
  b.resize(loopLength);
  // Comes after the fold, because the added tail can raise the peak.
  Normalize(b, 0.5f);
  return b;
}
}  // namespace

bool MakeSounds(Output& out) {
  struct Item {
    const char* name;
    Buffer (*make)();
  };
  const Item items[] = {
      {"BGM", Music},           {"Click_Button", Click},         {"Car_Go", CarGo},
      {"Car_Merge", CarMerge},  {"BigBomb", BigBomb},            {"Car_Rush", CarRush},
      {"Build_Destroy", BuildDestroy}, {"LevelUp", LevelUp},     {"Challenge_Failed", ChallengeFailed},
      {"GetCoin", GetCoin},
  };
  for (const Item& it : items)
    if (!out.File("Audios/" + std::string(it.name) + ".wav", EncodeWav(it.make()))) return false;
  // Combo needs the step number as an argument, so it does not fit the table's function type.
  for (int n = 1; n <= 4; ++n)
    if (!out.File("Audios/combo_" + std::to_string(n) + ".wav", EncodeWav(Combo(n)))) return false;
  return true;
}

}  // namespace content
