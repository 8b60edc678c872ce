// The modal sheet shown over the main window. The model's `sheet` holds one while it is open;
// setting it back to none closes it.
#pragma once

#include <string>

namespace lumatel {

struct Sheet {
  enum class Kind {
    filter,  // payload: the identifier of the filter being previewed
    refine,  // payload: feather, grow, shrink, smooth or border
    newDocument,
    exportPicture,  // the export sheet
    imageSize,
    canvasSize,
    smoothSkin,
    recovery,
    layerEffects,
  };

  Kind kind;
  std::string payload;  // empty for every kind but filter and refine

  static Sheet filter(std::string filterID) { return {Kind::filter, std::move(filterID)}; }
  static Sheet refine(std::string refinement) { return {Kind::refine, std::move(refinement)}; }
  // A sheet of a kind without payload.
  static Sheet of(Kind kind) { return {kind, {}}; }

  // "filter-" or "refine-" followed by the payload, or the kind's fixed identifier ("new",
  // "export", "imagesize", "canvassize", "skin", "recovery", "effects").
  std::string id() const;

  friend bool operator==(const Sheet&, const Sheet&) = default;

 private:
  Sheet(Kind sheetKind, std::string text) : kind(sheetKind), payload(std::move(text)) {}
};

}  // namespace lumatel
