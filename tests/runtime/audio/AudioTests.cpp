/*
 * Tests clip loading, playback state and the choice of audio back end with small WAV files made in
 * memory. The fixture writes them under an "Audios" folder in a temporary resource root, from
 * which clips are loaded by path. Tests on the null back end move time by advancing the scene,
 * while the mixer test waits in real time and then reads the sound data SDL wrote to a file.
 * Resource roots and the clip cache are shared by the process, so the fixture clears them before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Core.h"

namespace {
namespace fs = std::filesystem;

// A mono 16-bit WAV of a square wave lasting `seconds`.
std::vector<uint8_t> Wav(float seconds, int rate = 8000) {
  // The part of a sample left over is cut off. 0.75 s at 8000 Hz gives 6000 samples, or 12000
  // bytes of sound after a 44-byte header.
  auto samples = static_cast<uint32_t>(seconds * static_cast<float>(rate));
  std::vector<uint8_t> b;
  // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 leading bytes: 36 bytes of remaining header plus the data,
  // 12036 for 6000 samples.
  u32(36 + samples * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  // Bytes per second: one channel of two bytes per sample, in step with the block size of 2 and
  // the 16 bits that follow.
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(samples * 2);
  // The sign flips every 20 samples, so a full wave takes 40, which is 200 Hz at 8000 Hz. No
  // sample is zero, so the mixer test can tell sound from silence.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 20) % 2 ? 12000 : -12000));
  return b;
}

struct AudioFixture : ::testing::Test {
  AudioFixture() {
    // The process id keeps test processes that run side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("quaro-audio-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Audios");
    runtime::Resources::ClearRoots();
    runtime::Resources::AddRoot(dir.string());
    runtime::AudioClip::ClearCache();
  }
  ~AudioFixture() override {
    runtime::Resources::ClearRoots();
    runtime::AudioClip::ClearCache();
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps the bytes as they are, and the temporary stream closes before Refresh
    // runs.
    std::ofstream(dir / "Audios" / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    runtime::Resources::Refresh();
  }
  fs::path dir;
};

TEST_F(AudioFixture, ClipLengthComesFromTheWavHeader) {
  Write("Car_Go", Wav(0.75f));
  // The path is in lower case while the file is Audios/Car_Go.wav, so this also checks that lookup
  // ignores case.
  auto clip = runtime::AudioClip::Load("audios/car_go");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.75f, 1e-4f);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->channels(), 1);
}

TEST_F(AudioFixture, BrokenOrMissingClipsLogOnceAndPlayNothing) {
  // Only the 12-byte RIFF header, with no format or data chunk after it.
  Write("Broken", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  runtime::Scene scene;
  auto& sys = scene.AddSystem<runtime::AudioSystem>();
  EXPECT_STREQ(sys.BackendName(), "null");
  for (const char* path : {"Audios/Broken", "Audios/Missing"}) {
    // A new capture for each path, so the count covers these two loads alone: the second failure
    // must add no line.
    runtime::Log::Capture log;
    EXPECT_FALSE(runtime::AudioClip::Load(path));
    EXPECT_FALSE(runtime::AudioClip::Load(path));
    EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u) << path;
    auto& src = runtime::GameObject::Create("s")->AddComponent<runtime::AudioSource>();
    src.SetClip(runtime::AudioClip::Find(path));
    src.Play();
    EXPECT_FALSE(src.isPlaying()) << path;
  }
}

// The clip lasts 0.5 s. After 0.4 s it still plays, the paused second adds nothing, 0.08 s more
// makes 0.48 s and it still plays, and the last 0.04 s makes 0.52 s and ends it.
TEST_F(AudioFixture, NullBackEndPlaysForTheClipLengthOnTheFrameClock) {
  Write("Car_Merge", Wav(0.5f));
  runtime::Scene scene;
  scene.AddSystem<runtime::AudioSystem>();
  auto& src = runtime::GameObject::Create("audio-Car_Merge")->AddComponent<runtime::AudioSource>();
  src.SetClip(runtime::AudioClip::Load("Audios/Car_Merge"));
  src.Play();
  EXPECT_TRUE(src.isPlaying());
  scene.Advance(0.4f, 50);
  EXPECT_TRUE(src.isPlaying());
  // Paused time does not count, and a paused source is not playing.
  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_TRUE(src.isPaused());
  scene.Advance(1.0f, 50);
  src.UnPause();
  EXPECT_TRUE(src.isPlaying());
  scene.Advance(0.08f, 50);
  EXPECT_TRUE(src.isPlaying());
  scene.Advance(0.04f, 50);
  EXPECT_FALSE(src.isPlaying());
  // A looping source keeps playing; Stop ends it.
  src.loop = true;
  src.Play();
  // Four times the clip's length, so a source that did not loop would have ended.
  scene.Advance(2.0f, 50);
  EXPECT_TRUE(src.isPlaying());
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioFixture, ContentSourcePlaysOnAwakeAndStopsWhenDestroyed) {
  Write("BGM", Wav(0.2f));
  // Registers the component type that the template below names as "AudioSource".
  runtime::RegisterAudioComponents();
  runtime::Scene scene;
  scene.AddSystem<runtime::AudioSystem>();
  auto tmpl = runtime::ParseTemplate(
      R"({"name": "bgm-ui_01", "components": [{"type": "AudioSource", "clip": "Audios/BGM", "loop": true}]})", "bgm");
  runtime::GameObject* go = runtime::Instantiate(*tmpl);
  ASSERT_NE(go, nullptr);
  auto* src = go->GetComponent<runtime::AudioSource>();
  // Nothing called Play: instantiating the template started the source, and deactivating its
  // object must stop it.
  EXPECT_TRUE(src->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
}

// The real mixer, writing its output to a file instead of a device.
TEST_F(AudioFixture, MixerPlaysTheClipIntoTheDeviceAndFinishesAfterItsLength) {
  fs::path out = dir / "mix.raw";
  // SDL's disk driver writes the output to the named file. Both variables must be set before the
  // back end opens its device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
  Write("Click_Button", Wav(0.15f));
  {
    // The inner scope destroys the scene and its audio system, and with them the device, before
    // the file is read.
    runtime::Scene scene;
    auto backend = runtime::MakeSdlAudioBackend();
    ASSERT_TRUE(backend) << "the disk audio driver should always open";
    auto& sys = scene.AddSystem<runtime::AudioSystem>(std::move(backend));
    EXPECT_STREQ(sys.BackendName(), "sdl_mixer");
    auto& src = runtime::GameObject::Create("click")->AddComponent<runtime::AudioSource>();
    src.SetClip(runtime::AudioClip::Load("Audios/Click_Button"));
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    auto start = std::chrono::steady_clock::now();
    // The mixer plays on its own time, so the test waits without advancing the scene. The
    // five-second limit keeps a source that never ends from hanging the run.
    while (src.isPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(src.isPlaying());
    // Set below the clip's 150 ms to leave room for buffering, yet high enough to catch a source
    // that ends at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<char> mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(mix.empty());
  EXPECT_TRUE(std::any_of(mix.begin(), mix.end(), [](char c) { return c != 0; })) << "the mix is silent";
}

TEST_F(AudioFixture, NoSoundDeviceMeansOneLineAndASilentGame) {
  // A driver name SDL does not know makes opening the device fail, which forces the fallback.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  runtime::Log::Capture log;
  auto backend = runtime::AudioSystem::OpenDeviceOrSilent();
  // Unset before the checks, so a fatal failure below cannot leave the variable to later tests.
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_STREQ(backend->Name(), "null");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("runs silent"));
  EXPECT_EQ(log.Lines()[0].level, runtime::LogLevel::Info) << "no sound is no fault";
}
}  // namespace
