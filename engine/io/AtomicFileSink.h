// A byte sink that streams a file encoder's pieces into an atomic file write: nothing of the
// target changes until commit(), and then it is replaced as a whole.
#pragma once

#include <filesystem>

#include "engine/io/ByteSink.h"
#include "platform/foundation/AtomicFile.h"

namespace lumatel {

class AtomicFileSink final : public ByteSink {
 public:
  // Throws FileWriteError when the folder takes no file.
  explicit AtomicFileSink(const std::filesystem::path& target) : file_(target) {}
  void write(std::span<const std::uint8_t> bytes) override { file_.write(bytes); }
  // Replaces the target with what was written. Throws FileWriteError. Without a commit the
  // target stays as it was.
  void commit() { file_.commit(); }

 private:
  AtomicFile file_;
};

}  // namespace lumatel
