#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <thread>

#include "base/OrvThreadSlot.h"

// Every thread has a value of its own in every slot: 0 where it set none, whatever other threads
// and other slots hold; and reading it leaves the thread's last error as it was.
TEST(COrvThreadSlot, EachThreadAndEachSlotHoldsItsOwnValue)
{
    COrvThreadSlot a;
    COrvThreadSlot b;
    EXPECT_EQ(a.Get(), 0);
    a.Set(5);
    b.Set(-7);
    intptr_t seenByNewThread[2] = {1, 1};
    intptr_t setByNewThread = 0;
    std::thread other(
        [&]
        {
            seenByNewThread[0] = a.Get();
            seenByNewThread[1] = b.Get();
            a.Set(11);
            setByNewThread = a.Get();
        });
    other.join();
    EXPECT_EQ(seenByNewThread[0], 0);
    EXPECT_EQ(seenByNewThread[1], 0);
    EXPECT_EQ(setByNewThread, 11);
    EXPECT_EQ(a.Get(), 5) << "another thread's value is not this one's";
    EXPECT_EQ(b.Get(), -7);

    SetLastError(ERROR_ACCESS_DENIED);
    a.Get();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}
