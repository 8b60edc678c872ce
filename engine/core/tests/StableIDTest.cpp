#include <gtest/gtest.h>

#include <string>

#include "engine/core/StableID.h"

namespace lumatel {
namespace {

TEST(StableIDTest, KnownTexts) {
  struct Case {
    std::string text;
    std::string id;
  };
  const Case cases[] = {
      // No bytes: both offset bases, little-endian, with byte 6 F2 -> 42 and byte 8 E4 -> A4.
      {"", "25232284-E49C-42CB-A49C-F2CB25232284"},
      // "a": FNV-1a 64 is AF63DC4C8601EC8C; the second hash is
      // (84222325CBF29CE4 xor 61) x 01000193 + 7 = 2789471C93EC6566 (mod 2^64);
      // byte 6 63 -> 43, byte 8 66 -> A6.
      {"a", "8CEC0186-4CDC-43AF-A665-EC931C478927"},
      // FNV-1a 64 of "abc" is E71FA2190541574B.
      {"abc", "4B574105-19A2-4FE7-972A-219A1A372990"},
      {"My Brushes/Brush", "60054399-15B2-4CAC-A9E2-9196E180BF88"},
      {"palette/Basic", "9507AA45-5C1D-46EE-9F84-33A37B05CA7F"},
      // Multi-byte characters are hashed byte by byte in their UTF-8 form.
      {"\u00C9cran \u2713", "34609CAC-C122-425B-B9E3-7B1814C465D4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stableID(c.text).string(), c.id) << "\"" << c.text << "\"";
  }
}

TEST(StableIDTest, VersionAndVariantBitsAreSet) {
  for (const std::string& text : {std::string(), std::string("x"), std::string("palette/Grayscale"),
                                  std::string(1000, 'q')}) {
    const Uuid id = stableID(text);
    EXPECT_EQ(id.bytes()[6] >> 4, 4) << text;
    EXPECT_EQ(id.bytes()[8] >> 6, 2) << text;
    EXPECT_EQ(id, stableID(text)) << text;
  }
  EXPECT_NE(stableID("palette/Basic"), stableID("palette/basic"));
}

}  // namespace
}  // namespace lumatel
