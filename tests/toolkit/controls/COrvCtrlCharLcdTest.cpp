/*
 * Tests the character LCD readout. Integers, floats and text are turned into glyph cells, up to
 * the layout's length. A vertical drag reports a press mark and then values inside the range.
 * Create refuses bad layouts, and released bitmaps draw nothing. The second fixture opens the
 * in-place edit in a real editor window. A double click creates a child EDIT window hooked to the
 * LCD, and keys posted to it type, move the caret, commit on Return and revert on Escape. Ending
 * the edit unhooks the window at once and destroys it later through the editor window's queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"

namespace
{

constexpr int kGlyphW = 6;
constexpr int kGlyphH = 8;

// By the expectations below, this readout has four 6-pixel cells at (10, 20) and a range of
// 0..100.
COrvCtrlCharLcd::Layout ReadOut(COrvBmp* strip) { return PanelReadOut(strip, 10, 20); }

// The glyph index drawn in each cell (-1: none).
std::vector<int> CellsOf(const std::function<uint32_t(int, int)>& pixel, int x, int y, int cells)
{
    std::vector<int> shown;
    for (int i = 0; i < cells; ++i)
        shown.push_back(FrameIndexOf(pixel(x + i * kGlyphW + kGlyphW / 2, y + kGlyphH / 2)));
    return shown;
}

std::vector<int> Glyphs(const char* text, int cells)
{
    std::vector<int> g;
    // The expected glyph for each cell: the character's code, or -1 past the end of the text.
    for (int i = 0; i < cells; ++i)
        g.push_back(i < static_cast<int>(strlen(text)) ? text[i] : -1);
    return g;
}

class CharLcdTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, kGlyphW, kGlyphH, 128));
    }
    std::vector<int> Shown(COrvCtrlCharLcd& lcd)
    {
        // Redraws the LCD first, so the pixels read match the value just set.
        lcd.Update(true, false);
        return CellsOf([this](int x, int y) { return PixelOfLayer(x, y); }, lcd.GetRect().left, lcd.GetRect().top, 4);
    }
    COrvBmp m_strip;
};

TEST_F(CharLcdTest, TextsDrawOneGlyphPerCharacterUpToTheLength)
{
    struct Case
    {
        const char* what;
        std::function<void(COrvCtrlCharLcd&)> set;
        const char* shown;
    } cases[] = {
        {"SetValue(12345) keeps 4 cells", [](COrvCtrlCharLcd& l) { l.SetValue(12345, true); }, "1234"},
        {"SetValue(-5)", [](COrvCtrlCharLcd& l) { l.SetValue(-5, true); }, "-5"},
        {"SetFloatValue(0.5) as %f", [](COrvCtrlCharLcd& l) { l.SetFloatValue(0.5f, true); }, "0.50"},
        {"SetFloatValue(NaN) shows 0", [](COrvCtrlCharLcd& l) { l.SetFloatValue(std::nanf(""), true); }, "0.00"},
        {"SetData cut to the length", [](COrvCtrlCharLcd& l) { l.SetData(const_cast<char*>("ABCDEFG"), true); },
            "ABCD"},
        {"SetData short", [](COrvCtrlCharLcd& l) { l.SetData(const_cast<char*>("Hz"), true); }, "Hz"},
        {"8-bit characters masked", [](COrvCtrlCharLcd& l) { l.SetData(const_cast<char*>("\xC1"), true); }, "A"},
    };
    for (const Case& c : cases)
    {
        COrvCtrlCharLcd lcd;
        const auto layout = ReadOut(&m_strip);
        ASSERT_TRUE(CreatePlaced(lcd, layout, 'lcd '));
        c.set(lcd);
        EXPECT_EQ(Shown(lcd), Glyphs(c.shown, 4)) << c.what;
        // The LCD leaves the layer before it goes out of scope.
        m_layer.RemoveControl(&lcd);
    }
}

TEST_F(CharLcdTest, VerticalDragsReportInsideTheRange)
{
    struct Case
    {
        const char* what;
        int32_t start;
        std::vector<int> moves;  // pointer y after the press at y 4
        ModifierKeys modifiers;
        std::vector<int32_t> values;
    } cases[] = {
        {"3 px up, coarse 10 from 40", 40, {1}, 0, {COrvCtrlCharLcd::kPressMark, 70}},
        {"3 px up with Shift", 40, {1}, kModifierShift, {COrvCtrlCharLcd::kPressMark, 43}},
        {"stops at max while the drag goes on", 40, {-6, -30, -29, -25}, 0, {COrvCtrlCharLcd::kPressMark, 100}},
        {"back below max only after the overshoot", 90, {2, 3, 6}, 0, {COrvCtrlCharLcd::kPressMark, 100, 70}},
        {"stops at min", 10, {100000, 2000000000}, 0, {COrvCtrlCharLcd::kPressMark, 0}},
        {"no move, no value", 40, {4}, 0, {COrvCtrlCharLcd::kPressMark}},
    };
    for (const Case& c : cases)
    {
        COrvCtrlCharLcd lcd;
        const auto layout = ReadOut(&m_strip);
        ASSERT_TRUE(CreatePlaced(lcd, layout, 'lcd '));
        lcd.SetValue(c.start, false);
        m_listener.events.clear();
        ASSERT_TRUE(lcd.OnLButtonDown(g_pOrvMouse, 3, 4, c.modifiers));
        for (int y : c.moves)
            lcd.OnMouseMove(g_pOrvMouse, 3, y, c.modifiers);
        EXPECT_EQ(m_listener.Values(), c.values) << c.what;
        // The release point does not matter. The release always ends the gesture with "end".
        lcd.OnLButtonUp(g_pOrvMouse, 3, 0, c.modifiers);
        ASSERT_GE(m_listener.events.size(), 2u);
        EXPECT_EQ(m_listener.events.front().what, "begin") << c.what;
        EXPECT_EQ(m_listener.events.back().what, "end") << c.what << ": the release ends the gesture";
        for (int32_t v : m_listener.Values())
        {
            if (v != COrvCtrlCharLcd::kPressMark)
            {
                EXPECT_TRUE(v >= 0 && v <= 100) << c.what << ": " << v;
            }
        }
        m_layer.RemoveControl(&lcd);
    }
}

TEST_F(CharLcdTest, ADoubleClickWithoutAWindowIsAPress)
{
    COrvCtrlCharLcd lcd;
    const auto layout = ReadOut(&m_strip);
    ASSERT_TRUE(CreatePlaced(lcd, layout, 'lcd '));
    EXPECT_TRUE(lcd.OnLButtonDblClk(g_pOrvMouse, 3, 4, 0));
    EXPECT_FALSE(lcd.IsEditing());
    // With no window to hold an edit, only the press mark is reported.
    EXPECT_EQ(m_listener.Values(), (std::vector<int32_t>{COrvCtrlCharLcd::kPressMark}));
    lcd.OnLButtonUp(g_pOrvMouse, 3, 4, 0);
}

TEST_F(CharLcdTest, BadLayoutsAreRefused)
{
    COrvBmp empty;
    COrvBmp shortStrip;
    ASSERT_TRUE(MakeIndexedStrip(shortStrip, kGlyphW, kGlyphH, 100));
    struct Case
    {
        const char* what;
        std::function<void(COrvCtrlCharLcd::Layout&)> spoil;
    } cases[] = {
        {"no glyph strip", [](COrvCtrlCharLcd::Layout& l) { l.glyphStrip = nullptr; }},
        {"a strip without pixels", [&](COrvCtrlCharLcd::Layout& l) { l.glyphStrip = &empty; }},
        {"a strip of fewer than 128 glyphs",
            [&](COrvCtrlCharLcd::Layout& l) { l.glyphStrip = &shortStrip, l.height = kGlyphH; }},
        {"glyphs taller than the strip holds", [](COrvCtrlCharLcd::Layout& l) { l.height = kGlyphH + 1; }},
        {"negative height", [](COrvCtrlCharLcd::Layout& l) { l.height = -1; }},
        {"no width", [](COrvCtrlCharLcd::Layout& l) { l.width = 0; }},
        {"cells wider than the control", [](COrvCtrlCharLcd::Layout& l) { l.length = 5; }},
        {"no cells", [](COrvCtrlCharLcd::Layout& l) { l.length = 0; }},
        {"more cells than the edit buffer",
            [](COrvCtrlCharLcd::Layout& l) { l.length = 1024, l.width = 1024 * kGlyphW; }},
        {"no lines", [](COrvCtrlCharLcd::Layout& l) { l.lineCount = 0; }},
        {"min above max", [](COrvCtrlCharLcd::Layout& l) { l.min = 101; }},
    };
    for (const Case& c : cases)
    {
        COrvCtrlCharLcd lcd;
        auto layout = ReadOut(&m_strip);
        c.spoil(layout);
        EXPECT_FALSE(lcd.Create(&layout, 'lcd ', 0)) << c.what;
        EXPECT_FALSE(lcd.IsCreated()) << c.what;
        // A refused LCD keeps no text.
        EXPECT_EQ(lcd.GetText(), nullptr) << c.what;
    }
    COrvCtrlCharLcd lcd;
    EXPECT_FALSE(lcd.Create(nullptr, 'lcd ', 0)) << "no layout";
}

TEST_F(CharLcdTest, AReleasedBitmapDrawsNothing)
{
    COrvBmp background;
    // A one-frame background, so empty cells read 0 instead of -1 until the bitmaps are released.
    ASSERT_TRUE(MakeIndexedStrip(background, 24, 8, 1));
    COrvCtrlCharLcd lcd;
    auto layout = ReadOut(&m_strip);
    layout.background = &background;
    ASSERT_TRUE(CreatePlaced(lcd, layout, 'lcd '));
    lcd.SetData(const_cast<char*>("AB"), true);
    EXPECT_EQ(Shown(lcd), (std::vector<int>{'A', 'B', 0, 0})) << "text over the background (frame 0)";
    background.Release();
    m_strip.Release();
    // With both bitmaps released, the LCD clears its rectangle and draws no glyph.
    EXPECT_EQ(Shown(lcd), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(PixelOfLayer(12, 22), 0u) << "cleared, nothing drawn";
}

// ---- In place, in a real editor window ---------------------------------------------------------

struct TextListener : RecordingListener
{
    // Every committed text, in order, before RecordingListener sees it.
    std::vector<std::string> texts;
    void OnControlDataChanged(COrvControl* control, void* data) override
    {
        texts.emplace_back(static_cast<const char*>(data));
        RecordingListener::OnControlDataChanged(control, data);
    }
};

class CharLcdEditTest : public GdiplusTest
{
protected:
    void SetUp() override
    {
        GdiplusTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, kGlyphW, kGlyphH, 128));
        m_host = MakeHostWindow();
        ASSERT_TRUE(m_editor.open(m_host));
        COrvUiLock lock;
        // Layer at (100, 10), LCD at (10, 20) in it. Mouse therefore adds 110 and 30 to display
        // points.
        ASSERT_TRUE(m_layer.Create(100, 10, 200, 60, &m_editor));
        m_layer.Show(false);
        const auto layout = ReadOut(&m_strip);
        ASSERT_TRUE(m_lcd.Create(&layout, 'lcd ', 0));
        m_layer.AddControl(&m_lcd, false);
        m_lcd.SetListener(&m_listener);
        m_lcd.Show(true);
        m_lcd.SetData(const_cast<char*>("ABCD"), false);
        // The new host window's activation arrives through the queue and moves the focus; an edit
        // opened before it would lose its focus to it and end.
        SetForegroundWindow(m_host);
        SetFocus(m_editor.GetHandle());
        // Waits up to 100 rounds of 50 ms for the editor window to keep the focus, because an
        // activation still queued would end an edit opened too soon.
        for (int i = 0; i < 100 && GetFocus() != m_editor.GetHandle(); ++i)
        {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            PumpMessages();
            SetFocus(m_editor.GetHandle());
        }
        PumpMessages();
        ASSERT_EQ(GetFocus(), m_editor.GetHandle());
    }
    void TearDown() override
    {
        {
            COrvUiLock lock;
            m_lcd.Destroy();
            m_layer.Destroy();
        }
        // Pumps so that the destruction of the edit window, which goes through the queue, runs
        // before the editor closes.
        PumpMessages();
        m_editor.close();
        DestroyWindow(m_host);
        PumpMessages();
        OrvSystemCallsRestore();
    }
    // Client coordinates of the editor for a point of the display.
    void Mouse(UINT message, int x, int y)
    {
        SendMessageA(m_editor.GetHandle(), message, 0, MAKELPARAM(100 + 10 + x, 10 + 20 + y));
    }
    void OpenEdit()
    {
        // The message sequence Windows sends for a double click: press, release, double click,
        // release.
        Mouse(WM_LBUTTONDOWN, 3, 4);
        Mouse(WM_LBUTTONUP, 3, 4);
        Mouse(WM_LBUTTONDBLCLK, 3, 4);
        Mouse(WM_LBUTTONUP, 3, 4);
        PumpMessages();
        ASSERT_TRUE(m_lcd.IsEditing());
        m_edit = m_lcd.GetEditWindow();
        ASSERT_NE(m_edit, nullptr);
    }
    // Characters as WM_CHAR; Vk(code) as WM_KEYDOWN.
    static constexpr WPARAM Vk(WPARAM code) { return 0x10000 | code; }
    void Keys(const std::vector<WPARAM>& keys)
    {
        for (WPARAM k : keys)
        {
            if ((k & 0x10000) != 0)
                PostMessageA(m_edit, WM_KEYDOWN, k & 0xFFFF, 1);
            else
                PostMessageA(m_edit, WM_CHAR, k, 1);
            // Each key is handled before the next one is posted.
            PumpMessages();
        }
    }
    std::string EditText() const { return m_lcd.GetEditText() != nullptr ? m_lcd.GetEditText() : "<none>"; }

    COrvBmp m_strip;
    HWND m_host = nullptr;
    TickingEditor m_editor;
    COrvWindowLayer m_layer;
    COrvCtrlCharLcd m_lcd;
    TextListener m_listener;
    HWND m_edit = nullptr;
};

TEST_F(CharLcdEditTest, ADoubleClickOpensAHookedFocusedEditWindow)
{
    OpenEdit();
    EXPECT_EQ(GetParent(m_edit), m_editor.GetHandle());
    // The LCD pointer in the window's user data is how the hooked EDIT finds its control.
    EXPECT_EQ(GetWindowLongPtrA(m_edit, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&m_lcd)) << "subclass installed";
    EXPECT_EQ(GetFocus(), m_edit);
    EXPECT_EQ(g_pOrvKey->GetFocus(), static_cast<COrvKeyListener*>(&m_lcd));
    EXPECT_EQ(EditText(), "ABCD");
    EXPECT_EQ(m_lcd.GetCaret(), 3);
    EXPECT_TRUE(m_lcd.IsSelectionActive());
    EXPECT_EQ(m_lcd.GetSelectionStart(), 0);
    EXPECT_EQ(m_lcd.GetSelectionEnd(), 3);
}

TEST_F(CharLcdEditTest, PostedKeysEditAndReturnCommitsWhileEscapeReverts)
{
    struct Case
    {
        const char* what;
        std::vector<WPARAM> keys;
        std::vector<std::string> committed;
    } cases[] = {
        {"typing over a selection only removes it, then types", {'7', '7', '8', '9'}, {}},
        {"backspace removes the character before the caret", {'7', '7', '8', '9', Vk(VK_BACK), Vk(VK_RETURN)}, {"78"}},
        {"Return commits the edit buffer", {'x', '1', '2', '3', Vk(VK_RETURN)}, {"123"}},
        {"Escape reverts: nothing reported", {'x', '1', '2', Vk(VK_ESCAPE)}, {}},
        {"Left, Delete", {'x', '1', '2', '3', Vk(VK_LEFT), Vk(VK_LEFT), Vk(VK_DELETE), Vk(VK_RETURN)}, {"13"}},
        {"Up goes to the start, typing overwrites", {'x', '1', '2', Vk(VK_UP), '9', Vk(VK_RETURN)}, {"92"}},
        {"control characters are not typed", {'x', '1', Vk(VK_TAB), 0x01, 0x1B, Vk(VK_RETURN)}, {"1"}},
        {"nothing is typed past the field", {'x', '1', '2', '3', '4', '5', Vk(VK_RIGHT), '6', Vk(VK_RETURN)}, {"1234"}},
    };
    for (const Case& c : cases)
    {
        m_listener.texts.clear();
        OpenEdit();
        Keys(c.keys);
        EXPECT_EQ(m_listener.texts, c.committed) << c.what;
        // Cases that end in Return or Escape end the edit. The LCD keeps "ABCD" because this
        // listener never writes the text back.
        if (c.keys.back() == Vk(VK_RETURN) || c.keys.back() == Vk(VK_ESCAPE))
        {
            EXPECT_FALSE(m_lcd.IsEditing()) << c.what << ": the focus loss ends the edit";
            EXPECT_FALSE(IsWindow(m_edit)) << c.what << ": the EDIT is destroyed";
            EXPECT_EQ(std::string(m_lcd.GetText()), "ABCD") << c.what << ": the owner sets the text";
        }
        else
        {
            // Cases left open all hold "789" and are closed with Escape before the next case.
            EXPECT_EQ(EditText(), "789") << c.what;
            Keys({Vk(VK_ESCAPE)});
        }
    }
}

TEST_F(CharLcdEditTest, EndingTheEditUnhooksTheWindowAtOnceSoLateKeysGoNowhere)
{
    OpenEdit();
    SendMessageA(m_edit, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(m_lcd.IsEditing());
    // The hook is gone as soon as Escape is handled, so keys that arrive later reach no LCD.
    EXPECT_EQ(GetWindowLongPtrA(m_edit, GWLP_USERDATA), 0) << "user data cleared before the window goes";
    // A key already queued for the window arrives after the edit ended.
    SendMessageA(m_edit, WM_CHAR, 'X', 1);
    SendMessageA(m_edit, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(m_listener.texts.empty());
    PumpMessages();
    // The window itself goes only once the editor window's queue is pumped.
    EXPECT_FALSE(IsWindow(m_edit)) << "destroyed through the editor window's queue";
}

TEST_F(CharLcdEditTest, DestroyedFromTheIdleThreadTheWindowGoesOnTheUiThread)
{
    OpenEdit();
    std::thread idle(
        [this]
        {
            // Destroy runs on another thread under the UI lock. It unhooks the window at once, but
            // the window is destroyed on the UI thread.
            COrvUiLock lock;
            m_lcd.Destroy();
            EXPECT_EQ(GetWindowLongPtrA(m_edit, GWLP_USERDATA), 0);
        });
    idle.join();
    SendMessageA(m_edit, WM_CHAR, 'X', 1);
    PumpMessages();
    EXPECT_FALSE(IsWindow(m_edit));
}

TEST_F(CharLcdEditTest, TheCaretBlinksEvery250ms)
{
    OpenEdit();
    Keys({Vk(VK_LEFT)});  // collapses the selection: the caret shows
    std::vector<int> toggles;
    // The ticks and the read of the caret state happen under the UI lock.
    COrvUiLock lock;
    bool visible = m_lcd.IsCaretVisible();
    for (int t = 5; t <= 1000; t += 5)
    {
        m_lcd.OnTick(5);
        if (m_lcd.IsCaretVisible() != visible)
        {
            visible = !visible;
            toggles.push_back(t);
        }
    }
    ASSERT_GE(toggles.size(), 3u);
    // The first toggle may come up to 255 ms in, and each later toggle 250 ms after the previous
    // one.
    EXPECT_LE(toggles[0], 255);
    for (size_t i = 1; i < toggles.size(); ++i)
        EXPECT_EQ(toggles[i] - toggles[i - 1], 250);
    ASSERT_EQ(m_lcd.GetCaret(), 0);
    const uint32_t caretCell = PixelAt(*m_layer.GetContext()->GetBitmap(), 10 + kGlyphW / 2, 20 + 4);
    // The caret sits in cell 0 and shows as frame 1 while visible; otherwise the 'A' beneath it
    // shows.
    EXPECT_EQ(FrameIndexOf(caretCell), visible ? 1 : 'A') << "the tick redraws at once";
}

TEST_F(CharLcdEditTest, APressPastTheLastCellPutsTheCaretThereAndTheNextPressEndsTheEdit)
{
    OpenEdit();
    // x 23 is the last pixel of the fourth cell (18..23), so the caret goes after it, at 4.
    Mouse(WM_LBUTTONDOWN, 23, 4);
    Mouse(WM_LBUTTONUP, 23, 4);
    EXPECT_EQ(m_lcd.GetCaret(), 4);
    EXPECT_TRUE(m_lcd.IsEditing());
    // A press on cell 0 while editing ends the edit instead of moving the caret.
    Mouse(WM_LBUTTONDOWN, 3, 4);
    Mouse(WM_LBUTTONUP, 3, 4);
    EXPECT_FALSE(m_lcd.IsEditing());
}

TEST_F(CharLcdEditTest, APressPastTheEndOfAShortTextPutsTheCaretAtItsEndAndWhatIsTypedIsKept)
{
    {
        COrvUiLock lock;
        m_lcd.SetData(const_cast<char*>("12"), false);
    }
    struct Case
    {
        const char* what;
        int pressX;  // in the display
        std::vector<WPARAM> keys;
        const char* typed;
    } cases[] = {
        {"a press on cell 3", 3 * kGlyphW + 1, {'5'}, "125"},
        {"a press past the last cell", 4 * kGlyphW - 1, {'5', '6'}, "1256"},
        {"Right past the end", 1, {Vk(VK_RIGHT), Vk(VK_RIGHT), Vk(VK_RIGHT), '7'}, "127"},
        {"Down, then typing", 1, {Vk(VK_DOWN), '8'}, "128"},
    };
    for (const Case& c : cases)
    {
        m_listener.texts.clear();
        OpenEdit();
        Mouse(WM_LBUTTONDOWN, c.pressX, 4);
        Mouse(WM_LBUTTONUP, c.pressX, 4);
        Keys(c.keys);
        EXPECT_EQ(EditText(), c.typed) << c.what;
        {
            COrvUiLock lock;
            m_lcd.Update(true, false);
        }
        // Reads the third cell, index 2, which holds the first character typed in every case.
        const uint32_t third = PixelAt(*m_layer.GetContext()->GetBitmap(), 10 + 2 * kGlyphW + kGlyphW / 2, 20 + 4);
        EXPECT_EQ(FrameIndexOf(third), c.typed[2]) << c.what << ": the typed character shows";
        Keys({Vk(VK_RETURN)});
        EXPECT_EQ(m_listener.texts, std::vector<std::string>{c.typed}) << c.what;
    }
}

}  // namespace
