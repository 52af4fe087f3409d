#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/COrvLocks.h"

TEST(COrvMutex, IsRecursiveForItsOwnerAndExcludesOthers)
{
    COrvMutex mutex;
    EXPECT_FALSE(mutex.Lock());  // no handle before Create
    ASSERT_TRUE(mutex.Create());
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());  // the owner may take it again

    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);

    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());  // not owned any more
    EXPECT_TRUE(mutex.Close());
}

TEST(COrvMutex, OnlyTheOwnerUnlocksAndTheLockPassesBetweenThreads)
{
    COrvMutex mutex;
    ASSERT_TRUE(mutex.Create());
    ASSERT_TRUE(mutex.Lock());
    bool strangerUnlocked = true;
    std::thread stranger([&] { strangerUnlocked = mutex.Unlock(); });
    stranger.join();
    EXPECT_FALSE(strangerUnlocked);

    std::atomic<int> stage{0};
    std::thread next(
        [&]
        {
            stage = 1;
            const bool got = mutex.Lock();  // waits for the owner
            stage = got ? 2 : 3;
            mutex.Unlock();
        });
    while (stage.load() == 0)
        std::this_thread::yield();
    // Still waiting while the owner holds it, however many times the waiter gets the processor.
    for (int i = 0; i < 10000 && stage.load() == 1; ++i)
        std::this_thread::yield();
    EXPECT_EQ(stage.load(), 1);
    EXPECT_TRUE(mutex.Unlock());
    next.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_TRUE(mutex.Close());
    EXPECT_FALSE(mutex.Lock());
}

namespace
{
// Whether another thread can take the UI lock now (it gives it back at once).
bool OtherThreadGetsUiLock()
{
    bool got = false;
    std::thread other(
        [&]
        {
            got = COrvUiLock::TryEnter();
            if (got)
                COrvUiLock::Leave();
        });
    other.join();
    return got;
}
}  // namespace

TEST(COrvUiLock, IsRecursiveAndExcludesOtherThreads)
{
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 0);
    {
        COrvUiLock outer;
        COrvUiLock inner;
        EXPECT_EQ(COrvUiLock::HeldByThisThread(), 2);
        EXPECT_FALSE(OtherThreadGetsUiLock());
    }
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 0);
    EXPECT_TRUE(OtherThreadGetsUiLock());
    COrvUiLock::Leave();  // not held: nothing
    EXPECT_TRUE(OtherThreadGetsUiLock());
}

TEST(COrvModalScope, ReleasesEveryHoldForTheModalLoopAndTakesThemBack)
{
    COrvUiLock outer;
    COrvUiLock inner;
    EXPECT_EQ(OrvModalDepth(), 0);
    {
        COrvModalScope modal;
        EXPECT_EQ(COrvUiLock::HeldByThisThread(), 0);
        EXPECT_EQ(OrvModalDepth(), 1);
        // What the idle thread does meanwhile: it can take the lock while the loop runs.
        EXPECT_TRUE(OtherThreadGetsUiLock());
        {
            COrvUiLock handlerInsideTheLoop;  // a message dispatched by the loop
            COrvModalScope nested;
            EXPECT_EQ(OrvModalDepth(), 2);
            EXPECT_EQ(COrvUiLock::HeldByThisThread(), 0);
        }
        EXPECT_EQ(OrvModalDepth(), 1);
        EXPECT_EQ(COrvUiLock::HeldByThisThread(), 0);
    }
    EXPECT_EQ(OrvModalDepth(), 0);
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 2);
}
