// JSON records kept as data in the settings store, read and written with the store's rules:
// anything unreadable reads as nothing, and a value that cannot be encoded is not written.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "platform/foundation/Json.h"

namespace lumatel {

// Stored settings larger than this are not read: no record of the program comes near it.
inline constexpr std::size_t kStoredJsonLimit = 1 << 20;

// The JSON under the key; nothing when the key is missing, holds no data, holds more than
// kStoredJsonLimit bytes or is not JSON.
std::optional<Json> readStoredJson(const QString& key);

// Stores what `encode` makes under the key and answers true; when encoding throws
// JsonEncodeError (a number that is not finite) or the JSON cannot be written as text, the
// stored value stays as it was and the answer is false.
bool writeStoredJson(const QString& key, const std::function<Json()>& encode);

}  // namespace lumatel
