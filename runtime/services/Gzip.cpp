/*
 * Compresses and decompresses whole buffers with zlib's streaming calls. Both directions feed the
 * input in slices that fit zlib's 32-bit counters and let an output vector grow as needed,
 * trimming it to the bytes written at the end. Compress writes one gzip member; Decompress reads
 * one or more and joins their output. Bad input to Decompress gives none and a reason, while a
 * zlib stream that cannot be set up throws bad_alloc in either direction.
 */
#include "runtime/services/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

namespace runtime {
namespace {

// zlib counts in 32-bit units; feed bigger buffers in slices.
constexpr std::size_t kMaxSlice = UINT_MAX / 2;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::uint8_t> Gzip::Compress(std::span<const std::uint8_t> data, int level) {
  z_stream stream{};
  // Out-of-range levels are pulled in, 12 to 9 and -5 to -1, because zlib would refuse them and
  // the refusal would surface as bad_alloc.
  level = std::clamp(level, -1, 9);
  if (deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  std::vector<std::uint8_t> out;
  // The estimate covers one slice, so input of a single slice should rarely need the doubling
  // below.
  out.resize(deflateBound(&stream, static_cast<uLong>(std::min(data.size(), kMaxSlice))) + 64);
  std::size_t consumed = 0;
  int rc = Z_OK;
  // The body runs once even for empty input, which still yields a complete gzip stream. An input
  // of 5000000000 bytes takes three rounds: 2147483647 twice, then 705032706 with Z_FINISH.
  do {
    const std::size_t slice = std::min(data.size() - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(data.data() + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    const bool last = consumed + slice == data.size();
    // A full output buffer means zlib may hold more, so the slice is repeated with new room. On
    // the last slice only Z_STREAM_END proves that the trailer has been written.
    do {
      if (stream.total_out >= out.size()) out.resize(out.size() * 2);
      const std::size_t room = std::min(out.size() - stream.total_out, kMaxSlice);
      stream.next_out = out.data() + stream.total_out;
      stream.avail_out = static_cast<uInt>(room);
      rc = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    } while (stream.avail_out == 0 || (last && rc != Z_STREAM_END));
    consumed += slice;
  } while (consumed < data.size());
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::vector<std::uint8_t> Gzip::Compress(std::string_view data, int level) {
  return Compress(AsBytes(data), level);
}

std::optional<std::vector<std::uint8_t>> Gzip::Decompress(std::span<const std::uint8_t> data,
                                                          std::string* error,
                                                          std::size_t maxOutput) {
  if (data.empty()) {
    SetError(error, "gzip: empty input");
    return std::nullopt;
  }
  z_stream stream{};
  // 16 + MAX_WBITS: gzip wrapper only, so raw deflate or zlib data is rejected too.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();

  std::vector<std::uint8_t> out;
  // The guess is four times the input but at least 4096, so 100 bytes start with 4096 and 10000
  // with 40000. The one byte beyond maxOutput makes an overrun visible: with a limit of 10, output
  // of exactly 10 passes and an 11th byte is caught.
  out.resize(std::min<std::size_t>(std::max<std::size_t>(data.size() * 4, 4096), maxOutput + 1));
  // Counted here because inflateReset sets zlib's own totals back to zero, while these run across
  // all members.
  std::size_t produced = 0;
  std::size_t consumed = 0;
  std::optional<std::vector<std::uint8_t>> result;
  for (;;) {
    if (stream.avail_in == 0 && consumed < data.size()) {
      const std::size_t slice = std::min(data.size() - consumed, kMaxSlice);
      stream.next_in = const_cast<Bytef*>(data.data() + consumed);
      stream.avail_in = static_cast<uInt>(slice);
      consumed += slice;
    }
    if (produced == out.size()) {
      if (produced > maxOutput) {
        SetError(error, "gzip: output larger than " + std::to_string(maxOutput) + " bytes");
        break;
      }
      // Doubles the room, 4096 to 8192 for example, but never past the one byte that reveals an
      // overrun.
      out.resize(std::min(out.size() * 2, maxOutput + 1));
    }
    const std::size_t room = std::min(out.size() - produced, kMaxSlice);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
    if (produced > maxOutput) {
      SetError(error, "gzip: output larger than " + std::to_string(maxOutput) + " bytes");
      break;
    }
    if (rc == Z_STREAM_END) {
      // Input may remain in the current slice or in slices not yet fed; both have to be used up
      // before the result counts as complete.
      const bool inputLeft = stream.avail_in > 0 || consumed < data.size();
      if (!inputLeft) {
        out.resize(produced);
        result = std::move(out);
        break;
      }
      // Another member follows (as `cat a.gz b.gz` makes); anything else is trailing garbage,
      // which inflate rejects as a bad header on the next round.
      if (inflateReset(&stream) != Z_OK) {
        SetError(error, "gzip: cannot restart for the next member");
        break;
      }
      // The reset keeps next_in and avail_in, so the next round reads on right behind the finished
      // member.
      continue;
    }
    if (rc == Z_OK) continue;
    // Truncated input shows up one round late: the call that takes the last bytes still answers
    // Z_OK, and the next, with room but no input, answers Z_BUF_ERROR.
    if (rc == Z_BUF_ERROR) {
      // No progress possible: either output room (handled above) or the input ran out early.
      if (stream.avail_out > 0 && stream.avail_in == 0 && consumed == data.size()) {
        SetError(error, "gzip: data is truncated");
        break;
      }
      continue;
    }
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR) {
      SetError(error, std::string("gzip: corrupt data") + (stream.msg ? std::string(" (") + stream.msg + ")" : ""));
    } else if (rc == Z_MEM_ERROR) {
      SetError(error, "gzip: out of memory");
    } else {
      SetError(error, "gzip: inflate failed (" + std::to_string(rc) + ")");
    }
    break;
  }
  // Every way out of the loop leads here, and result is still empty unless the last member ended
  // exactly with the input.
  inflateEnd(&stream);
  return result;
}

std::optional<std::vector<std::uint8_t>> Gzip::Decompress(std::string_view data,
                                                          std::string* error,
                                                          std::size_t maxOutput) {
  return Decompress(AsBytes(data), error, maxOutput);
}

}  // namespace runtime
