// Enumerations with stable identifier strings, which are also their stored form.
//
// An enumeration opts in by specialising EnumNames with its identifiers in declaration order
// (the cases must be numbered 0, 1, 2, ...):
//
//   template <> struct EnumNames<BlendMode> {
//     static constexpr std::array<std::string_view, 19> names{"normal", "multiply", ...};
//   };
//
// It then has rawValue(), enumFromRawValue<E>(), allCases<E>() and a strict JSON form (a text
// that is not one of the identifiers fails decoding).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

namespace lumatel {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

template <NamedEnum E>
constexpr std::size_t caseCount() {
  return EnumNames<E>::names.size();
}

template <NamedEnum E>
constexpr std::string_view rawValue(E value) {
  return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// The case with exactly this identifier (case-sensitive), or nothing.
template <NamedEnum E>
constexpr std::optional<E> enumFromRawValue(std::string_view text) {
  for (std::size_t i = 0; i < caseCount<E>(); ++i) {
    if (EnumNames<E>::names[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Every case in declaration order.
template <NamedEnum E>
constexpr std::array<E, caseCount<E>()> allCases() {
  std::array<E, caseCount<E>()> cases{};
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
  return cases;
}

template <NamedEnum E>
struct JsonCodec<E, void> {
  static E decode(const Json& value) {
    if (!value.is_string()) throw JsonDecodeError("expected an identifier");
    const auto& text = value.get_ref<const std::string&>();
    const auto found = enumFromRawValue<E>(text);
    if (!found) throw JsonDecodeError("unknown identifier \"" + text + "\"");
    return *found;
  }
  static Json encode(E value) { return std::string(rawValue(value)); }
};

}  // namespace lumatel
