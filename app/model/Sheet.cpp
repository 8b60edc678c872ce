/*
 * Derives a sheet's identifier from its kind, adding the payload for filter and refine so that two
 * filters give different sheets: payload "a" gives "filter-a", "b" gives "filter-b".
 */
#include "app/model/Sheet.h"

namespace lumatel {

std::string Sheet::id() const {
  switch (kind) {
    case Kind::filter:
      return "filter-" + payload;
    case Kind::refine:
      return "refine-" + payload;
    case Kind::newDocument:
      return "new";
    case Kind::exportPicture:
      return "export";
    case Kind::imageSize:
      return "imagesize";
    case Kind::canvasSize:
      return "canvassize";
    case Kind::smoothSkin:
      return "skin";
    case Kind::recovery:
      return "recovery";
    case Kind::layerEffects:
      return "effects";
  }
  return {};
}

}  // namespace lumatel
