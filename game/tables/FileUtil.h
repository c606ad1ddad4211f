#pragma once
// File helpers of the table bundle: the loader's decompression and decoding, and the tool side
// that packs a folder of table files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/tables/SerializableData.h"

class FileUtil {
public:
  // Decompress, then decode the container. None, with the reason in *error, when the bytes are
  // not a gzip stream or the container cannot be decoded.
  static std::optional<SerializableData> DeserializeTables(std::span<const uint8_t> serializeData,
                                                           std::string* error = nullptr);
  static std::optional<std::vector<uint8_t>> Decompress(std::span<const uint8_t> data,
                                                        std::string* error = nullptr);
  static std::vector<uint8_t> Compress(std::span<const uint8_t> data);
  // The container without compression, and back.
  static std::vector<uint8_t> SerializeTables(const SerializableData& serializableData);
  static std::optional<SerializableData> DecodeTables(std::span<const uint8_t> bytes,
                                                      std::string* error = nullptr);

  // Every file under `path` and its subfolders except "*.meta" files, sorted by path so a bundle
  // comes out the same on every machine. None (after the error line "<path> not exist !!!") when
  // the folder does not exist.
  static std::optional<std::vector<std::filesystem::path>> GetAllFiles(const std::string& path);

  // Replace the file, creating its folder first. False (logged) on failure.
  static bool WriteAllText(const std::string& path, std::string_view text);
  static bool WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes);
  // The whole file; none (logged) when it cannot be read.
  static std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path);
};
