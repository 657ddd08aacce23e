#include "platform/hosted/kernel/heap_limit.h"

#include <atomic>

namespace hosted {

namespace {

// The cap in bytes plus one; 0 means no cap.
std::atomic<unsigned long long> CapPlusOne{0};

} // namespace

void LimitLargestFreeBlock(std::optional<win::DWORD> bytes) {
    CapPlusOne = bytes ? static_cast<unsigned long long>(*bytes) + 1 : 0;
}

std::optional<win::DWORD> LargestFreeBlockLimit() {
    const unsigned long long cap = CapPlusOne;
    if (cap == 0) return std::nullopt;
    return static_cast<win::DWORD>(cap - 1);
}

} // namespace hosted
