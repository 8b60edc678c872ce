/*
 * Guards the way into and out of JSON: non-finite numbers, non-objects and unusable text become
 * the program's own error types. Parsing first scans the raw text for depth, then hands it to the
 * library.
 */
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

namespace {

// The deepest nesting of arrays and objects in the text, brackets inside strings not counted;
// stops counting past the limit.
bool nestsWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[[" stops at the third bracket. Unbalanced or mismatched brackets are
      // left for the parser to reject.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

Json parseJson(std::string_view text) {
  if (!nestsWithin(text, kMaxJsonDepth)) throw JsonDecodeError("nested too deeply");
  // With exceptions off, malformed text yields a discarded value, which becomes a JsonDecodeError
  // below.
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) throw JsonDecodeError("not valid JSON");
  return value;
}

}  // namespace lumatel
