/*
 * Moves images between files and 4-byte pixels through stb, whose code is compiled in here;
 * failures come back as false.
 */
#include "runtime/render/ImageIO.h"

// Static linkage: the content tools may carry their own copy of stb.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <fstream>
#include <iterator>

namespace runtime {

bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // An empty file still returns true, with out emptied; DecodeImage then turns it down.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool DecodeImage(const std::vector<uint8_t>& bytes, ImageRgba& out, std::string* why) {
  int w = 0, h = 0, n = 0;
  // stb takes the length as an int, so the size is bounded before the cast.
  if (bytes.empty() || bytes.size() > 0x7fffffff) {
    if (why) *why = "empty file";
    return false;
  }
  // The final 4 makes stb expand to four channels; n only receives the file's own count.
  unsigned char* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    if (why) *why = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
    return false;
  }
  out.width = w;
  out.height = h;
  // The cast widens the product beyond int: 2 by 3 pixels copy 24 bytes.
  out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  // The stride of width * 4 means rows must be packed without padding.
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace runtime
