// A file opened for reading for as long as anything reads from it: the readers map it, and the
// tiles read from a native file keep their stored bytes as places in it. It is read with pread,
// so a file that shrinks or changes later gives a failed read, never a fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

// A file that cannot be opened for reading, with the system's reason.
class FileReadError : public LumatelError {
 public:
  explicit FileReadError(const std::string& reason)
      : LumatelError("The file could not be read (" + reason + ")."), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class OpenFile {
 public:
  // Throws FileReadError for a file that cannot be opened, a folder and anything else that is
  // not a regular file.
  static std::shared_ptr<const OpenFile> open(const std::filesystem::path& path);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The size when it was opened.
  std::int64_t size() const { return size_; }
  int descriptor() const { return fd_; }
  // Fills `out` from the offset on; false when the file no longer holds that many bytes there or
  // cannot be read.
  bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const;

 private:
  OpenFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::int64_t size_;
};

}  // namespace lumatel
