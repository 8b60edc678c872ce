// Keyed JSON records with the decoding rules of the stored forms: a strict record fails on a
// missing or mistyped key (a fractional number is not an integer, a number is not a Bool, a
// Bool is not a number); a tolerant one keeps its default. Every encoder refuses non-finite
// numbers, which JSON cannot hold.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/LumatelError.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

// Objects keep their keys in the order written, so records are stored in field order.
using Json = nlohmann::ordered_json;

// A stored record that does not have the shape its type needs.
class JsonDecodeError : public LumatelError {
 public:
  explicit JsonDecodeError(const std::string& detail)
      : LumatelError("The stored data is damaged (" + detail + ")."), detail_(detail) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

// A value that cannot be stored, such as a number that is not finite.
class JsonEncodeError : public LumatelError {
 public:
  explicit JsonEncodeError(const std::string& detail)
      : LumatelError("The data cannot be stored (" + detail + ").") {}
};

// How one type is read from and written to JSON. Records provide
// `static T fromJson(const Json&)` and `Json toJson() const`; the primitives are below.
template <class T, class Enable = void>
struct JsonCodec {
  static T decode(const Json& value) { return T::fromJson(value); }
  static Json encode(const T& value) { return value.toJson(); }
};

template <class T>
T decodeJson(const Json& value) {
  return JsonCodec<T>::decode(value);
}

template <class T>
Json encodeJson(const T& value) {
  return JsonCodec<T>::encode(value);
}

// A finite number as JSON; NaN and infinities are refused.
Json jsonNumber(double value);
// The value itself when it is an object; otherwise a decode error naming `what`.
const Json& requireObject(const Json& value, std::string_view what);
// How deeply arrays and objects may nest in parsed text. Copying and comparing a value recurse
// through its levels, so deeper text is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 512;
// Parses JSON text; malformed text, or text nested deeper than kMaxJsonDepth, is a decode
// error, never a crash.
Json parseJson(std::string_view text);

// The value under `key` of a record, decoded strictly: a missing key or a value of the
// wrong type throws JsonDecodeError naming the key.
template <class T>
T strictGet(const Json& object, std::string_view key) {
  const Json& record = requireObject(object, "a record");
  const auto found = record.find(key);
  if (found == record.end()) throw JsonDecodeError("\"" + std::string(key) + "\" is missing");
  try {
    return decodeJson<T>(*found);
  } catch (const JsonDecodeError& error) {
    throw JsonDecodeError("\"" + std::string(key) + "\": " + error.detail());
  }
}

// The value under `key` when the key is there and not null, decoded strictly (a value of the
// wrong type throws); nothing when the key is missing or null.
template <class T>
std::optional<T> strictGetIfPresent(const Json& object, std::string_view key) {
  const Json& record = requireObject(object, "a record");
  const auto found = record.find(key);
  if (found == record.end() || found->is_null()) return std::nullopt;
  try {
    return decodeJson<T>(*found);
  } catch (const JsonDecodeError& error) {
    throw JsonDecodeError("\"" + std::string(key) + "\": " + error.detail());
  }
}

// The value under `key`, or `fallback` when the key is missing or its value does not decode.
template <class T>
T tolerantGet(const Json& object, std::string_view key, T fallback) {
  if (!object.is_object()) return fallback;
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  try {
    return decodeJson<T>(*found);
  } catch (const JsonDecodeError&) {
    return fallback;
  }
}

template <>
struct JsonCodec<bool> {
  static bool decode(const Json& value) {
    if (!value.is_boolean()) throw JsonDecodeError("expected true or false");
    return value.get<bool>();
  }
  static Json encode(bool value) { return value; }
};

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static T decode(const Json& value) {
    if (!value.is_number()) throw JsonDecodeError("expected a number");
    const double number = value.get<double>();
    if constexpr (std::is_same_v<T, float>) {
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
        throw JsonDecodeError("number out of range");
      }
    }
    return static_cast<T>(number);
  }
  static Json encode(T value) { return jsonNumber(static_cast<double>(value)); }
};

// Integers accept whole numbers only; a number written with a fraction part of zero (2.0)
// counts as whole, 2.5 does not.
template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static T decode(const Json& value) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        throw JsonDecodeError("integer out of range");
      }
      return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (number < 0) throw JsonDecodeError("integer out of range");
        if (static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) {
          throw JsonDecodeError("integer out of range");
        }
      } else {
        if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
          throw JsonDecodeError("integer out of range");
        }
      }
      return static_cast<T>(number);
    }
    if (value.is_number_float()) {
      const double number = value.get<double>();
      // The bounds are exact powers of two, so the comparisons are exact.
      const double low = static_cast<double>(std::numeric_limits<T>::min());
      const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
      if (!std::isfinite(number) || std::trunc(number) != number || number < low ||
          number >= high) {
        throw JsonDecodeError("expected a whole number");
      }
      return static_cast<T>(number);
    }
    throw JsonDecodeError("expected a whole number");
  }
  static Json encode(T value) { return value; }
};

template <>
struct JsonCodec<std::string> {
  static std::string decode(const Json& value) {
    if (!value.is_string()) throw JsonDecodeError("expected a text");
    return value.get<std::string>();
  }
  static Json encode(const std::string& value) { return value; }
};

template <>
struct JsonCodec<Uuid> {
  static Uuid decode(const Json& value) {
    if (!value.is_string()) throw JsonDecodeError("expected an identifier");
    const auto id = Uuid::parse(value.get_ref<const std::string&>());
    if (!id) throw JsonDecodeError("expected an identifier");
    return *id;
  }
  static Json encode(const Uuid& value) { return value.string(); }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static std::vector<T> decode(const Json& value) {
    if (!value.is_array()) throw JsonDecodeError("expected a list");
    std::vector<T> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      try {
        out.push_back(decodeJson<T>(value[i]));
      } catch (const JsonDecodeError& error) {
        throw JsonDecodeError("item " + std::to_string(i) + ": " + error.detail());
      }
    }
    return out;
  }
  static Json encode(const std::vector<T>& values) {
    Json out = Json::array();
    for (const T& value : values) out.push_back(encodeJson(value));
    return out;
  }
};

// An optional value: null decodes to nothing and nothing encodes as null. (A record whose
// optional field may be absent reads it with tolerantGet or checks the key itself.)
template <class T>
struct JsonCodec<std::optional<T>> {
  static std::optional<T> decode(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return decodeJson<T>(value);
  }
  static Json encode(const std::optional<T>& value) {
    return value ? encodeJson(*value) : Json(nullptr);
  }
};

}  // namespace lumatel
