/*
 * Finds shared data from a source folder fixed at compile time and reads files whole, as raw
 * bytes.
 */
#include "testsupport/TestData.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lumatel::testing {

std::optional<std::filesystem::path> sharedTestData(const std::string& name) {
  const auto path = std::filesystem::path(LUMATEL_SOURCE_DIR) / ".." / "shared" / "testdata" / name;
  std::error_code error;
  // With an error_code, a failed lookup counts as absent data instead of throwing.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  return std::filesystem::weakly_canonical(path, error);
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lumatel::testing
