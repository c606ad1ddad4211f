/*
 * Packs table files into one byte container and back, with gzip as an outer layer, and provides
 * the file access the packing needs. Loading runs gunzip first, then the container decoder, and
 * the first problem met ends the load with a reason. The decoder reads through a small cursor that
 * checks the remaining length before it touches a byte. The file helpers log their own failures,
 * while the decoding functions hand the reason back through an optional string.
 */
#include "game/tables/FileUtil.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "game/tables/PathUtil.h"
#include "runtime/core/Log.h"
#include "runtime/services/Gzip.h"

namespace fs = std::filesystem;

// The container: the 4 bytes "QTB1", the entry count, then for each entry the key's length, the
// key (UTF-8), the value's length and the value; every length and count is a 32-bit little-endian
// unsigned integer. Nothing may follow the last entry.
namespace {

constexpr char kMagic[4] = {'Q', 'T', 'B', '1'};

// Shifting the value, rather than copying its memory, gives the same bytes on any processor: 300
// (0x12C) is written as 2C 01 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A cursor over borrowed bytes, which must outlive it and the spans it hands out. The position
// never passes the end, and a read that does not fit returns false without moving it.
class Reader {
public:
  explicit Reader(std::span<const uint8_t> bytes) : _bytes(bytes) {}
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    // The byte is widened to unsigned first; otherwise it would be promoted to a signed int, and a
    // top byte of 0x80 or more would be shifted into the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_bytes[_at + i]) << (8 * i);
    _at += 4;
    return true;
  }
  bool Take(std::size_t n, std::span<const uint8_t>& out) {
    // The request is compared with what is left instead of adding it to the position, so a huge
    // length from the data cannot wrap around and pass the check.
    if (Left() < n) return false;
    out = _bytes.subspan(_at, n);
    _at += n;
    return true;
  }
  std::size_t Left() const { return _bytes.size() - _at; }
  std::size_t At() const { return _at; }

private:
  std::span<const uint8_t> _bytes;
  std::size_t _at = 0;
};

}  // namespace

// An entry costs 8 bytes beyond its key and value. One entry with key "a" and a 2-byte value gives
// 4 + 4 + 4 + 1 + 4 + 2 = 19 bytes.
std::vector<uint8_t> FileUtil::SerializeTables(const SerializableData& serializableData) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutU32(out, static_cast<uint32_t>(serializableData.datas.size()));
  for (const auto& entry : serializableData.datas) {
    PutU32(out, static_cast<uint32_t>(entry.key.size()));
    out.insert(out.end(), entry.key.begin(), entry.key.end());
    PutU32(out, static_cast<uint32_t>(entry.value.size()));
    out.insert(out.end(), entry.value.begin(), entry.value.end());
  }
  return out;
}

// Keys and values are copied out of the input, so the result does not depend on `bytes`
// afterwards. A repeated key replaces the earlier value through Set, so the result can hold fewer
// entries than the count says.
std::optional<SerializableData> FileUtil::DecodeTables(std::span<const uint8_t> bytes, std::string* error) {
  const auto fail = [&](const std::string& why) -> std::optional<SerializableData> {
    if (error) *error = why;
    return std::nullopt;
  };
  Reader in(bytes);
  std::span<const uint8_t> magic;
  if (!in.Take(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0)
    return fail("the container does not start with QTB1");
  uint32_t count = 0;
  if (!in.U32(count)) return fail("the container ends before its entry count");
  SerializableData data;
  // The count is not used to reserve memory: an exaggerated one simply runs out of bytes at the
  // first absent entry and fails there.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t keyLength = 0;
    uint32_t valueLength = 0;
    std::span<const uint8_t> key;
    std::span<const uint8_t> value;
    // The order follows the layout, and || stops at the first failure, so a length is used only
    // after it was really read.
    if (!in.U32(keyLength) || !in.Take(keyLength, key) || !in.U32(valueLength) || !in.Take(valueLength, value))
      return fail("the container ends inside entry " + std::to_string(i) + " of " + std::to_string(count));
    data.Set(std::string(key.begin(), key.end()), std::vector<uint8_t>(value.begin(), value.end()));
  }
  if (in.Left() != 0)
    return fail(std::to_string(in.Left()) + " stray bytes follow the container's last entry");
  return data;
}

std::optional<std::vector<uint8_t>> FileUtil::Decompress(std::span<const uint8_t> data, std::string* error) {
  return runtime::Gzip::Decompress(data, error);
}

std::vector<uint8_t> FileUtil::Compress(std::span<const uint8_t> data) { return runtime::Gzip::Compress(data, 9); }

std::optional<SerializableData> FileUtil::DeserializeTables(std::span<const uint8_t> serializeData,
                                                            std::string* error) {
  // The reason is caught locally so that it can be put inside a longer message; the caller's
  // pointer may be null.
  std::string why;
  auto plain = Decompress(serializeData, &why);
  if (!plain) {
    if (error) *error = "not a gzip stream (" + why + ")";
    return std::nullopt;
  }
  return DecodeTables(*plain, error);
}

std::optional<std::vector<fs::path>> FileUtil::GetAllFiles(const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    runtime::Log::Error(path + " not exist !!!");
    return std::nullopt;
  }
  std::vector<fs::path> files;
  // The error-code forms keep a folder that cannot be read from throwing. The walk then ends, the
  // error is logged below, and the files found so far are still returned.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // The size test comes first because a name shorter than 5 characters would make the start
    // position wrap around and compare would throw.
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".meta") == 0) continue;
    files.push_back(it->path());
  }
  if (ec) runtime::Log::Error("FileUtil: listing " + path + " stopped early: " + ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

bool FileUtil::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
  const fs::path file(path);
  // A bare file name has no parent path and goes to the current folder, so there is nothing to
  // create.
  if (file.has_parent_path() && !PathUtil::DirectoryCreate(file.parent_path(), true)) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing here flushes the buffered bytes while the stream can still report a failure, such as a
  // full disk; the destructor would hide it.
  if (out) out.close();
  if (!out) {
    runtime::Log::Error("FileUtil: cannot write " + path);
    return false;
  }
  return true;
}

// The bytes go out in binary mode, so line ends are written exactly as they stand in the text.
bool FileUtil::WriteAllText(const std::string& path, std::string_view text) {
  return WriteAllBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> FileUtil::ReadAllBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    runtime::Log::Error("FileUtil: cannot read " + path);
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. An empty file gives an empty vector, not none.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    runtime::Log::Error("FileUtil: cannot read " + path);
    return std::nullopt;
  }
  return bytes;
}
