// Where a file encoder sends its bytes: the pieces of a file, in order, so that a writer can
// stream them into a file without the whole file ever being joined in memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumatel {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // The next bytes of the file. A sink that cannot take them throws; the encoder then stops.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// A sink that appends everything to one byte vector.
class VectorSink final : public ByteSink {
 public:
  explicit VectorSink(std::vector<std::uint8_t>& out) : out_(out) {}
  void write(std::span<const std::uint8_t> bytes) override {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace lumatel
