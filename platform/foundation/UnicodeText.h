// Unicode rules for texts that users type: canonical equivalence and user-perceived characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumatel {

// True when the two UTF-8 texts are canonically equivalent ("é" as one code point or as "e"
// and a combining accent).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

// The first `count` user-perceived characters (grapheme clusters) of a UTF-8 text.
std::string firstGraphemes(std::string_view text, std::size_t count);

}  // namespace lumatel
