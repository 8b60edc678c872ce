// The check that a refused document operation left everything as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"

namespace lumatel::edittest {

// What a refused call must leave as it was: the picture, every layer's tiles and version, the
// selection, and no tile to redraw.
class Unchanged {
 public:
  explicit Unchanged(LumatelDocument& document)
      : document_(document),
        fingerprint_(document.fingerprint()),
        layers_(document.allLayers()),
        selection_(document.selection()) {}

  void check(const std::string& name) const {
    EXPECT_EQ(document_.fingerprint(), fingerprint_) << name;
    EXPECT_EQ(document_.selection(), selection_) << name;
    EXPECT_TRUE(document_.dirtyTiles().empty()) << name;
    const std::vector<LumatelLayer> now = document_.allLayers();
    ASSERT_EQ(now.size(), layers_.size()) << name;
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].version, layers_[i].version) << name << ": " << now[i].name;
      if (layers_[i].pixels) {
        EXPECT_TRUE(now[i].pixels->tiles() == layers_[i].pixels->tiles())
            << name << ": the pixels of " << now[i].name;
      }
      if (layers_[i].mask) {
        EXPECT_TRUE(now[i].mask->tiles() == layers_[i].mask->tiles())
            << name << ": the mask of " << now[i].name;
      }
    }
  }

 private:
  LumatelDocument& document_;
  std::uint64_t fingerprint_;
  std::vector<LumatelLayer> layers_;
  SelectionPtr selection_;
};

}  // namespace lumatel::edittest
