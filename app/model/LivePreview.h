// The state of an open live filter or skin-smoothing preview: which filter, its current
// parameter values, and whether the picture shows the effect.
#pragma once

#include <map>
#include <string>

namespace lumatel {

struct LivePreview {
  std::string filterID;                  // a filter's identifier, or "smoothSkin"
  std::map<std::string, double> values;  // by parameter identifier
  bool on = true;                        // false: the picture stays at its last committed state

  friend bool operator==(const LivePreview&, const LivePreview&) = default;
};

}  // namespace lumatel
