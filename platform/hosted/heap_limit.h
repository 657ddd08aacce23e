// A test control of the virtual PC's global heap: caps the largest free block that
// GlobalCompact reports, as on a machine that is short of memory.
#pragma once

#include <optional>

#include "platform/types.h"

namespace hosted {

// From now on GlobalCompact reports at most `bytes`. std::nullopt lifts the cap.
void LimitLargestFreeBlock(std::optional<win::DWORD> bytes);
// The cap in force, if any.
std::optional<win::DWORD> LargestFreeBlockLimit();

} // namespace hosted
