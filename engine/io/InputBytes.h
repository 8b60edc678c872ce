// The bytes a file reader works through: a file mapped read-only, or bytes in memory. A reader
// hands back each range it has decoded, so that a mapped file is never resident as a whole beside
// what is made of it: only the pages being decoded are.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/io/OpenFile.h"

namespace lumatel {

class InputBytes {
 public:
  // The whole file, mapped; an empty file has no bytes. Throws FileReadError when it cannot be
  // mapped.
  static std::shared_ptr<const InputBytes> mapped(std::shared_ptr<const OpenFile> file);
  // Bytes held in memory.
  static std::shared_ptr<const InputBytes> held(std::vector<std::uint8_t> bytes);
  // Bytes the caller keeps alive for as long as this object lives.
  static std::shared_ptr<const InputBytes> borrowed(std::span<const std::uint8_t> bytes);

  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }
  // Drops the mapped pages the range touches from memory; reading them again reads the file
  // again, so a neighbour still decoding loses nothing. Nothing happens for bytes in memory, or
  // outside the bytes.
  void release(std::int64_t offset, std::int64_t length) const;
  // The file the bytes are mapped from; null for bytes in memory.
  const std::shared_ptr<const OpenFile>& file() const { return file_; }

 private:
  InputBytes() = default;

  std::shared_ptr<const OpenFile> file_;
  std::vector<std::uint8_t> held_;
  void* mapping_ = nullptr;
  std::span<const std::uint8_t> bytes_;
};

}  // namespace lumatel
