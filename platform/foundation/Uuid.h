// A 128-bit identifier: random version 4, parsed in either case, printed in upper case.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumatel {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil identifier (all zero bits).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh random version-4 identifier.
  static Uuid random();
  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either letter case; nothing for any other text.
  static std::optional<Uuid> parse(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  // Upper-case hexadecimal in the 8-4-4-4-12 form.
  std::string string() const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace lumatel

template <>
struct std::hash<lumatel::Uuid> {
  std::size_t operator()(const lumatel::Uuid& id) const noexcept;
};
