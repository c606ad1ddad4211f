/*
 * Checks gzip packing and unpacking from three sides: packed data must come back unchanged, the
 * gzip command line tool and this code must read each other's output, and damaged or oversized
 * input must be refused with an error text. Inputs are built in place or drawn from a seeded
 * generator. The two tests that use the tool pass data through a file in a temporary directory and
 * read the result from a shell pipe.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/services/Gzip.h"
#include "runtime/services/Random.h"

using runtime::Gzip;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes RandomBytes(std::size_t n, std::uint64_t seed) {
  runtime::Random random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random.NextU64());
  return out;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns standard output only. A pipe that cannot be opened gives an empty string, so callers
// notice a failed command by checking the output itself.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The stream closes as the function returns, so the file is complete before a caller starts the
// gzip tool on it.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(Gzip, RoundTrip_GivesBackTheSameBytes) {
  const Bytes cases[] = {
      {},
      {0x42},
      ToBytes(R"({"list":[{"Index":1,"Text":"Hello"}]})"),
      RandomBytes(1 << 20, 1),  // does not compress
      Bytes(10 << 20, 0),       // compresses a lot
  };
  for (const auto& data : cases) {
    SCOPED_TRACE(data.size());
    const Bytes packed = Gzip::Compress(data);
    // A gzip member has a header of at least 10 bytes and a trailer of 8, so even the empty case
    // packs to 18 bytes or more.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    std::string error;
    const auto back = Gzip::Decompress(packed, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, data);
  }
}

TEST(Gzip, EveryLevel_RoundTrips) {
  const Bytes data = ToBytes(std::string(50000, 'a') + "tail");
  // To zlib, -1 means its default level, 0 stores without compressing and 9 compresses hardest.
  for (int level = -1; level <= 9; ++level) {
    const auto back = Gzip::Decompress(Gzip::Compress(data, level));
    ASSERT_TRUE(back) << level;
    EXPECT_EQ(*back, data);
  }
}

TEST(Gzip, Output_IsReadByTheGzipTool) {
  servicestest::TempDir dir;
  const std::string path = (dir.Path() / "tables.gz").string();
  const std::string text = "level,exp\n" + std::string(10000, 'x');
  WriteBytes(path, Gzip::Compress(text));
  EXPECT_EQ(RunShell("gzip -dc '" + path + "'"), text);
}

TEST(Gzip, ToolOutput_IsRead) {
  servicestest::TempDir dir;
  const std::string path = (dir.Path() / "plain.txt").string();
  const Bytes data = RandomBytes(100000, 2);
  WriteBytes(path, data);
  // Given a named file, gzip puts that name in the header, so the reader must also get past an
  // optional header field.
  const std::string packed = RunShell("gzip -9 -c '" + path + "'");
  const auto back = Gzip::Decompress(std::string_view(packed));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
}

TEST(Gzip, MembersBackToBack_ReadAsOneStream) {
  Bytes joined = Gzip::Compress(std::string_view("first,"));
  const Bytes second = Gzip::Compress(std::string_view("second"));
  // The gzip format allows members to follow one another, and a reader must go on after the first
  // trailer.
  joined.insert(joined.end(), second.begin(), second.end());
  const auto back = Gzip::Decompress(joined);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "first,second");
}

TEST(Gzip, BadData_IsAnError) {
  // Random bytes hardly compress, so the middle of the packed form lies in the data, well away
  // from header and trailer.
  const Bytes good = Gzip::Compress(RandomBytes(5000, 3));
  auto flipped = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  auto cut = [&](std::size_t keep) { return Bytes(good.begin(), good.begin() + static_cast<long>(keep)); };
  Bytes zlibStream(compressBound(100));
  // On entry this is the room in the buffer; compress overwrites it with the size written, and the
  // buffer is then cut to that.
  uLongf zlibSize = zlibStream.size();
  const Bytes hundred(100, 'z');
  compress(zlibStream.data(), &zlibSize, hundred.data(), hundred.size());
  zlibStream.resize(zlibSize);
  Bytes trailing = good;
  trailing.push_back('!');

  // The trailer holds four bytes of CRC-32 and then four of length, so size - 6 falls in the check
  // sum and size - 2 in the length.
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"text", ToBytes("hello, not gzip")},
      {"zlib stream", zlibStream},
      {"header only", cut(10)},
      {"cut in the middle", cut(good.size() / 2)},
      {"trailer missing", cut(good.size() - 8)},
      {"one byte short", cut(good.size() - 1)},
      {"data byte flipped", flipped(good.size() / 2)},
      {"check sum flipped", flipped(good.size() - 6)},
      {"length flipped", flipped(good.size() - 2)},
      {"trailing garbage", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Gzip::Decompress(c.data, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Gzip, OutputCap_StopsABombAndAllowsExactlyTheCap) {
  const Bytes bomb = Gzip::Compress(Bytes(8 << 20, 0));
  ASSERT_LT(bomb.size(), 20000u);
  std::string error;
  EXPECT_FALSE(Gzip::Decompress(bomb, &error, 1 << 20));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;

  // The cap is inclusive: 8388608 bytes pass under a cap of 8388608 and are refused under 8388607.
  const auto exact = Gzip::Decompress(bomb, &error, 8 << 20);
  ASSERT_TRUE(exact) << error;
  EXPECT_EQ(exact->size(), 8u << 20);
  EXPECT_FALSE(Gzip::Decompress(bomb, &error, (8 << 20) - 1));
}

}  // namespace
