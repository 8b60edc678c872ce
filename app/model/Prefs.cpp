/*
 * Converts the preferences to a JSON record and back. A decoding error discards the partly filled
 * value, so load() returns either a complete record or plain defaults.
 */
#include "app/model/Prefs.h"

#include "app/model/StoredJson.h"

namespace lumatel {

Prefs Prefs::load() {
  const std::optional<Json> stored = readStoredJson(key);
  if (!stored) return Prefs();
  try {
    return fromJson(*stored);
  } catch (const JsonDecodeError&) {
    return Prefs();
  }
}

void Prefs::save() const {
  writeStoredJson(key, [this] { return toJson(); });
}

Json Prefs::toJson() const {
  // These keys must match the ones in fromJson(); renaming one here alone would make load() fall
  // back to defaults.
  return Json{{"autosaveSeconds", jsonNumber(autosaveSeconds)},
              {"checkerSize", jsonNumber(checkerSize)},
              {"showRulersHint", showRulersHint}};
}

Prefs Prefs::fromJson(const Json& json) {
  Prefs prefs;
  prefs.autosaveSeconds = strictGet<double>(json, "autosaveSeconds");
  prefs.checkerSize = strictGet<double>(json, "checkerSize");
  prefs.showRulersHint = strictGet<bool>(json, "showRulersHint");
  return prefs;
}

}  // namespace lumatel
