// Our LZFSE codec, the compression of the document files' tiles: encoding and decoding whole
// buffers into caller memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumatel {

// Compresses source into destination as an LZFSE stream (LZFSE blocks, or raw blocks where
// compression saves nothing, then the end marker). Returns the stream's length, or 0 when it
// does not fit the destination. Each thread keeps its own scratch memory (about 1.5 MB for a
// tile or more, made on its first call), so threads may encode at the same time.
std::size_t lzfseEncode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

// Decompresses an LZFSE stream (raw, LZVN and LZFSE v1/v2 blocks up to the end marker) into
// destination. Returns the decoded length, or 0 when the stream is malformed or truncated or
// decodes to more than the destination holds. Never reads outside source nor writes outside
// destination, though it may write a few bytes past the decoded length (within the capacity),
// and after a failure the destination's content is unspecified. Each thread keeps about 47 KB
// of tables and literals.
std::size_t lzfseDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace lumatel
