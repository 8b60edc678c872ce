// libFuzzer entry for the layered PSD reader (run it as the folder's CMakeLists.txt says): any
// input must open or fail with one of the reader's typed errors, within the budget, without
// touching memory it does not own. A small budget keeps each run's memory bounded, so the fuzzer's
// RSS and malloc limits catch any allocation that is not spent from it first.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/io/LumatelPSDReader.h"
#include "platform/foundation/LumatelError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lumatel::PlaneBudget budget(std::int64_t{256} << 20);
  try {
    const auto document =
        lumatel::LumatelPSD::read(std::vector<std::uint8_t>(data, data + size), budget);
    if (!document || document->layers().empty()) __builtin_trap();
  } catch (const lumatel::LumatelError&) {
    // A refusal with its text: the expected outcome for almost every input.
  }
  return 0;
}
