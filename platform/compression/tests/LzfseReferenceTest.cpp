// The decoder against the reference streams of a conforming encoder, and our encoder's streams
// of the same plain bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/foundation/Json.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

struct Reference {
  std::string name;
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> stream;
  std::string firstBlock;
};

std::vector<Reference> references(const std::filesystem::path& dir) {
  const auto manifest = testing::readFile(dir / "manifest.json");
  const Json entries = parseJson(std::string(manifest.begin(), manifest.end()));
  std::vector<Reference> result;
  for (const Json& entry : entries) {
    Reference r;
    r.name = entry.at("name").get<std::string>();
    r.plain = testing::readFile(dir / entry.at("plain").get<std::string>());
    r.stream = testing::readFile(dir / entry.at("stream").get<std::string>());
    r.firstBlock = entry.at("first_block").get<std::string>();
    EXPECT_EQ(r.plain.size(), entry.at("plain_bytes").get<std::size_t>()) << r.name;
    EXPECT_EQ(r.stream.size(), entry.at("stream_bytes").get<std::size_t>()) << r.name;
    result.push_back(std::move(r));
  }
  return result;
}

TEST(LzfseReferenceTest, DecodesEveryReferenceStreamExactly) {
  LUMATEL_REQUIRE_SHARED_DATA(dir, "lzfse");
  const auto all = references(dir);
  ASSERT_FALSE(all.empty());
  for (const Reference& r : all) {
    ASSERT_GE(r.stream.size(), 4u) << r.name;
    EXPECT_EQ(std::string(r.stream.begin(), r.stream.begin() + 4), r.firstBlock) << r.name;
    std::vector<std::uint8_t> out(r.plain.size());
    EXPECT_EQ(lzfseDecode(r.stream, out), r.plain.size()) << r.name;
    EXPECT_TRUE(out == r.plain) << r.name;
    // Room to spare changes nothing.
    std::vector<std::uint8_t> roomy(r.plain.size() + 4096);
    EXPECT_EQ(lzfseDecode(r.stream, roomy), r.plain.size()) << r.name;
    EXPECT_TRUE(std::equal(r.plain.begin(), r.plain.end(), roomy.begin())) << r.name;
  }
}

// Our streams of the same plain bytes are at most 1 % larger. The reference writes inputs of
// under 4 KiB as LZVN, which our encoder does not write; those are left out.
TEST(LzfseReferenceTest, OurStreamsAreAsTightAsTheReferences) {
  LUMATEL_REQUIRE_SHARED_DATA(dir, "lzfse");
  for (const Reference& r : references(dir)) {
    if (r.firstBlock == "bvxn") continue;
    std::vector<std::uint8_t> ours(r.plain.size() + 4096);
    ours.resize(lzfseEncode(r.plain, ours));
    EXPECT_LE(static_cast<double>(ours.size()), 1.01 * static_cast<double>(r.stream.size()))
        << r.name << ": " << ours.size() << " bytes, the reference " << r.stream.size();
  }
}

}  // namespace
}  // namespace lumatel
