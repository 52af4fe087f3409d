/*
 * Tests the character grid field in its two modes. Create makes a value field: keys step its
 * number and vertical drags change it like a linear knob. CreateEditable makes a text field: a
 * double click opens editing, Enter reports the text, and Escape, focus loss or CancelEdit drop
 * the edit without a report. A fake clock installed in SetUp drives the drag speed, which depends
 * on pauses, and the caret blink; TearDown restores the system calls. The last test runs an
 * editable field in a real editor window. Windows key messages are posted to the key window that
 * the field takes its focus through, and the owner writes each committed text back.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"

namespace
{

// One pointer move of a drag, with the modifier keys held during it.
struct Move
{
    int x;
    int y;
    ModifierKeys modifiers;
};

// Value fields of 20 columns of 6 x 8 glyphs at (10, 10), range 0..1279, step 10; editable
// fields of 4 columns, range 0..100, coarse step 1, fine step 0.1.
class CharEditTextTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_glyphs, 6, 8, 128));
        // 20 columns of 6-pixel glyphs make the field 120 x 8 pixels.
        m_layout = COrvCtrlCharEditText::Layout{10, 10, 0, 0, &m_glyphs, nullptr, 0, 0, 0, 0, 1, 20, 0, 1279, 10,
            {0, 0, 0, 0}, 0, 0xFF3F3F3Fu, 0xFFA1D1F7u, 1.0f, 0.1f, 0};
        m_editable = m_layout;
        m_editable.columns = 4;
        m_editable.max = 100;
        // A step of 0 is refused by Create but accepted by CreateEditable, as the creation test
        // checks.
        m_editable.valueStep = 0;
        // Starts the fake time at 100000 ms. Tests move it forward through FakeClock::now.
        FakeClock::Install(100000);
    }
    void TearDown() override
    {
        OrvSystemCallsRestore();
        ControlTest::TearDown();
    }
    // Events are cleared after SetData so that its report does not count in the test.
    void MakeEditable(const char* text)
    {
        ASSERT_TRUE(m_field.CreateEditable(&m_editable, 'edit', 0));
        Place(m_field);
        m_field.SetData(const_cast<char*>(text), true);
        m_listener.events.clear();
    }
    // Follows the double click with its release so that no press is left open. The events are then
    // cleared so that only what comes next is seen.
    void DoubleClick()
    {
        m_field.OnLButtonDblClk(g_pOrvMouse, 1, 1, 0);
        m_field.OnLButtonUp(g_pOrvMouse, 1, 1, 0);
        m_listener.events.clear();
    }
    // Reads the field's own text buffer, not the engine's edit copy.
    std::string Text() { return static_cast<const char*>(m_field.GetData()); }

    COrvBmp m_glyphs;
    COrvCtrlCharEditText::Layout m_layout{};
    COrvCtrlCharEditText::Layout m_editable{};
    COrvCtrlCharEditText m_field;
};

TEST_F(CharEditTextTest, CreationRefusesEveryBadLayout)
{
    COrvBmp empty;
    COrvBmp shortStrip;
    ASSERT_TRUE(MakeIndexedStrip(shortStrip, 6, 1, 100));
    using L = COrvCtrlCharEditText::Layout;
    const struct
    {
        const char* what;
        void (*spoil)(L&, COrvBmp&, COrvBmp&);
        // Whether CreateEditable refuses the spoiled layout as well. Only the value step is
        // checked for value fields alone.
        bool editableToo;
    } cases[] = {
        {"no glyphs", [](L& l, COrvBmp&, COrvBmp&) { l.glyphs = nullptr; }, true},
        {"glyphs without pixels", [](L& l, COrvBmp& e, COrvBmp&) { l.glyphs = &e; }, true},
        {"fewer rows than 128 glyphs", [](L& l, COrvBmp&, COrvBmp& s) { l.glyphs = &s; }, true},
        {"rows 0", [](L& l, COrvBmp&, COrvBmp&) { l.rows = 0; }, true},
        {"columns 0", [](L& l, COrvBmp&, COrvBmp&) { l.columns = 0; }, true},
        {"columns -3", [](L& l, COrvBmp&, COrvBmp&) { l.columns = -3; }, true},
        {"max below min", [](L& l, COrvBmp&, COrvBmp&) { l.max = -1; }, true},
        {"cells beyond reach", [](L& l, COrvBmp&, COrvBmp&) { l.rows = l.columns = 0x10000; }, true},
        {"negative glyph width", [](L& l, COrvBmp&, COrvBmp&) { l.glyphWidth = -6; }, true},
        {"negative height", [](L& l, COrvBmp&, COrvBmp&) { l.height = -8; }, true},
        {"value step 0", [](L& l, COrvBmp&, COrvBmp&) { l.valueStep = 0; }, false},
        {"value step -10", [](L& l, COrvBmp&, COrvBmp&) { l.valueStep = -10; }, false},
    };
    for (const auto& c : cases)
    {
        L layout = m_layout;
        c.spoil(layout, empty, shortStrip);
        COrvCtrlCharEditText field;
        EXPECT_FALSE(field.Create(&layout, 'edit', 0)) << c.what;
        EXPECT_FALSE(field.IsCreated()) << c.what;
        // A refused field allocates no text buffer.
        EXPECT_EQ(field.GetData(), nullptr) << c.what;
        EXPECT_EQ(field.CreateEditable(&layout, 'edit', 0), !c.editableToo) << "editable, " << c.what;
    }
    COrvCtrlCharEditText field;
    EXPECT_FALSE(field.Create(nullptr, 'edit', 0));
    EXPECT_FALSE(field.CreateEditable(nullptr, 'edit', 0));

    ASSERT_TRUE(field.Create(&m_layout, 'edit', 0));
    EXPECT_EQ(OrvRectWidth(field.GetRect()), 120);
    EXPECT_EQ(OrvRectHeight(field.GetRect()), 8);
    COrvCtrlCharEditText editable;
    ASSERT_TRUE(editable.CreateEditable(&m_editable, 'edit', 0));
    // Four columns plus one cell for the caret: (4 + 1) x 6 = 30 pixels.
    EXPECT_EQ(OrvRectWidth(editable.GetRect()), 30) << "one cell more for the caret";
    EXPECT_TRUE(editable.m_bFocusOnClick);
}

TEST_F(CharEditTextTest, ValueFieldKeysStepAndClamp)
{
    ASSERT_TRUE(CreatePlaced(m_field, m_layout, 'edit'));
    const struct
    {
        int32_t value;
        KeyCode key;
        bool handled;
        std::vector<int32_t> reports;
    } cases[] = {
        {1275, kKeyUp, true, {1279}},
        {1275, kKeyRight, true, {1279}},
        {0, kKeyLeft, true, {}},
        {0, kKeyDown, true, {}},
        {500, kKeyDown, true, {490}},
        {500, kKeyUp, true, {510}},
        {500, kKeyEnter, false, {}},
    };
    for (const auto& c : cases)
    {
        m_field.SetValue(c.value, false);
        m_listener.events.clear();
        EXPECT_EQ(m_field.OnKeyDown(c.key, 0, 0), c.handled) << c.value << " key " << c.key;
        EXPECT_EQ(m_listener.Values(), c.reports) << c.value << " key " << c.key;
        m_listener.events.clear();
        // A repeat must report exactly what the first press reported.
        m_field.OnKeyRepeat(c.key, 0, 0);
        EXPECT_EQ(m_listener.Values(), c.reports) << "repeat, " << c.value << " key " << c.key;
    }
    m_field.SetValue(500, false);
    // A press starts a drag. Keys are still taken but do nothing until the release.
    m_field.OnLButtonDown(g_pOrvMouse, 1, 1, 0);
    m_listener.events.clear();
    EXPECT_TRUE(m_field.OnKeyDown(kKeyUp, 0, 0));
    EXPECT_TRUE(m_listener.events.empty()) << "keys wait while the mouse drags";
    m_field.OnLButtonUp(g_pOrvMouse, 1, 1, 0);
}

TEST_F(CharEditTextTest, ValueFieldDragsLikeALinearKnob)
{
    ASSERT_TRUE(CreatePlaced(m_field, m_layout, 'edit'));
    m_field.SetValue(37, false);
    m_field.OnLButtonDown(g_pOrvMouse, 5, 5, 0);
    // Starting from 37 at step 10, the reports are 40 after one pixel up, 60 two pixels later, 61
    // for one pixel with Shift, and 0 once the pointer is far below.
    for (const Move& m : std::vector<Move>{{5, 4, 0}, {5, 2, 0}, {5, 1, kModifierShift}, {5, 500, 0}})
        m_field.OnMouseMove(g_pOrvMouse, m.x, m.y, m.modifiers);
    m_field.OnLButtonUp(g_pOrvMouse, 5, 500, 0);
    EXPECT_EQ(m_listener.events,
        (Events{{"begin", 0}, {"value", 40}, {"value", 60}, {"value", 61}, {"value", 0}, {"end", 0}, {"editend", 0}}));

    m_listener.hasDefault = true;
    m_listener.defaultValue = 640;
    m_listener.events.clear();
    // Ctrl with the press starts the drag at the owner's default of 640, so one pixel up reports
    // 650.
    m_field.OnLButtonDown(g_pOrvMouse, 5, 5, kModifierCtrl);
    m_field.OnMouseMove(g_pOrvMouse, 5, 4, 0);
    m_field.OnLButtonUp(g_pOrvMouse, 5, 4, 0);
    EXPECT_EQ(m_field.GetValue(), 640);
    EXPECT_EQ(m_listener.Values(), (std::vector<int32_t>{650})) << "Ctrl+click: the drag starts at the default";
}

TEST_F(CharEditTextTest, EditableDragSlowsAfterPausesThroughTheClock)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<DWORD, int>> moves;  // ms since the last event, pixels up (down < 0)
        ModifierKeys modifiers;
        std::vector<int32_t> reports;
    } cases[] = {
        {"moves 10 ms apart: the coarse step per pixel", {{10, 1}, {10, 1}, {10, 3}}, 0, {51, 52, 55}},
        {"a move after 200 ms: a quarter step per pixel", {{200, 8}}, 0, {52}},
        {"after 1600 ms and more: 1/32 step per pixel", {{5000, 64}}, 0, {52}},
        {"a clock that went back counts as no pause", {{static_cast<DWORD>(-50), 2}}, 0, {52}},
        {"Shift: the fine step whatever the pause", {{10, 10}, {900, 10}}, kModifierShift, {51, 52}},
        {"downward and clamped at min", {{10, -80}}, 0, {0}},
    };
    for (const auto& c : cases)
    {
        COrvCtrlCharEditText field;
        ASSERT_TRUE(field.CreateEditable(&m_editable, 'edit', 0));
        Place(field);
        field.SetValue(50, false);
        m_listener.events.clear();
        int y = 100;
        field.OnLButtonDown(g_pOrvMouse, 5, y, 0);
        for (const auto& m : c.moves)
        {
            // DWORD arithmetic wraps, so adding static_cast<DWORD>(-50) moves the fake clock 50 ms
            // back.
            FakeClock::now += m.first;
            y -= m.second;
            EXPECT_TRUE(field.OnMouseMove(g_pOrvMouse, 5, y, c.modifiers));
        }
        field.OnLButtonUp(g_pOrvMouse, 5, y, 0);
        EXPECT_EQ(m_listener.Values(), c.reports) << c.what;
        EXPECT_EQ(m_listener.events.back(), (RecordingListener::Event{"editend", 0})) << c.what;
        // Each field leaves the layer before it goes out of scope.
        m_layer.RemoveControl(&field);
    }
}

TEST_F(CharEditTextTest, DoubleClickEditsEnterReportsEscapeAndFocusLossDrop)
{
    MakeEditable("ABC");
    DoubleClick();
    ASSERT_TRUE(m_field.IsEditing());
    COrvEditTextEngine& engine = m_field.GetEngine();
    EXPECT_STREQ(engine.GetText(), "ABC");
    // The double click selects all three characters, so the first typed 'X' replaces them.
    EXPECT_EQ(engine.GetSelectionStart(), 0);
    EXPECT_EQ(engine.GetSelectionEnd(), 3);
    EXPECT_EQ(engine.GetCaret(), 3);
    EXPECT_EQ(m_field.GetFocusIndex(), 1);
    EXPECT_TRUE(m_field.OnChar('X'));
    EXPECT_STREQ(engine.GetText(), "X");
    EXPECT_EQ(engine.GetCaret(), 1);
    EXPECT_TRUE(m_field.OnKeyDown(kKeyEnter, 0, 0));
    EXPECT_FALSE(m_field.IsEditing());
    EXPECT_EQ(m_listener.events, (Events{{"data", 0}}));
    EXPECT_STREQ(static_cast<const char*>(m_listener.lastData), "X");
    // Enter reports the edited text. The field's own text changes only when the owner sets it.
    EXPECT_EQ(Text(), "ABC") << "the field shows its text until the owner sets it";

    using End = void (*)(COrvCtrlCharEditText&);
    const End dropped[] = {
        [](COrvCtrlCharEditText& f) { f.OnKeyDown(kKeyEscape, 0, 0); },
        [](COrvCtrlCharEditText& f) { static_cast<COrvControl&>(f).OnKeyFocusKilled(nullptr); },
        [](COrvCtrlCharEditText& f) { f.CancelEdit(); },
    };
    for (End end : dropped)
    {
        DoubleClick();
        ASSERT_TRUE(m_field.IsEditing());
        m_field.OnChar('Y');
        end(m_field);
        EXPECT_FALSE(m_field.IsEditing());
        EXPECT_EQ(m_listener.events, Events{}) << "no report";
        EXPECT_EQ(Text(), "ABC");
    }

    // With double-click editing off, a double click takes the capture like a press, and the
    // release gives it back.
    m_field.m_bDoubleClickEdit = false;
    m_field.OnLButtonDblClk(g_pOrvMouse, 1, 1, 0);
    EXPECT_FALSE(m_field.IsEditing()) << "then a double click is a press";
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &m_field);
    m_field.OnLButtonUp(g_pOrvMouse, 1, 1, 0);
}

TEST_F(CharEditTextTest, WhileEditingTheMouseSelectsAndTheCaretBlinksWithTicks)
{
    MakeEditable("ABCD");
    DoubleClick();
    // With 6-pixel cells, x 7 falls in cell 1 and x 20 in cell 3, which selects 1..3.
    m_field.OnLButtonDown(g_pOrvMouse, 7, 1, 0);
    m_field.OnMouseMove(g_pOrvMouse, 20, 1, 0);
    m_field.OnLButtonUp(g_pOrvMouse, 20, 1, 0);
    EXPECT_EQ(m_field.GetEngine().GetSelectionStart(), 1);
    EXPECT_EQ(m_field.GetEngine().GetSelectionEnd(), 3);
    EXPECT_TRUE(m_listener.Values().empty()) << "no value drag while editing";
    m_field.OnKeyDown(kKeyRight, 0, 0);
    // The caret left of cell 3, over the right column of C; ticks redraw the field.
    for (int tick = 0; tick < 12; ++tick)
        m_field.OnTick(16);
    EXPECT_EQ(PixelOfLayer(10 + 17, 12), 0xFFA1D1F7u);
    m_field.OnTick(16);
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 17, 12)), 'C') << "hidden at the 13th tick";
}

TEST_F(CharEditTextTest, DrawsRowsOfGlyphsAndOtherBytesAsThePlaceholder)
{
    m_layout.rows = 2;
    m_layout.columns = 3;
    ASSERT_TRUE(CreatePlaced(m_field, m_layout, 'edit'));
    EXPECT_EQ(OrvRectHeight(m_field.GetRect()), 16);
    char* text = static_cast<char*>(m_field.GetData());
    // The literal is split so that \xC3 ends the escape. Written as one piece, the following D and
    // E would be read as more hex digits. The byte is above 127 and is drawn as '?'.
    std::copy_n("AB\xC3"
                "DE",
        5, text);
    m_field.SetDirty(true);
    m_field.Update(false, false);
    // The text buffer holds the rows one after the other, three bytes to a row. The sixth cell
    // holds a zero and shows glyph 0.
    const int expected[2][3] = {{'A', 'B', '?'}, {'D', 'E', 0}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 6 * column + 3, 10 + 8 * row + 4)), expected[row][column])
                << row << "," << column;

    // SetData fills the first row only: at most the columns, the rest of the row cleared, and
    // the second row, which follows at once in the text, kept whole.
    const struct
    {
        const char* data;
        int shown[2][3];
    } sets[] = {{"WXYZ", {{'W', 'X', 'Y'}, {'D', 'E', 0}}}, {"Q", {{'Q', 0, 0}, {'D', 'E', 0}}}};
    for (const auto& set : sets)
    {
        m_field.SetData(const_cast<char*>(set.data), true);
        m_field.Update(false, false);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 6 * column + 3, 10 + 8 * row + 4)), set.shown[row][column])
                    << set.data << " " << row << "," << column;
    }
}

// While the text is edited the pointer is the I-beam over the field: on moves and on the release
// of a press that placed the caret, whatever the owner showed first; a value drag keeps the
// owner's cursor.
TEST_F(CharEditTextTest, TheIBeamShowsWhileTheTextIsEdited)
{
    // An owner that sets the hand cursor on every move, so the test can tell whose cursor is
    // showing.
    struct HandOwner : RecordingListener
    {
        bool OnControlMouseMove(COrvControl*, COrvMouse*, int, int, ModifierKeys) override
        {
            OrvSetCursor(kCursorHand);
            return false;
        }
    } owner;
    MakeEditable("ABCD");
    m_field.SetListener(&owner);
    const HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    m_field.OnMouseMove(g_pOrvMouse, 7, 1, 0);
    EXPECT_EQ(GetCursor(), hand) << "not editing: the owner's cursor";
    DoubleClick();
    ASSERT_TRUE(m_field.IsEditing());
    m_field.OnMouseMove(g_pOrvMouse, 7, 1, 0);
    EXPECT_EQ(GetCursor(), ibeam) << "a move while editing";
    m_field.OnLButtonDown(g_pOrvMouse, 7, 1, 0);
    // The cursor is set to the arrow on purpose, so the release has to bring the I-beam back
    // itself.
    OrvSetCursor(kCursorArrow);
    m_field.OnLButtonUp(g_pOrvMouse, 7, 1, 0);
    EXPECT_EQ(GetCursor(), ibeam) << "the release of a press while editing";
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    m_field.OnKeyDown(kKeyEscape, 0, 0);
    m_field.OnMouseMove(g_pOrvMouse, 7, 1, 0);
    EXPECT_EQ(GetCursor(), hand) << "after the edit";
}

// ---- In-place editing through the editor window's key window ------------------------------------

struct CommittingOwner : RecordingListener
{
    // Acts like a real owner: it records each committed text and writes it back into the field.
    void OnControlDataChanged(COrvControl* control, void* data) override
    {
        RecordingListener::OnControlDataChanged(control, data);
        committed.push_back(static_cast<const char*>(data));
        control->SetData(data, true);
    }
    std::vector<std::string> committed;
};

class EditTextWindowTest : public GdiplusTest
{
};

TEST_F(EditTextWindowTest, PostedKeysTypeEraseCommitAndRevert)
{
    COrvBmp glyphs;
    ASSERT_TRUE(MakeIndexedStrip(glyphs, 6, 8, 128));
    HWND host = MakeHostWindow();
    ASSERT_NE(host, nullptr);
    TickingEditor editor;
    ASSERT_TRUE(editor.open(host));
    HWND window = editor.GetHandle();
    ASSERT_NE(window, nullptr);
    COrvWindowLayer layer;
    COrvCtrlCharEditText field;
    CommittingOwner owner;
    {
        COrvUiLock lock;
        ASSERT_TRUE(layer.Create(100, 0, 200, 80, &editor));
        layer.Show(false);
        // Layer at (100, 0), field at (40, 30) with 16 columns. The client point (142, 32) is
        // therefore two pixels into the field's first cell.
        const COrvCtrlCharEditText::Layout layout{40, 30, 0, 0, &glyphs, nullptr, 0, 0, 0, 0, 1, 16, 0, 0, 0,
            {0, 0, 0, 0}, 0, 0xFF3F3F3Fu, 0xFFA1D1F7u, 1.0f, 0.1f, 0};
        ASSERT_TRUE(field.CreateEditable(&layout, 'edit', 0));
        ASSERT_TRUE(layer.AddControl(&field, false));
        field.SetListener(&owner);
        field.SetData(const_cast<char*>("AB"), false);
        field.Show(true);
    }
    // Double click in the field (client 142, 32), then keys posted to the key window it holds.
    auto startEditing = [&]()
    {
        SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(142, 32));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(142, 32));
        PumpMessages();
        // nullptr when no control holds the key focus, which the ASSERTs below catch.
        HWND keys = editor.GetKeyFocus() != nullptr ? editor.GetKeyFocus()->GetKeyWindow() : nullptr;
        return keys;
    };
    // Messages go through the queue and are pumped, so they reach the key window the same way real
    // typing does.
    auto post = [](HWND keys, std::vector<std::pair<UINT, WPARAM>> messages)
    {
        for (const auto& m : messages)
            PostMessageA(keys, m.first, m.second, 0);
        PumpMessages();
    };

    HWND keys = startEditing();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(field.IsEditing());
    // Down collapses the full selection of "AB" to its end. 'C' and 'x' are typed, Backspace
    // removes the 'x', and 'D' follows, which commits "ABCD".
    post(keys,
        {{WM_KEYDOWN, VK_DOWN}, {WM_CHAR, 'C'}, {WM_CHAR, 'x'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 'D'},
            {WM_KEYDOWN, VK_RETURN}});
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(owner.committed, (std::vector<std::string>{"ABCD"}));
    EXPECT_STREQ(static_cast<const char*>(field.GetData()), "ABCD") << "the owner wrote it back";

    keys = startEditing();
    ASSERT_NE(keys, nullptr);
    post(keys, {{WM_CHAR, 'Z'}, {WM_KEYDOWN, VK_ESCAPE}});
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(owner.committed.size(), 1u) << "Escape reports nothing";
    EXPECT_STREQ(static_cast<const char*>(field.GetData()), "ABCD");
    EXPECT_FALSE(field.HasKeyFocus()) << "the keyboard capture is given back";

    {
        // The field and the layer are destroyed under the UI lock, before the editor window
        // closes.
        COrvUiLock lock;
        field.Destroy();
        layer.Destroy();
    }
    editor.close();
    DestroyWindow(host);
    PumpMessages();
}

}  // namespace
