/*
 * Sets the default budget by asking for the available memory at each call.
 */
#include "engine/io/PlaneBudget.h"

#include "engine/io/AvailableMemory.h"

namespace lumatel {

std::int64_t PlaneBudget::defaultBytes() { return availableMemoryBytes(); }

}  // namespace lumatel
