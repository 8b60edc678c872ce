// libFuzzer entry for opening any file (run it as the folder's CMakeLists.txt says): every
// input, whichever reader its first bytes choose, gives a document or one typed error, for the
// layered document and for the sibling painting product's, without touching memory outside the
// input or the readers' own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/LumatelImport.h"
#include "engine/io/OmbrelPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  // The budget keeps what a small input's headers may claim within the fuzzer's memory limit;
  // the checks are the same whatever the budget.
  constexpr std::int64_t kBudget = std::int64_t{1} << 29;
  try {
    lumatel::PlaneBudget budget(kBudget);
    lumatel::LumatelImport::document(std::vector<std::uint8_t>(input.begin(), input.end()), budget);
  } catch (const lumatel::LumatelError&) {
  }
  try {
    lumatel::PlaneBudget budget(kBudget);
    lumatel::ImageImport::document(input, "", budget);
  } catch (const lumatel::LumatelError&) {
  }
  return 0;
}
