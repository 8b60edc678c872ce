// Every file the program writes goes through here: the bytes go to a temporary in the target's
// folder, which is flushed to the disk and then renamed over the target, and the folder itself
// is flushed. So a crash or a power cut at any moment leaves either the old file or the new one,
// never a mix, and a failed write leaves the old file untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

// A file that could not be written; the text says which file and why.
class FileWriteError : public LumatelError {
 public:
  FileWriteError(const std::filesystem::path& target, const std::string& reason);
};

// One atomic write: open, any number of pieces in order, commit. Destroyed without a commit,
// the temporary goes and the target stays as it was. Not copyable; one thread at a time.
class AtomicFile {
 public:
  // Starts the temporary beside the target. Throws FileWriteError when the folder takes no file.
  explicit AtomicFile(const std::filesystem::path& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& target() const { return target_; }

  // The next bytes of the file. Throws FileWriteError (a full disk, an I/O error).
  void write(std::span<const std::uint8_t> bytes);
  // Flushes the temporary, renames it over the target and flushes the folder. Throws
  // FileWriteError; the target then is the old file. Writing after a commit is an error.
  void commit();

 private:
  struct Impl;
  std::filesystem::path target_;
  std::unique_ptr<Impl> impl_;
};

// Writes the file atomically from what `produce` hands to its writer, piece by piece: a file
// encoder's byte sink forwards each piece, so the whole file is never joined in memory. What
// `produce` throws leaves the target as it was and is thrown on; so is FileWriteError.
using PieceWriter = std::function<void(std::span<const std::uint8_t>)>;
void writeAtomically(const std::filesystem::path& target,
                     const std::function<void(const PieceWriter&)>& produce);
// The same for bytes already in memory (a small record).
void writeAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace lumatel
