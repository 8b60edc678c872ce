/*
 * Pins down how JSON values are read, written and parsed. Strict reads throw a decode error for a
 * missing key, a wrong type or a value out of range, while tolerant reads return the caller's
 * default. Encoding refuses numbers that are not finite, and parsing turns malformed or too deeply
 * nested text into the same decode error as a bad value. Most tests parse a small literal record
 * and then read it by key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/foundation/Json.h"

namespace lumatel {
namespace {

TEST(JsonTest, StrictNumbersIntegersAndBools) {
  const Json record =
      parseJson(R"({"d":1,"f":2.5,"i":3,"w":4.0,"b":true,"s":"x","n":null,"big":1e300})");
  EXPECT_EQ(strictGet<double>(record, "d"), 1.0);  // an integer is a number
  EXPECT_EQ(strictGet<double>(record, "f"), 2.5);
  EXPECT_EQ(strictGet<int>(record, "i"), 3);
  EXPECT_EQ(strictGet<int>(record, "w"), 4);  // a whole number written with a fraction part of zero
  EXPECT_EQ(strictGet<bool>(record, "b"), true);
  EXPECT_EQ(strictGet<std::string>(record, "s"), "x");
  // Null is accepted where the type is optional; the table below shows it refused for a plain
  // number.
  EXPECT_EQ(strictGet<std::optional<int>>(record, "n"), std::nullopt);

  struct Bad {
    const char* key;
    const char* why;
    // Lambdas without captures convert to this pointer type, so reads of different types fit in
    // one table. The returned bool only gives each read a use; the exception is what counts.
    bool (*attempt)(const Json&, const char*);
  };
  const Bad bad[] = {
      {"missing", "missing key",
       [](const Json& j, const char* k) { return strictGet<double>(j, k) > 0; }},
      {"f", "fraction as integer",
       [](const Json& j, const char* k) { return strictGet<int>(j, k) > 0; }},
      {"b", "Bool as number",
       [](const Json& j, const char* k) { return strictGet<double>(j, k) > 0; }},
      {"b", "Bool as integer",
       [](const Json& j, const char* k) { return strictGet<int>(j, k) > 0; }},
      {"i", "number as Bool", [](const Json& j, const char* k) { return strictGet<bool>(j, k); }},
      {"s", "text as number",
       [](const Json& j, const char* k) { return strictGet<double>(j, k) > 0; }},
      {"n", "null as number",
       [](const Json& j, const char* k) { return strictGet<double>(j, k) > 0; }},
      {"big", "huge as integer",
       [](const Json& j, const char* k) { return strictGet<std::int64_t>(j, k) > 0; }},
      {"big", "huge as float",
       [](const Json& j, const char* k) { return strictGet<float>(j, k) > 0; }},
      {"i", "number as text",
       [](const Json& j, const char* k) { return !strictGet<std::string>(j, k).empty(); }},
  };
  for (const Bad& b : bad) EXPECT_THROW(b.attempt(record, b.key), JsonDecodeError) << b.why;
  // A value that is not an object has no keys to look up, and that too is a decode error.
  EXPECT_THROW(strictGet<int>(Json::array(), "i"), JsonDecodeError);
}

TEST(JsonTest, IntegerRanges) {
  // Each refused value lies just outside its type: 256 is past 255, -1 is below 0 and 2147483648
  // is one more than the largest 32-bit int.
  EXPECT_THROW(strictGet<std::uint8_t>(parseJson(R"({"v":256})"), "v"), JsonDecodeError);
  EXPECT_THROW(strictGet<std::uint8_t>(parseJson(R"({"v":-1})"), "v"), JsonDecodeError);
  EXPECT_THROW(strictGet<int>(parseJson(R"({"v":2147483648})"), "v"), JsonDecodeError);
  // The ".0" makes this a floating-point number equal to 2^63. The largest int64, 2^63 - 1, rounds
  // to the same double, so a plain "not greater than the maximum" test in doubles would let it
  // through.
  EXPECT_THROW(strictGet<std::int64_t>(parseJson(R"({"v":9223372036854775808.0})"), "v"),
               JsonDecodeError);
  // The limits themselves must still be read exactly, without a detour through double.
  EXPECT_EQ(strictGet<std::int64_t>(parseJson(R"({"v":-9223372036854775808})"), "v"),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(strictGet<std::uint64_t>(parseJson(R"({"v":18446744073709551615})"), "v"),
            std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonTest, ErrorsNameTheKeyPath) {
  const Json record = parseJson(R"({"list":[1,2,"three"]})");
  try {
    strictGet<std::vector<int>>(record, "list");
    FAIL() << "decoded a text as an integer";
  } catch (const JsonDecodeError& error) {
    // Items count from 0, so the text in third place is item 2.
    EXPECT_NE(std::string(error.what()).find("\"list\": item 2"), std::string::npos)
        << error.what();
  }
}

TEST(JsonTest, TolerantKeepsTheDefault) {
  const Json record = parseJson(R"({"i":3,"b":1,"d":false,"s":7})");
  EXPECT_EQ(tolerantGet(record, "i", 9), 3);
  EXPECT_EQ(tolerantGet(record, "missing", 9), 9);
  EXPECT_EQ(tolerantGet(record, "b", false), false);  // a number is not a Bool
  EXPECT_EQ(tolerantGet(record, "d", 0.5), 0.5);      // a Bool is not a number
  EXPECT_EQ(tolerantGet<std::string>(record, "s", "keep"), "keep");
  // The record itself may be of the wrong kind; the default still comes back and nothing is
  // thrown.
  EXPECT_EQ(tolerantGet(Json(42), "i", 9), 9);
}

TEST(JsonTest, EncodingRefusesNonFiniteNumbers) {
  EXPECT_EQ(encodeJson(1.5).dump(), "1.5");
  EXPECT_THROW(encodeJson(std::nan("")), JsonEncodeError);
  EXPECT_THROW(encodeJson(INFINITY), JsonEncodeError);
  // The check reaches list items: one infinite entry refuses the whole list.
  EXPECT_THROW(encodeJson(std::vector<float>{1, -INFINITY}), JsonEncodeError);
}

TEST(JsonTest, ParsingMalformedTextIsADecodeError) {
  // The last text is a complete object followed by a stray brace, so trailing characters are
  // refused too.
  for (const char* text : {"", "{", R"({"a":)", "[1,2", "nul", "{\"a\":1}}"}) {
    EXPECT_THROW(parseJson(text), JsonDecodeError) << text;
  }
  const std::string deep(100000, '[');
  EXPECT_THROW(parseJson(deep), JsonDecodeError);
  // Balanced, but so deep that copying it (as an object does when it grows) would overflow the
  // stack; brackets inside strings do not count.
  const auto nested = [](int depth) {
    // The outer object adds one level to the brackets. The keys after the nested value make the
    // object grow, and reading "c" shows that parsing went on past it.
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":1,\"c\":2}";
  };
  EXPECT_THROW(parseJson(nested(200000)), JsonDecodeError);
  // kMaxJsonDepth - 1 arrays inside the object give exactly kMaxJsonDepth levels, the deepest text
  // accepted; one more array is refused.
  EXPECT_EQ(parseJson(nested(kMaxJsonDepth - 1))["c"], 2);
  EXPECT_THROW(parseJson(nested(kMaxJsonDepth)), JsonDecodeError);
  // The escaped quote must not end the string, or the bracket after it would count as nesting. The
  // size is 1000 brackets, one quote and one more bracket: 1002.
  EXPECT_EQ(
      parseJson(R"({"s":")" + std::string(1000, '[') + R"(\"["})")["s"].get<std::string>().size(),
      1002u);
}

TEST(JsonTest, RecordsKeepTheirFieldOrder) {
  Json record = Json::object();
  // The keys go in against alphabetical order, so a sorting object would fail here.
  record["zeta"] = 1;
  record["alpha"] = 2;
  EXPECT_EQ(record.dump(), R"({"zeta":1,"alpha":2})");
}

}  // namespace
}  // namespace lumatel
