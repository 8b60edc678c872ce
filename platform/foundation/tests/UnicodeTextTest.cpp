/*
 * Checks that text is compared by canonical equivalence and cut by whole grapheme clusters, not by
 * code points.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UnicodeText.h"

namespace lumatel {
namespace {

TEST(UnicodeTextTest, CanonicalEquivalence) {
  EXPECT_TRUE(canonicallyEquivalent("caf\u00E9", "cafe\u0301"));
  EXPECT_TRUE(canonicallyEquivalent("", ""));
  EXPECT_FALSE(canonicallyEquivalent("cafe", "caf\u00E9"));
  EXPECT_FALSE(canonicallyEquivalent("A", "a"));
  EXPECT_FALSE(canonicallyEquivalent("\uFB01", "fi"));  // compatibility, not canonical
}

TEST(UnicodeTextTest, FirstGraphemesKeepClustersWhole) {
  EXPECT_EQ(firstGraphemes("Lumatel", 4), "Luma");
  EXPECT_EQ(firstGraphemes("ab", 24), "ab");
  EXPECT_EQ(firstGraphemes("", 3), "");
  EXPECT_EQ(firstGraphemes("e\u0301xyz", 1), "e\u0301");
  // Two emoji held together by a zero-width joiner count as one grapheme.
  EXPECT_EQ(firstGraphemes("\U0001F469\u200D\U0001F4BB!", 1), "\U0001F469\u200D\U0001F4BB");
  // Regional indicators pair up from the start, so one grapheme is the first two of the four.
  EXPECT_EQ(firstGraphemes("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1), "\U0001F1EB\U0001F1F7");
}

}  // namespace
}  // namespace lumatel
