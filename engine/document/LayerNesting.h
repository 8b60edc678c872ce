// How deeply groups may nest. Every reader of a layered file refuses a deeper tree before it
// recurses into it, and the writers refuse to write one, so no file can overflow the stack.
#pragma once

namespace lumatel {

// Top-level layers are at depth 1; a layer inside one group at depth 2.
inline constexpr int kMaxLayerDepth = 100;

}  // namespace lumatel
