#include "platform/foundation/Json.h"

namespace lumatel {

Json jsonNumber(double value) {
  if (!std::isfinite(value)) throw JsonEncodeError("a number is not finite");
  return value;
}

const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw JsonDecodeError("expected " + std::string(what));
  return value;
}

Json parseJson(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) throw JsonDecodeError("not valid JSON");
  return value;
}

}  // namespace lumatel
