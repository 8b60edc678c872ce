/*
 * Pins down the text form of a recovery copy's sidecar record from both sides. One test encodes
 * two records, compares the exact text and reads it back; the other feeds hand-written texts to
 * Info::decode and expects either the values they hold or a JsonDecodeError. Both work on strings
 * in memory, so no recovery folder, lock or queue takes part.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/model/RecoveryInfo.h"
#include "platform/foundation/Json.h"

namespace lumatel {
namespace {

using namespace std::chrono;
using Recovery::Info;

// The instant every accepted text below must give: 11:30 at +02:00 is 11:30 minus 2:00, and 04:00
// at -05:30 is 04:00 plus 5:30, both 09:30 UTC.
constexpr sys_seconds kMarch1 = sys_days(2026y / March / 1) + hours(9) + minutes(30);

TEST(RecoveryInfoTest, TheSidecarIsOneCompactLineWithEscapedSlashesAndWholeSeconds) {
  // The 750 milliseconds are there to be lost: the text says 09:30:00Z, cut down rather than
  // rounded up to 09:30:01.
  const Info withFile{"Holiday 1/2",
                      "/home/me/Pictures/holiday.lumatel",
                      kMarch1 + milliseconds(750),
                      6000,
                      4000,
                      20};
  EXPECT_EQ(withFile.encoded(),
            R"({"name":"Holiday 1\/2","originalPath":"\/home\/me\/Pictures\/holiday.lumatel",)"
            R"("date":"2026-03-01T09:30:00Z","width":6000,"height":4000,"layers":20})");
  // With no path the key is left out of the text, not written as null, although decode accepts
  // null as well.
  const Info withoutFile{"Untitled \"1\"", std::nullopt, kMarch1, 1, 1, 1};
  EXPECT_EQ(withoutFile.encoded(),
            R"({"name":"Untitled \"1\"","date":"2026-03-01T09:30:00Z","width":1,"height":1,)"
            R"("layers":1})");
  // Encoding drops the fraction, so the record read back can only equal the original floored to
  // whole seconds. For the second record the floor changes nothing.
  for (const Info& info : {withFile, withoutFile}) {
    Info whole = info;
    whole.date = floor<seconds>(info.date);
    EXPECT_EQ(Info::decode(info.encoded()), whole) << info.encoded();
  }
}

TEST(RecoveryInfoTest, ReadingIsStrict) {
  // A valid ending for the cases that vary the name, path or date, so that a refusal there comes
  // from the front part. The cases about width, height or layers spell out their whole object
  // instead.
  const std::string tail = R"("width":10,"height":20,"layers":3})";
  struct Case {
    const char* name;
    std::string text;
    std::optional<sys_seconds> date;  // none: the record is refused
  } cases[] = {
      {"keys in any order, slashes plain or escaped",
       R"({"layers":3,"height":20,"width":10,"date":"2026-03-01T09:30:00Z","name":"a/b",)"
       R"("originalPath":"\/x"})",
       kMarch1},
      {"a positive offset", R"({"name":"a","date":"2026-03-01T11:30:00+02:00",)" + tail, kMarch1},
      {"a negative offset", R"({"name":"a","date":"2026-03-01T04:00:00-05:30",)" + tail, kMarch1},
      {"originalPath null",
       R"({"name":"a","originalPath":null,"date":"2026-03-01T09:30:00Z",)" + tail, kMarch1},
      {"a fraction of a second", R"({"name":"a","date":"2026-03-01T09:30:00.5Z",)" + tail, {}},
      {"no time zone", R"({"name":"a","date":"2026-03-01T09:30:00",)" + tail, {}},
      {"an offset without colon", R"({"name":"a","date":"2026-03-01T09:30:00+0200",)" + tail, {}},
      {"a lower-case z", R"({"name":"a","date":"2026-03-01T09:30:00z",)" + tail, {}},
      {"a day the month lacks", R"({"name":"a","date":"2026-02-30T09:30:00Z",)" + tail, {}},
      {"a date as a number", R"({"name":"a","date":794050200,)" + tail, {}},
      {"no name", R"({"date":"2026-03-01T09:30:00Z",)" + tail, {}},
      {"a name as a number", R"({"name":7,"date":"2026-03-01T09:30:00Z",)" + tail, {}},
      {"a path as a number",
       R"({"name":"a","originalPath":1,"date":"2026-03-01T09:30:00Z",)" + tail,
       {}},
      {"a fractional width",
       R"({"name":"a","date":"2026-03-01T09:30:00Z","width":10.5,"height":20,"layers":3})",
       {}},
      {"a width as text",
       R"({"name":"a","date":"2026-03-01T09:30:00Z","width":"10","height":20,"layers":3})",
       {}},
      {"a negative height",
       R"({"name":"a","date":"2026-03-01T09:30:00Z","width":10,"height":-1,"layers":3})",
       {}},
      {"layers as a Bool",
       R"({"name":"a","date":"2026-03-01T09:30:00Z","width":10,"height":20,"layers":true})",
       {}},
      {"no layers", R"({"name":"a","date":"2026-03-01T09:30:00Z","width":10,"height":20})", {}},
      {"not JSON", "{\"name\":", {}},
      {"a list", "[1,2]", {}},
      {"over 64 KB",
       R"({"name":")" + std::string(Info::kMaximumBytes, 'x') +
           R"(","date":"2026-03-01T09:30:00Z",)" + tail,
       {}},
  };
  for (const Case& c : cases) {
    if (c.date) {
      // Caught here so that a text refused by mistake is reported under its case name and the
      // remaining cases still run.
      try {
        const Info info = Info::decode(c.text);
        EXPECT_EQ(info.date, *c.date) << c.name;
        EXPECT_EQ(info.width, 10) << c.name;
        EXPECT_EQ(info.height, 20) << c.name;
        EXPECT_EQ(info.layers, 3) << c.name;
      } catch (const std::exception& error) {
        ADD_FAILURE() << c.name << ": refused (" << error.what() << ")";
      }
    } else {
      // The exception's type is part of the check: decode throwing some other class fails the case
      // too.
      EXPECT_THROW(Info::decode(c.text), JsonDecodeError) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumatel
