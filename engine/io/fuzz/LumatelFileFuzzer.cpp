// libFuzzer entry for the native document reader (run it as the folder's CMakeLists.txt says):
// any input must give a manifest, a document or one typed error, and a thumbnail or nothing,
// without touching memory outside the input or the reader's own.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/io/LumatelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  bool hasManifest = false;
  try {
    lumatel::LumatelFile::manifest(input);
    hasManifest = true;
  } catch (const lumatel::LumatelFileError&) {
  }
  try {
    // The budget keeps a small input's repeated tile entries within the fuzzer's memory limit;
    // the checks are the same whatever the budget.
    lumatel::PlaneBudget budget(std::int64_t{1} << 30);
    lumatel::LumatelFile::decode(input, budget);
    if (!hasManifest) __builtin_trap();  // a document from bytes without a manifest
  } catch (const lumatel::LumatelFileError&) {
  } catch (const lumatel::PlaneBudgetError&) {
  }
  const auto thumbnail = lumatel::LumatelFile::thumbnail(input);
  if (thumbnail && !hasManifest) __builtin_trap();
  return 0;
}
