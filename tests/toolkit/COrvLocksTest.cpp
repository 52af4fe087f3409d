#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "toolkit/COrvLocks.h"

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
    std::thread next([&] {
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

TEST(COrvSemaphore, CountsItsReleases)
{
    COrvSemaphore semaphore(1);
    ASSERT_TRUE(semaphore.IsValid());
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_TRUE(semaphore.Release());
}
