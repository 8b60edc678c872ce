/*
 * Checks identifiers as bytes, as text and as JSON values: random ones carry the right marker bits
 * and do not repeat, text survives parsing and printing, and unusable input is refused.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {
namespace {

TEST(UuidTest, RandomIdentifiersAreVersion4AndDistinct) {
  std::set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Uuid id = Uuid::random();
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    // The top two bits are binary 10, which is 2 after the shift.
    EXPECT_EQ(id.bytes()[8] >> 6, 2);
    seen.insert(id);
  }
  // A set drops duplicates, so any repeated identifier would leave fewer than 1000.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(UuidTest, ParsesEitherCaseAndPrintsUpperCase) {
  const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse(Uuid::random().string()).has_value(), true);
  // Only the texts with the G and with the underscore have 36 characters and get as far as the
  // character checks; the others fail on length.
  for (const char* bad :
       {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "E621E1F8_C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"}) {
    EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
  }
}

TEST(UuidTest, StoredAsText) {
  const Uuid id = Uuid::random();
  EXPECT_EQ(encodeJson(id), Json(id.string()));
  EXPECT_EQ(decodeJson<Uuid>(Json(id.string())), id);
  // A text that is no identifier and a value that is no text end in the same error.
  EXPECT_THROW(decodeJson<Uuid>(Json("not an id")), JsonDecodeError);
  EXPECT_THROW(decodeJson<Uuid>(Json(5)), JsonDecodeError);
}

}  // namespace
}  // namespace lumatel
