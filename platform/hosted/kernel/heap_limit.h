// A test control of the virtual PC's global heap: caps the largest free block, as on a machine
// that is short of memory. GlobalCompact reports at most the cap and GlobalAlloc gives no block
// larger than it.
#pragma once

#include <optional>

#include "platform/types.h"

namespace hosted {

// From now on the largest free block has at most `bytes`. std::nullopt lifts the cap.
void LimitLargestFreeBlock(std::optional<win::DWORD> bytes);
// The cap in force, if any.
std::optional<win::DWORD> LargestFreeBlockLimit();

} // namespace hosted
