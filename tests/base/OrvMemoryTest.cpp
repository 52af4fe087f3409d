#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/OrvMemory.h"

TEST(OrvAlignedMalloc, AnswersAlignedBlocksAboveTheirDistanceWord)
{
    for (size_t alignment : {size_t{1}, size_t{2}, size_t{8}, size_t{16}, size_t{64}, size_t{4096}})
        for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{0x200200}})
        {
            uint8_t* block = static_cast<uint8_t*>(OrvAlignedMalloc(size, alignment));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            uint64_t distance;
            std::memcpy(&distance, block - 8, sizeof distance);
            EXPECT_GT(distance, 8u);  // more than 8 bytes above the raw block
            EXPECT_LE(distance, 8u + alignment);
            std::memset(block, 0x5A, size);  // the whole size is usable
            OrvAlignedFree(block);
        }
}

TEST(OrvAlignedMalloc, RefusesBadAlignmentsAndSizes)
{
    EXPECT_EQ(OrvAlignedMalloc(100, 0), nullptr);
    EXPECT_EQ(OrvAlignedMalloc(100, 24), nullptr);
    // Adding the 8-byte distance word and the alignment padding to this size would overflow
    // size_t.
    EXPECT_EQ(OrvAlignedMalloc(SIZE_MAX - 4, 16), nullptr);
    OrvAlignedFree(nullptr);
}
