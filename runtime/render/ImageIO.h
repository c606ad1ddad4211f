#pragma once
// PNG reading and writing (stb), kept out of every other header.
#include <cstdint>
#include <string>
#include <vector>

namespace runtime {

struct ImageRgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

// Decodes PNG (or any format stb reads) bytes; false with a reason when they are not an image.
bool DecodeImage(const std::vector<uint8_t>& bytes, ImageRgba& out, std::string* why = nullptr);
// Reads a whole file; none when it cannot be read.
bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& out);

// Writes RGBA rows (top to bottom) as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace runtime
