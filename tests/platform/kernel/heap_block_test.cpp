// win::HeapBlock, the owner of a locked block of the global heap: its bytes are the block's
// size, it is empty when the heap has no such block, and a move hands the block over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/heap_block.h"
#include "platform/hosted/kernel/heap_limit.h"

namespace {

TEST(HeapBlock, HoldsTheLockedBytesOfItsSize) {
    win::HeapBlock block(win::GHND, 10240);
    ASSERT_TRUE(block.Held());
    EXPECT_EQ(block.As<char>().size(), 10240u);
    EXPECT_EQ(block.As<std::uint32_t>().size(), 10240u / 4);
    const auto bytes = block.As<unsigned char>();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
        << "GHND blocks start zeroed";
    bytes[10239] = 7; // the whole size can be written

    win::HeapBlock taker(std::move(block));
    EXPECT_FALSE(block.Held());
    EXPECT_TRUE(block.As<char>().empty());
    ASSERT_TRUE(taker.Held());
    EXPECT_EQ(taker.As<unsigned char>()[10239], 7);
    taker.Free();
    EXPECT_FALSE(taker.Held());
    taker.Free(); // freeing twice frees once
}

TEST(HeapBlock, IsEmptyWhenTheHeapHasNoSuchBlock) {
    hosted::LimitLargestFreeBlock(4096);
    win::HeapBlock tooLarge(win::GHND, 4097);
    win::HeapBlock fits(win::GHND, 4096);
    hosted::LimitLargestFreeBlock(std::nullopt);
    EXPECT_FALSE(tooLarge.Held());
    EXPECT_TRUE(tooLarge.As<char>().empty());
    EXPECT_TRUE(fits.Held());
}

} // namespace
