#include "app/selftest/SelfTestGroups.h"

namespace lumatel::LumatelSelfTest {

const std::array<Group, 19>& groups() {
  static const std::array<Group, 19> table{{
      {"Adjustment layers: every type changes pixels as expected (known values)", adjustments},
      {"Masks, clipping, groups and blend modes composite to known values", compositing},
      {"Magic Wand tolerance", magicWand},
      {"Ombrel brushes on photo layers and masks", brushes},
      {"Clone, heal, spot heal, dodge / burn / sponge / blur / sharpen, red eye — only the target "
       "area changes",
       {}},
      {"Smart Fill (Qaro patch-based fill)", {}},
      {"Filters (OpenCV and own kernels) change pixels as expected", {}},
      {"Free transform, perspective, warp, move, crop, image and canvas size", {}},
      {"Text, shape and fill layers, layer effects", {}},
      {"Layer operations keep the picture: group, ungroup, duplicate, merge, flatten, rasterize",
       {}},
      {"Undo, redo, History jumps, coalesced slider steps and snapshots", {}},
      {"Native .lumatel save and reopen", {}},
      {"Layered PSD round trip", {}},
      {"Export formats and sizes", {}},
      {"On-device vision: Select Subject, Quick Select, Smooth Skin; Select Sky (test photos: see "
       "TestImages/TEST IMAGE LICENSES.txt)",
       {}},
      {"Autosave and crash recovery", {}},
      {"Themes, interface zoom, branding and built-in Help", {}},
      {"Canvas: tools driven by real mouse events", {}},
      {"Speed on this computer (information)", performance},
  }};
  return table;
}

}  // namespace lumatel::LumatelSelfTest
