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

TEST(COrvMutex, AnAbandonedMutexCountsAsAcquired)
{
    COrvMutex mutex;
    ASSERT_TRUE(mutex.Create());
    std::thread owner([&] { ASSERT_TRUE(mutex.Lock()); });  // ends without unlocking
    owner.join();
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    // Usable as usual afterwards.
    std::atomic<bool> got{false};
    std::thread next([&] {
        got = mutex.Lock();
        mutex.Unlock();
    });
    next.join();
    EXPECT_TRUE(got);
    mutex.Close();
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
