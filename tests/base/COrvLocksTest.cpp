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

namespace
{
// An editor's modal state: records its own depth and the process's when its thread lets go of
// the UI lock.
class RecordingOwner : public COrvModalOwner
{
public:
    int releases = 0;
    int depthAtRelease = -1;

    using COrvModalOwner::DetachModalLoops;

protected:
    void OnUiLockReleased() override
    {
        ++releases;
        depthAtRelease = GetModalDepth();
    }
};
}  // namespace

// An editor closed under its own loop detaches it: the loop still counts in its depth until it
// ends, but not as a loop of the window opened next; that window's own loops do, also when the
// old loop (on another thread) ends first.
TEST(COrvModalScope, ALoopDetachedByAClosedWindowCountsOnlyInTheWholeDepth)
{
    RecordingOwner a;
    std::atomic<int> step{0};
    std::thread old(
        [&]
        {
            const COrvModalOwner::Current message(&a);
            COrvUiLock held;
            const COrvModalScope loop;
            step.store(1);
            while (step.load() != 2)
                std::this_thread::yield();
        });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(a.GetAttachedModalDepth(), 1);
    {
        COrvUiLock closing;
        a.DetachModalLoops();
    }
    EXPECT_EQ(a.GetModalDepth(), 1) << "a detached loop still runs";
    EXPECT_EQ(a.GetAttachedModalDepth(), 0);
    {
        const COrvModalOwner::Current message(&a);
        COrvUiLock held;
        const COrvModalScope next;
        EXPECT_EQ(a.GetModalDepth(), 2);
        EXPECT_EQ(a.GetAttachedModalDepth(), 1);
        step.store(2);
        old.join();
        EXPECT_EQ(a.GetModalDepth(), 1);
        EXPECT_EQ(a.GetAttachedModalDepth(), 1) << "the next window's loop still counts";
    }
    EXPECT_EQ(a.GetModalDepth(), 0);
    EXPECT_EQ(a.GetAttachedModalDepth(), 0);
}

TEST(COrvModalScope, ALoopCountsForTheEditorThatStartedItOnly)
{
    RecordingOwner a, b;
    {
        const COrvModalOwner::Current message(&a);  // one of a's window messages
        COrvUiLock held;
        COrvModalScope modal;
        EXPECT_EQ(a.GetModalDepth(), 1);
        EXPECT_EQ(b.GetModalDepth(), 0) << "another editor's loop does not hold b back";
        EXPECT_EQ(OrvUnownedModalDepth(), 0);
        EXPECT_EQ(OrvModalDepth(), 1);
        {
            // A message of b dispatched by a's loop, which starts a loop of its own.
            const COrvModalOwner::Current inner(&b);
            COrvUiLock handler;
            COrvModalScope nested;
            EXPECT_EQ(b.GetModalDepth(), 1);
            EXPECT_EQ(a.GetModalDepth(), 1);
        }
        EXPECT_EQ(b.GetModalDepth(), 0);
    }
    EXPECT_EQ(a.GetModalDepth(), 0);
    {
        // A loop no editor started holds every editor back.
        COrvModalScope unowned;
        EXPECT_EQ(OrvUnownedModalDepth(), 1);
    }
    EXPECT_EQ(OrvUnownedModalDepth(), 0);
}

TEST(COrvModalScope, TheDepthIsRaisedBeforeTheLockIsLetGo)
{
    RecordingOwner a;
    const COrvModalOwner::Current message(&a);
    {
        COrvUiLock held;
        const COrvModalScope modal;
        EXPECT_EQ(a.releases, 1) << "the loop's start lets go of the lock and tells its owner";
        EXPECT_EQ(a.depthAtRelease, 1) << "what the release delivers is delivered inside the loop";
    }
    EXPECT_EQ(a.releases, 2) << "the end of the message";
    EXPECT_EQ(a.depthAtRelease, 0);
}

namespace
{
// The depths seen each time the calling thread asks for the UI lock, through the lock's thread
// check.
thread_local RecordingOwner* t_watchedOwner = nullptr;
thread_local int t_ownerDepthAtEnter = -1;
thread_local int t_processDepthAtEnter = -1;
void RecordDepthsAtEnter()
{
    if (t_watchedOwner != nullptr)
        t_ownerDepthAtEnter = t_watchedOwner->GetModalDepth();
    t_processDepthAtEnter = OrvModalDepth();
}
}  // namespace

TEST(COrvModalScope, TheDepthIsLoweredOnlyOnceTheLockIsTakenBack)
{
    // The loop's end waits for the lock (another thread may hold it); until it has the lock again
    // the frames below the loop still count as inside it, so no idle pass frees what they use.
    RecordingOwner a;
    const COrvModalOwner::Current message(&a);
    t_watchedOwner = &a;
    {
        COrvUiLock held;
        const COrvModalScope modal;
        COrvUiLock::SetEnterCheck(&RecordDepthsAtEnter);
    }
    // A host port installs its own check again when it is made.
    COrvUiLock::SetEnterCheck(nullptr);
    t_watchedOwner = nullptr;
    EXPECT_EQ(t_ownerDepthAtEnter, 1) << "the editor's depth while its loop's end waits for the lock";
    EXPECT_EQ(t_processDepthAtEnter, 1) << "the process's depth while the loop's end waits for the lock";
    EXPECT_EQ(a.GetModalDepth(), 0);
    EXPECT_EQ(OrvModalDepth(), 0);
}

TEST(COrvModalScope, AnOwnerDeletedWhileItsLoopRunsIsForgotten)
{
    auto owner = std::make_unique<RecordingOwner>();
    {
        COrvModalOwner::Current message(owner.get());
        COrvUiLock held;
        const COrvModalScope modal;
        owner.reset();  // a host deleting the instance from inside the loop
        EXPECT_EQ(COrvModalOwner::CurrentOnThisThread(), nullptr);
    }
    EXPECT_EQ(OrvModalDepth(), 0);
    EXPECT_EQ(OrvUnownedModalDepth(), 0);
}

// A host deletes the instance on a worker thread while the editor's loop runs on the UI thread:
// the maker's Release leaves the owner to the frames still running for it, the loop's end and
// the message's release of the lock find it whole, and the last frame deletes it. A release on
// the frames' own thread does the same.
TEST(COrvModalOwner, AnOwnerLetGoWhileItsLoopRunsIsDeletedByItsLastFrame)
{
    class CountedOwner : public RecordingOwner
    {
    public:
        explicit CountedOwner(bool& deleted) : m_deleted(deleted) {}
        ~CountedOwner() override { m_deleted = true; }

    private:
        bool& m_deleted;
    };
    for (const bool onAnotherThread : {true, false})
    {
        SCOPED_TRACE(onAnotherThread ? "let go on another thread" : "let go on the loop's thread");
        bool deleted = false;
        auto* owner = new CountedOwner(deleted);
        {
            const COrvModalOwner::Current message(owner);
            COrvUiLock held;
            {
                const COrvModalScope loop;
                if (onAnotherThread)
                    std::thread([owner] { owner->Release(); }).join();
                else
                    owner->Release();
                EXPECT_FALSE(deleted) << "deleted under its loop";
            }
            EXPECT_FALSE(deleted) << "deleted under the message";
            EXPECT_EQ(owner->GetModalDepth(), 0);
            EXPECT_EQ(COrvModalOwner::CurrentOnThisThread(), owner);
        }
        EXPECT_TRUE(deleted) << "the last frame kept it";
        EXPECT_EQ(OrvModalDepth(), 0);
    }
}
