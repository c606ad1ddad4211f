#pragma once
// AudioClip: a sound from a WAV file ("Audios/Car_Merge"), with its length. The bytes stay with
// the clip so a real back end can decode them; the null back end only needs the length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class AudioClip {
public:
  // The clip at a resource path, loaded once. Find is silent when missing or broken; Load writes
  // one error line per bad path.
  static std::shared_ptr<AudioClip> Find(std::string_view path);
  static std::shared_ptr<AudioClip> Load(std::string_view path);
  static void ClearCache();
  // A clip from WAV bytes; none (with the reason) when they are not a WAV file we can play.
  static std::shared_ptr<AudioClip> FromWav(std::vector<uint8_t> bytes, std::string name, std::string* why = nullptr);

  const std::string& name() const { return _name; }
  float length() const { return _length; }
  int frequency() const { return _frequency; }
  int channels() const { return _channels; }
  const std::vector<uint8_t>& bytes() const { return _bytes; }

  // A back end's decoded copy (owned through the deleter).
  std::shared_ptr<void> backendData;

private:
  std::string _name;
  std::vector<uint8_t> _bytes;
  float _length = 0;
  int _frequency = 0;
  int _channels = 0;
};

}  // namespace runtime
