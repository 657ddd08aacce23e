// An owner for a block of the global heap, locked for as long as it is held: unlocked and
// freed when its owner goes, on every path out of the code that took it.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "platform/heap.h"

namespace win {

class HeapBlock {
  public:
    HeapBlock() = default;
    // GlobalAlloc(flags, size), then GlobalLock; Bytes() is empty when either fails.
    HeapBlock(UINT flags, DWORD size) : block_(GlobalAlloc(flags, size)) {
        if (block_ != 0) bytes_ = GlobalLock(block_);
        if (bytes_ != nullptr) size_ = size;
    }
    ~HeapBlock() { Free(); }
    HeapBlock(HeapBlock&& other) noexcept
        : block_(std::exchange(other.block_, HGLOBAL{})),
          bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    HeapBlock& operator=(HeapBlock&& other) noexcept {
        if (this != &other) {
            Free();
            block_ = std::exchange(other.block_, HGLOBAL{});
            bytes_ = std::exchange(other.bytes_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;

    // True when the block was allocated and locked.
    bool Held() const { return bytes_ != nullptr; }
    // The locked bytes as elements of T (empty when not held).
    template <typename T> std::span<T> As() const {
        return {static_cast<T*>(bytes_), size_ / sizeof(T)};
    }
    // Unlocks the block (when it was locked) and frees it now.
    void Free() {
        if (block_ == 0) return;
        if (bytes_ != nullptr) GlobalUnlock(block_);
        GlobalFree(block_);
        block_ = 0;
        bytes_ = nullptr;
        size_ = 0;
    }

  private:
    HGLOBAL block_ = 0;
    void* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace win
