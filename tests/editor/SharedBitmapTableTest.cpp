// The process's skin bitmap table: untouched by making editors, filled once by the first editor
// opened, shared by every other open one, emptied by the last close; a failed image leaves an
// empty bitmap and loading goes on; and the skin index that parameter 13 selects.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <windows.h>

#include "core/UnitPlugin.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/skins/SharedBitmapTable.h"
#include "base/OrvModule.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/window/EditorTestSupport.h"

namespace
{
using nuvq::skins::kNumBitmaps;
using nuvq::skins::SharedBitmaps;

// The images come from this program's own resources (SharedBitmapTableTest.rc).
class SharedBitmapTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousModule = OrvGetModuleHandle();
        OrvSetModuleHandle(GetModuleHandleA(nullptr));
        m_host = MakeHostWindow();  // also registers the host class before any thread needs it
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_host);
        PumpMessages();
        OrvSetModuleHandle(m_previousModule);
    }

    static CR4417FxVstEditor* EditorOf(CR4417FxVst& plugin)
    {
        return static_cast<CR4417FxVstEditor*>(plugin.getEditor());
    }

    static std::vector<COrvBmp*> Entries() { return {SharedBitmaps(), SharedBitmaps() + kNumBitmaps}; }
    static bool AllNull()
    {
        for (COrvBmp* entry : Entries())
            if (entry != nullptr)
                return false;
        return true;
    }

    // Plug-ins made, their editors opened in a window of the thread, closed and deleted, on four
    // threads at once, as hosts do.
    static void OpenAndCloseEditorsOnFourThreads()
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                []
                {
                    const HWND host = MakeHostWindow();
                    for (int i = 0; i < 10; ++i)
                    {
                        auto plugin = nuvq_test::MakePlugin();
                        EditorOf(*plugin)->open(host);
                        EditorOf(*plugin)->close();
                    }
                    DestroyWindow(host);
                    PumpMessages();
                });
        for (std::thread& thread : threads)
            thread.join();
    }

    HWND m_host = nullptr;

private:
    HINSTANCE m_previousModule = nullptr;
};

TEST_F(SharedBitmapTableTest, MakingAndDeletingEditorsLoadsNothing)
{
    ASSERT_TRUE(AllNull());
    auto first = nuvq_test::MakePlugin();  // each plug-in makes its editor
    auto second = nuvq_test::MakePlugin();
    EXPECT_TRUE(AllNull());
    first.reset();
    EXPECT_TRUE(AllNull());
}

TEST_F(SharedBitmapTableTest, TwoOpenEditorsShareOneTableLoadedOnceAndTheLastCloseEmptiesIt)
{
    ASSERT_TRUE(AllNull());
    auto first = nuvq_test::MakePlugin();
    auto second = nuvq_test::MakePlugin();
    ASSERT_TRUE(EditorOf(*first)->open(m_host));
    const std::vector<COrvBmp*> loaded = Entries();
    for (int id = 0; id < kNumBitmaps; ++id)
        ASSERT_NE(loaded[id], nullptr) << id;

    ASSERT_TRUE(EditorOf(*second)->open(m_host));
    EXPECT_EQ(Entries(), loaded) << "the second editor loads nothing";
    ASSERT_TRUE(EditorOf(*first)->open(m_host));
    EditorOf(*first)->close();
    EXPECT_EQ(Entries(), loaded) << "closing one editor, even one opened twice, leaves the table to the other";
    EditorOf(*first)->close();
    EXPECT_EQ(Entries(), loaded) << "a second close releases nothing more";
    EditorOf(*second)->close();
    EXPECT_TRUE(AllNull());

    ASSERT_TRUE(EditorOf(*first)->open(m_host));
    EXPECT_NE(SharedBitmaps()[1], nullptr) << "opening again fills the table again";
    first.reset();  // deleting an open editor closes it
    EXPECT_TRUE(AllNull());
}

TEST_F(SharedBitmapTableTest, AFailedImageLeavesAnEmptyBitmapAndLoadingGoesOn)
{
    auto plugin = nuvq_test::MakePlugin();
    ASSERT_TRUE(EditorOf(*plugin)->open(m_host));
    COrvBmp* const* table = SharedBitmaps();
    // Ids 1 and 182 exist here; everything before, between and after them fails.
    for (int id = 0; id < kNumBitmaps; ++id)
    {
        SCOPED_TRACE(id);
        ASSERT_NE(table[id], nullptr);
        const int expected = (id == 1 || id == kNumBitmaps - 1) ? 2 : 0;
        EXPECT_EQ(table[id]->GetWidth(), expected);
        EXPECT_EQ(table[id]->GetHeight(), expected);
    }
}

TEST_F(SharedBitmapTableTest, EditorsOpenedAndClosedOnManyThreadsAtOnceNeverReloadOrLoseTheTable)
{
    nuvq::skins::AcquireSharedBitmapTable();  // held throughout: the count never falls to 0
    const std::vector<COrvBmp*> loaded = Entries();
    OpenAndCloseEditorsOnFourThreads();
    EXPECT_EQ(Entries(), loaded);
    nuvq::skins::ReleaseSharedBitmapTable();
    EXPECT_TRUE(AllNull());

    // With no holder, the racing first and last users still leave an empty table behind.
    OpenAndCloseEditorsOnFourThreads();
    EXPECT_TRUE(AllNull());
}

TEST(BackgroundIndexTest, ParameterThirteenSelectsTheSkin)
{
    const struct
    {
        float value;
        int32_t skin;
    } cases[] = {
        {0.0f, 0},
        {0.2f, 1},
        {0.4f, 2},
        {0.6f, 3},
        {0.8f, 4},
        {1.0f, 5},  // the stored steps k / 5
        {13.0f / 72.0f - 0.001f, 0},
        {13.0f / 72.0f + 0.001f, 1},  // the first boundary
        {-1.0f, 0},
        {2.0f, 5},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nuvq::skins::BackgroundIndexOf(c.value), c.skin) << c.value;
}
}  // namespace
