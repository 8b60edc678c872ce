// Our LZFSE codec, the compression of the document files' tiles: encoding and decoding whole
// buffers into caller memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumatel {

// Compresses source into destination as an LZFSE stream (LZFSE blocks, or raw blocks where
// compression saves nothing, then the end marker). Returns the stream's length, or 0 when it
// does not fit the destination. Scratch memory is kept per thread, so threads may encode at
// the same time.
std::size_t lzfseEncode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

// Decompresses an LZFSE stream (raw, LZVN and LZFSE v1/v2 blocks up to the end marker) into
// destination. Returns the decoded length, or 0 when the stream is malformed or truncated or
// decodes to more than the destination holds. Never reads outside source nor writes outside
// destination; after a failure the destination's content is unspecified.
std::size_t lzfseDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace lumatel
