// Decoding the payload of an LZFSE (bvx1 or bvx2) block.
#pragma once

#include <cstdint>
#include <span>

#include "platform/compression/DecodeOutput.h"
#include "platform/compression/LzfseBlockHeader.h"

namespace lumatel::lzfse {

// Appends the block's header.rawBytes to out (the caller has checked they fit the capacity)
// from payload, its literal stream followed by its L/M/D stream. previousDistance carries the
// last match distance from block to block. False when the payload does not decode to exactly
// the header's counts.
bool decodeLzfseBlock(const LzfseBlockHeader& header, std::span<const std::uint8_t> payload,
                      DecodeOutput& out, std::uint32_t& previousDistance);

}  // namespace lumatel::lzfse
