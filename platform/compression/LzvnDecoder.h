// Decoding the LZVN payload of a bvxn block.
#pragma once

#include <cstdint>
#include <span>

#include "platform/compression/DecodeOutput.h"

namespace lumatel::lzfse {

// Appends exactly rawBytes to out from the opcodes of payload, which end with the
// end-of-stream opcode. False on an undefined opcode, a truncated opcode or literal run, a
// distance before the start of the output, or any other size; out.size is then meaningless.
bool decodeLzvnBlock(std::span<const std::uint8_t> payload, std::uint32_t rawBytes,
                     DecodeOutput& out);

}  // namespace lumatel::lzfse
