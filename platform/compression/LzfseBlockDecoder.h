// Decoding the payload of an LZFSE (bvx1 or bvx2) block.
#pragma once

#include <cstdint>
#include <span>

#include "platform/compression/DecodeOutput.h"
#include "platform/compression/LzfseBlockHeader.h"

namespace lumatel::lzfse {

// Appends the block's header.rawBytes to out (the caller has checked they fit the capacity)
// from payload, its literal stream followed by its L/M/D stream. Matches may reach back into
// earlier blocks, but the distance a D of 0 repeats is the block's own: its first triple has
// none. False when the payload does not decode to exactly the header's counts, or a distance
// (even that of an empty match) reaches before the first byte of the output.
bool decodeLzfseBlock(const LzfseBlockHeader& header, std::span<const std::uint8_t> payload,
                      DecodeOutput& out);

}  // namespace lumatel::lzfse
