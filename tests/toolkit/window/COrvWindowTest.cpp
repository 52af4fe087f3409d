/*
 * Tests COrvWindow's layer stack and composition through a RecordingWindow, whose `presented`
 * vector collects each rectangle handed on for presentation. Each test starts with only the base
 * layer and an empty record, then builds layers with MakeColouredLayer and reads the result with
 * ComposedPixel. The tests cover deferred dirty rectangles merging until FlushDirtyRects,
 * bottom-up blending of visible layers, recomposition when a layer is resized, the results of
 * AddLayer, RemoveLayer, ReplaceLayer and MoveLayer, and layers destroyed by call, by veto or by
 * scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/window/WindowTestSupport.h"

namespace
{

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class COrvWindowTest : public GdiplusTest
{
protected:
    void SetUp() override
    {
        GdiplusTest::SetUp();
        // Clearing drops whatever making the base layer presented, so each test sees only its own
        // rectangles.
        ASSERT_TRUE(m_window.CreateBaseLayer());
        m_window.presented.clear();
    }
    // Destroys the layers while the window still exists.
    void TearDown() override { m_window.DestroyLayers(); }

    // Index 0 is the bottom of the stack; Create and AddLayer append at the end, the top.
    std::vector<COrvWindowLayer*> StackNow() const
    {
        std::vector<COrvWindowLayer*> layers;
        for (int i = 0; i < m_window.GetLayerCount(); ++i)
            layers.push_back(m_window.GetLayer(i));
        return layers;
    }

    RecordingWindow m_window;
};

struct DirtyCase
{
    const char* name;
    std::vector<OrvRect> recorded;
    // The rectangles expected in `presented` after one flush of `recorded`.
    std::vector<OrvRect> presentedAtFlush;
};

TEST_F(COrvWindowTest, PendingRectanglesFlushAsOneComposition)
{
    // Two rectangles merge into their bounding box {0,0,30,30}; a rectangle with no area is
    // dropped. When one is pending, the next replaces it rather than growing it to {1,1,5,20}. A
    // negative corner reaches presentation unclipped.
    const DirtyCase cases[] = {
        {"two rectangles merge", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 30, 30}}},
        {"zero width dropped", {{5, 5, 5, 20}}, {}},
        {"zero height dropped", {{5, 5, 20, 5}}, {}},
        {"an empty pending rectangle is replaced", {{5, 5, 5, 20}, {1, 1, 4, 4}}, {{1, 1, 4, 4}}},
        {"negative corner presented unclipped", {{-5, -5, 10, 10}}, {{-5, -5, 10, 10}}},
        {"nothing recorded", {}, {}},
    };
    for (const DirtyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Passing false defers the rectangle to the next flush instead of composing now.
        for (const OrvRect& r : c.recorded)
            m_window.UpdateRect(r, false);
        EXPECT_TRUE(m_window.presented.empty()) << "not immediate: nothing is composed before the flush";
        m_window.FlushDirtyRects();
        EXPECT_EQ(m_window.presented, c.presentedAtFlush);
        // A flush leaves the pending rectangle all zero, so a second flush presents nothing.
        EXPECT_TRUE(m_window.GetPendingRect() == (OrvRect{0, 0, 0, 0}));
        m_window.presented.clear();
        m_window.FlushDirtyRects();
        EXPECT_TRUE(m_window.presented.empty()) << "a second flush has nothing to do";
    }
}

TEST_F(COrvWindowTest, CompositionBlendsVisibleLayersBottomUpAndClipsAtTheOrigin)
{
    COrvWindowLayer lower, upper, hidden;
    MakeColouredLayer(lower, m_window, {0, 0, 100, 50}, kRed);
    MakeColouredLayer(upper, m_window, {50, 0, 150, 50}, kBlue);
    MakeColouredLayer(hidden, m_window, {0, 0, 200, 100}, 0xFF00FF00u);
    // The hidden layer covers the whole window, so any pixel it touched would show.
    hidden.Hide(false);
    // Passing true composes at once; the rectangle reaches presentation as given, while
    // composition is clipped at the origin.
    m_window.UpdateRect({-10, -10, 200, 100}, true);
    EXPECT_EQ(ComposedPixel(m_window, 10, 10), kRed);
    EXPECT_EQ(ComposedPixel(m_window, 60, 10), kBlue) << "the upper layer covers the lower one";
    EXPECT_EQ(ComposedPixel(m_window, 160, 10), 0u) << "no visible layer there: cleared";
    // Only the colour channels are compared.
    EXPECT_EQ(ComposedPixel(m_window, 10, 70) & 0x00FFFFFFu, 0u) << "the hidden layer contributes nothing";
    ASSERT_EQ(m_window.presented.size(), 1u);
    EXPECT_EQ(m_window.presented[0], (OrvRect{-10, -10, 200, 100}));

    // Only the rectangle asked for is recomposed.
    FillBitmap(*lower.GetContext()->GetBitmap(), kBlue);
    // Only {0,0,20,20} is recomposed, so pixel (10,10) shows the new blue while (30,30) keeps the
    // red from before.
    m_window.UpdateRect({0, 0, 20, 20}, true);
    EXPECT_EQ(ComposedPixel(m_window, 10, 10), kBlue);
    EXPECT_EQ(ComposedPixel(m_window, 30, 30), kRed);
}

TEST_F(COrvWindowTest, LayerResizeRecomposesTheLargerOfOldAndNewArea)
{
    COrvWindowLayer layer;
    // The layer is 50 wide and 30 high at (100,20); after SetSize(80,10) the union of old and new
    // areas is 80 by 30, giving {100,20,180,50}.
    MakeColouredLayer(layer, m_window, {100, 20, 150, 50}, kRed);
    m_window.presented.clear();
    ASSERT_TRUE(layer.SetSize(80, 10, true));
    ASSERT_EQ(m_window.presented.size(), 1u);
    EXPECT_EQ(m_window.presented[0], (OrvRect{100, 20, 180, 50}));
    EXPECT_EQ(layer.GetWidth(), 80);
    EXPECT_EQ(layer.GetHeight(), 10);
}

TEST_F(COrvWindowTest, LayerStackRules)
{
    COrvWindowLayer* base = m_window.GetBaseLayer();
    COrvWindowLayer a, b, c, spare;
    ASSERT_TRUE(a.Create(0, 0, 10, 10, &m_window));
    ASSERT_TRUE(b.Create(0, 0, 10, 10, &m_window));
    ASSERT_TRUE(c.Create(0, 0, 10, 10, &m_window));
    // Without a window, spare stays outside the stack and can be swapped in by ReplaceLayer.
    ASSERT_TRUE(spare.Create(0, 0, 10, 10, nullptr));
    using Layers = std::vector<COrvWindowLayer*>;
    EXPECT_EQ(StackNow(), (Layers{base, &a, &b, &c})) << "Create with a window puts the layer on top";

    struct Step
    {
        const char* name;
        bool (*op)(COrvWindow&, COrvWindowLayer*, COrvWindowLayer*);
        COrvWindowLayer* first;
        COrvWindowLayer* second;
        bool answer;
        Layers after;
    };
    auto add = [](COrvWindow& w, COrvWindowLayer* l, COrvWindowLayer*) { return w.AddLayer(l, false); };
    auto remove = [](COrvWindow& w, COrvWindowLayer* l, COrvWindowLayer*) { return w.RemoveLayer(l, false); };
    auto replace = [](COrvWindow& w, COrvWindowLayer* o, COrvWindowLayer* n) { return w.ReplaceLayer(o, n, false); };
    // MoveLayer's second argument: 0 moves to the top, 1 to the bottom, and 2 moves nothing but
    // still answers true.
    auto toTop = [](COrvWindow& w, COrvWindowLayer* l, COrvWindowLayer*) { return w.MoveLayer(l, 0, false); };
    auto toBottom = [](COrvWindow& w, COrvWindowLayer* l, COrvWindowLayer*) { return w.MoveLayer(l, 1, false); };
    auto nowhere = [](COrvWindow& w, COrvWindowLayer* l, COrvWindowLayer*) { return w.MoveLayer(l, 2, false); };
    // After the first replace, a has left the stack, so replacing it again fails and moving it
    // later fails too.
    const Step steps[] = {
        {"adding a layer already in the stack", add, &b, nullptr, false, {base, &a, &b, &c}},
        {"adding null", add, nullptr, nullptr, false, {base, &a, &b, &c}},
        {"replace keeps the Z position", replace, &a, &spare, true, {base, &spare, &b, &c}},
        {"replace of a missing layer", replace, &a, &spare, false, {base, &spare, &b, &c}},
        {"replace with null", replace, &b, nullptr, false, {base, &spare, &b, &c}},
        {"top to top", toTop, &c, nullptr, true, {base, &spare, &b, &c}},
        {"bottom to bottom", toBottom, base, nullptr, true, {base, &spare, &b, &c}},
        {"where 2 moves nothing", nowhere, &spare, nullptr, true, {base, &spare, &b, &c}},
        {"middle to top", toTop, &spare, nullptr, true, {base, &b, &c, &spare}},
        {"top to bottom", toBottom, &spare, nullptr, true, {&spare, base, &b, &c}},
        {"moving a missing layer", toTop, &a, nullptr, false, {&spare, base, &b, &c}},
        {"removing", remove, &b, nullptr, true, {&spare, base, &c}},
        {"removing twice", remove, &b, nullptr, false, {&spare, base, &c}},
        {"adding goes on top", add, &a, nullptr, true, {&spare, base, &c, &a}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.op(m_window, s.first, s.second), s.answer);
        EXPECT_EQ(StackNow(), s.after);
    }
    // a is back in the stack through the final add, while b was removed and no longer knows its
    // window.
    EXPECT_EQ(a.GetWindow(), &m_window);
    EXPECT_EQ(b.GetWindow(), nullptr) << "a removed layer forgets its window";

    // A destroyed layer leaves the stack, so its freed buffer is never composed.
    ASSERT_TRUE(c.Destroy());
    EXPECT_EQ(StackNow(), (Layers{&spare, base, &a}));
    // Composing after the destroy would read c's freed buffer if c were still stacked.
    m_window.UpdateRect({0, 0, 200, 100}, true);
}

struct RefusingLayer : COrvWindowLayer
{
    bool refuse = true;
    // Returning false vetoes Destroy; the layer stays created, visible and stacked.
    bool OnDestroy() override { return !refuse; }
};

TEST_F(COrvWindowTest, DestroyRefusedByTheLayerChangesNothing)
{
    RefusingLayer layer;
    ASSERT_TRUE(layer.Create(5, 5, 10, 10, &m_window));
    // Made visible first so the refused destroy can be seen to keep it visible.
    layer.Show(false);
    EXPECT_FALSE(layer.Destroy());
    EXPECT_TRUE(layer.IsCreated());
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(m_window.GetLayer(m_window.GetLayerCount() - 1), &layer);
    layer.refuse = false;
    EXPECT_TRUE(layer.Destroy());
    // Only the base layer remains.
    EXPECT_EQ(m_window.GetLayerCount(), 1);
    EXPECT_FALSE(layer.Destroy()) << "not created any more";
}

TEST_F(COrvWindowTest, LayerDestroyedBeforeItsWindowLeavesNothingBehind)
{
    // Declared after the window's base layer exists; destroyed first by scope.
    {
        // The layer's destructor must take it off the stack; the composition below would otherwise
        // still show its red.
        COrvWindowLayer layer;
        MakeColouredLayer(layer, m_window, {0, 0, 10, 10}, kRed);
    }
    EXPECT_EQ(m_window.GetLayerCount(), 1);
    m_window.UpdateRect({0, 0, 200, 100}, true);
    EXPECT_NE(ComposedPixel(m_window, 5, 5), kRed);
}

}  // namespace
