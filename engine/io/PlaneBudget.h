// The decoded channel bytes one file may still claim. A packed channel decodes to whatever
// length the file's header names, padded with zeros, so a few bytes of input could otherwise
// claim any amount of memory; a reader spends from one budget before it reserves a plane.
#pragma once

#include <cstdint>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class PlaneBudgetError : public LumatelError {
 public:
  PlaneBudgetError() : LumatelError("The file's pictures are too large to open.") {}
};

class PlaneBudget {
 public:
  // The memory available when asked (availableMemoryBytes), not the physical total: a file
  // whose pictures cannot fit in what the system can still give is refused before they are
  // made, instead of pushing this and other programs out of memory, and a document of many
  // large layers (50 layers of 24 megapixels hold about 5 GB) opens wherever it fits.
  static std::int64_t defaultBytes();

  explicit PlaneBudget(std::int64_t bytes = defaultBytes()) : remaining_(bytes > 0 ? bytes : 0) {}

  // Takes `bytes` off the budget; throws PlaneBudgetError, spending nothing, when fewer
  // remain or the count is negative.
  void spend(std::int64_t bytes) {
    if (bytes < 0 || bytes > remaining_) throw PlaneBudgetError();
    remaining_ -= bytes;
  }
  std::int64_t remaining() const { return remaining_; }

 private:
  std::int64_t remaining_;
};

}  // namespace lumatel
