// PackBits run-length coding of PSD channel data: the row encoder, the channel encoder with
// its per-row byte counts, and the decoder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/PlaneBudget.h"

namespace lumatel::PSDFile {

// Appends the PackBits packets of n bytes from `source` to `out`; n <= 0 appends nothing.
// Runs of 2 to 128 equal bytes become run packets; a literal ends only where a run of three
// starts, or after 128 bytes.
void packBits(const std::uint8_t* source, std::int64_t n, std::vector<std::uint8_t>& out);

struct PackedChannel {
  std::vector<std::uint16_t> counts;  // packed bytes of each row
  std::vector<std::uint8_t> data;     // the packed rows in order

  friend bool operator==(const PackedChannel&, const PackedChannel&) = default;
};

// Each row of a w x h plane packed separately. The plane must hold w x h bytes, and a row
// must pack into 65,535 bytes, which any w up to 65,000 does (std::length_error otherwise).
PackedChannel rle(std::span<const std::uint8_t> plane, std::int64_t w, std::int64_t h);

// Exactly `expected` bytes decoded from `input`: short input is padded with zeros, a last
// packet that overshoots is cut, and input left over is ignored. A packet that runs past the
// end of the input throws BEReader::Short; `expected` is spent from `budget` before anything
// is reserved (PlaneBudgetError when it does not fit; a negative length is BEReader::Short).
std::vector<std::uint8_t> unpackBits(std::span<const std::uint8_t> input, std::int64_t expected,
                                     PlaneBudget& budget);

// The bytes [skip, skip + take) of what `input` decodes to, written to `out` (take bytes): the
// same bytes unpackBits gives there, zeros where the input ends first. Packets after the window
// are not looked at; a packet the window needs that runs past the end of the input throws
// BEReader::Short. Readers use it to decode only the columns of a row that lie on the canvas.
void unpackBitsWindow(std::span<const std::uint8_t> input, std::int64_t skip, std::int64_t take,
                      std::uint8_t* out);

}  // namespace lumatel::PSDFile
