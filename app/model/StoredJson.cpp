/*
 * Passes JSON records to and from the settings store as bytes, turning parse and encoding failures
 * into an empty or false answer instead of an exception.
 */
#include "app/model/StoredJson.h"

#include "platform/foundation/UserDefaults.h"

namespace lumatel {

std::optional<Json> readStoredJson(const QString& key) {
  const std::optional<QByteArray> data = UserDefaults::standard().data(key);
  // The size is checked before parsing, so an oversized value costs no parse.
  if (!data || static_cast<std::size_t>(data->size()) > kStoredJsonLimit) return std::nullopt;
  try {
    return parseJson(std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
  } catch (const JsonDecodeError&) {
    return std::nullopt;
  }
}

bool writeStoredJson(const QString& key, const std::function<Json()>& encode) {
  std::string text;
  try {
    // Encoding finishes before the store is touched, which is why a failure leaves the old value
    // in place.
    text = encode().dump();
  } catch (const JsonEncodeError&) {
    return false;
  } catch (const Json::type_error&) {
    // Text that is not valid UTF-8 cannot be written as JSON.
    return false;
  }
  UserDefaults::standard().setData(key,
                                   QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

}  // namespace lumatel
