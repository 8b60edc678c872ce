// The application preferences, kept as one JSON record under "qaro.lt.prefs" in the settings
// store and read once when the model starts.
#pragma once

#include <QString>

#include "platform/foundation/Json.h"

namespace lumatel {

struct Prefs {
  double autosaveSeconds = 90;  // shortest time between two recovery copies of one picture
  double checkerSize = 10;      // side of a transparency checkerboard square
  bool showRulersHint = true;

  static inline const QString key = QStringLiteral("qaro.lt.prefs");

  // The stored preferences; the defaults when nothing readable is stored. One missing or
  // mistyped member gives all three defaults.
  static Prefs load();
  // Replaces the stored record; a value that cannot be encoded (a number that is not finite)
  // leaves it as it was.
  void save() const;

  friend bool operator==(const Prefs&, const Prefs&) = default;

  // Every member required, in field order; unknown members are ignored.
  Json toJson() const;
  static Prefs fromJson(const Json& json);
};

}  // namespace lumatel
