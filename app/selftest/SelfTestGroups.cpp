/*
 * Pairs each section title with the function that runs its checks, in one ordered table. The table
 * is built on the first call of groups() and lives until the program ends, so every caller shares
 * it by reference. The titles are views of string literals and need no owner.
 */
#include "app/selftest/SelfTestGroups.h"

namespace lumatel::LumatelSelfTest {

const std::array<Group, 19>& groups() {
  // The size is part of the type: a twentieth entry would not compile, while a missing one would
  // leave a last Group with an empty title and an empty function.
  static const std::array<Group, 19> table{{
      {"Adjustment layers: every type changes pixels as expected (known values)", adjustments},
      {"Masks, clipping, groups and blend modes composite to known values", compositing},
      {"Magic Wand tolerance", magicWand},
      {"Ombrel brushes on photo layers and masks", brushes},
      {"Clone, heal, spot heal, dodge / burn / sponge / blur / sharpen, red eye — only the target "
       "area changes",
       retouch},
      {"Smart Fill (Qaro patch-based fill)", smartFill},
      {"Filters (OpenCV and own kernels) change pixels as expected", filters},
      {"Free transform, perspective, warp, move, crop, image and canvas size", transforms},
      {"Text, shape and fill layers, layer effects", textShapes},
      {"Layer operations keep the picture: group, ungroup, duplicate, merge, flatten, rasterize",
       layerOps},
      {"Undo, redo, History jumps, coalesced slider steps and snapshots", undoRedo},
      {"Native .lumatel save and reopen", nativeFile},
      {"Layered PSD round trip", psd},
      {"Export formats and sizes", exports},
      {"On-device vision: Select Subject, Quick Select, Smooth Skin; Select Sky (test photos: see "
       "TestImages/TEST IMAGE LICENSES.txt)",
       [](STest& t) { vision(t); }},
      {"Autosave and crash recovery", recovery},
      {"Themes, interface zoom, branding and built-in Help", themesZoomHelp},
      {"Canvas: tools driven by real mouse events", canvas},
      {"Speed on this computer (information)", performance},
  }};
  return table;
}

}  // namespace lumatel::LumatelSelfTest
