// Where tests find the shared reference data that lives beside the project (../shared).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumatel::testing {

// The folder ../shared/testdata/<name> relative to the project root, or nothing when a
// clone has no ../shared beside it. Tests skip with a clear message in that case.
std::optional<std::filesystem::path> sharedTestData(const std::string& name);

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::vector<unsigned char> readFile(const std::filesystem::path& path);

}  // namespace lumatel::testing

// Skips the current test when ../shared/testdata/<name> is absent.
#define LUMATEL_REQUIRE_SHARED_DATA(var, name)                           \
  auto var##_found = ::lumatel::testing::sharedTestData(name);           \
  if (!var##_found)                                                      \
    GTEST_SKIP() << "../shared/testdata/" << (name)                      \
                 << " is not beside this clone; reference data skipped"; \
  const std::filesystem::path var = *var##_found
