/*
 * Tests the single-line edit engine apart from any control. The fixture gives it a glyph strip of
 * 128 frames, 6 by 8 pixels, where frame n is character n, so FrameIndexOf on a drawn pixel names
 * the character in that cell. Each call is followed by a check of the text, caret and selection,
 * and of the order of the listener's notifications as EngineLog writes them into one string. Tests
 * cover the key table, typing and buffer growth, checked setters, mouse selection from an anchor,
 * caret blinking and drawing.
 */
#include <string>
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "toolkit/controls/COrvEditTextEngine.h"

namespace
{

// Records the engine's notifications as one line: T text, C<n> caret, S<a>-<b> selection,
// R redraw, commit, cancel.
struct EngineLog : COrvEditTextEngineListener
{
    // Space-separated notification codes in arrival order; tests compare the whole string.
    std::string log;
    // The first entry gets no leading space, so a log of one entry is just its code.
    void Add(const std::string& what) { log += (log.empty() ? "" : " ") + what; }
    void OnEditTextChanged(COrvEditTextEngine*) override { Add("T"); }
    void OnEditCaretMoved(COrvEditTextEngine*, int p) override { Add("C" + std::to_string(p)); }
    void OnEditSelectionChanged(COrvEditTextEngine*, int a, int b) override
    {
        Add("S" + std::to_string(a) + "-" + std::to_string(b));
    }
    void OnEditRedraw(COrvEditTextEngine*) override { Add("R"); }
    void OnEditCommit(COrvEditTextEngine*) override { Add("commit"); }
    void OnEditCancel(COrvEditTextEngine*) override { Add("cancel"); }
};

// Draws go to m_layer, the shared layer of the control fixture.
class EditTextEngineTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // 128 frames cover every character code 0..127, one glyph per code.
        ASSERT_TRUE(MakeIndexedStrip(m_glyphs, 6, 8, 128));
        // Glyph 32 (space) transparent, so the selection under it shows.
        uint8_t* bits = m_glyphs.Lock();
        ASSERT_NE(bits, nullptr);
        // Rows 256..263 are frame 32, the space glyph.
        for (int y = 32 * 8; y < 33 * 8; ++y)
            for (int x = 0; x < 6; ++x)
                reinterpret_cast<uint32_t*>(bits + y * m_glyphs.GetStride())[x] = 0;
        m_glyphs.Unlock();
        // Setup gives the engine its glyphs and the selection and caret colours; without it the
        // engine draws nothing, as the last test shows.
        m_engine.Setup(&m_glyphs, kSelection, kCaret, 0, 0);
        m_engine.SetListener(&m_log);
    }
    // text with the caret at caret and, when end > start, start..end selected; the log cleared.
    void State(const char* text, int caret, int start = 0, int end = 0)
    {
        m_engine.SetText(text);
        m_engine.SetCaret(caret);
        if (end > start)
            m_engine.SetSelection(start, end);
        // Cleared last, so each case's log holds only what its own action caused.
        m_log.log.clear();
    }
    // Clears the whole layer first, so pixels from an earlier draw cannot pass for this one.
    void DrawAt(int width)
    {
        m_layer.GetContext()->ClearRect(0, 0, kLayerWidth, kLayerHeight);
        m_engine.Draw(m_layer.GetContext(), 10, 10, width);
    }

    static constexpr uint32_t kSelection = 0xFF3F3F3Fu;
    static constexpr uint32_t kCaret = 0xFFA1D1F7u;
    COrvBmp m_glyphs;
    // 1024 is the starting buffer capacity the growth test checks.
    COrvEditTextEngine m_engine{1024};
    EngineLog m_log;
};

TEST_F(EditTextEngineTest, KeysFollowTheirTable)
{
    const struct
    {
        const char* text;
        int caret, start, end;
        KeyCode key;
        ModifierKeys modifiers;
        const char* after;
        int afterCaret, afterStart, afterEnd;
        const char* log;
    } cases[] = {
        {"ABC", 2, 0, 0, kKeyBackspace, 0, "AC", 1, 1, 1, "T R R"},
        {"ABC", 0, 0, 0, kKeyBackspace, 0, "ABC", 0, 0, 0, "R"},
        {"ABC", 3, 1, 3, kKeyBackspace, 0, "A", 1, 1, 1, "T R S1-1 R R"},
        {"ABC", 1, 0, 0, kKeyDelete, 0, "AC", 1, 1, 1, "T R R"},
        {"ABC", 3, 0, 0, kKeyDelete, 0, "ABC", 3, 3, 3, "R"},
        {"ABC", 3, 0, 2, kKeyDelete, 0, "C", 0, 0, 0, "T R S0-0 R R"},
        {"ABC", 2, 0, 0, kKeyLeft, 0, "ABC", 1, 1, 1, "R"},
        {"ABC", 0, 0, 0, kKeyLeft, 0, "ABC", 0, 0, 0, "R"},
        {"ABC", 3, 0, 0, kKeyLeft, kModifierShift, "ABC", 2, 2, 3, "S2-3 R R"},
        {"ABC", 3, 1, 3, kKeyLeft, 0, "ABC", 1, 1, 1, "S1-1 R R"},
        {"ABC", 3, 1, 3, kKeyLeft, kModifierShift, "ABC", 2, 1, 2, "S1-2 R R"},
        {"ABC", 1, 1, 3, kKeyLeft, kModifierShift, "ABC", 0, 0, 3, "S0-3 R R"},
        {"ABC", 1, 0, 0, kKeyRight, 0, "ABC", 2, 2, 2, "R"},
        {"ABC", 3, 0, 0, kKeyRight, 0, "ABC", 3, 3, 3, "R"},
        {"ABC", 1, 0, 0, kKeyRight, kModifierShift, "ABC", 2, 1, 2, "S1-2 R R"},
        {"ABC", 1, 1, 3, kKeyRight, 0, "ABC", 3, 3, 3, "S3-3 R R"},
        {"ABC", 2, 1, 2, kKeyRight, kModifierShift, "ABC", 3, 1, 3, "S1-3 R R"},
        {"ABC", 1, 1, 3, kKeyRight, kModifierShift, "ABC", 2, 2, 3, "S2-3 R R"},
        {"ABC", 2, 0, 0, kKeyUp, 0, "ABC", 0, 0, 0, "R"},
        {"ABC", 3, 1, 3, kKeyUp, 0, "ABC", 0, 0, 0, "S0-0 R R"},
        {"ABC", 2, 0, 0, kKeyUp, kModifierShift, "ABC", 0, 0, 2, "S0-2 R R"},
        {"ABC", 3, 1, 3, kKeyUp, kModifierShift, "ABC", 0, 0, 3, "S0-3 R R"},
        {"ABC", 1, 0, 0, kKeyDown, 0, "ABC", 3, 3, 3, "R"},
        {"ABC", 1, 1, 2, kKeyDown, 0, "ABC", 3, 3, 3, "S3-3 R R"},
        {"ABC", 1, 0, 0, kKeyDown, kModifierShift, "ABC", 3, 1, 3, "S1-3 R R"},
        {"ABC", 1, 0, 0, kKeyEnter, 0, "ABC", 1, 1, 1, "commit"},
        {"ABC", 1, 0, 0, kKeyEscape, 0, "ABC", 1, 1, 1, "cancel"},
        {"ABC", 1, 0, 0, 'A', 0, "ABC", 1, 1, 1, ""},
    };
    for (const auto& c : cases)
    {
        State(c.text, c.caret, c.start, c.end);
        SCOPED_TRACE(testing::Message() << c.text << " caret " << c.caret << " selection " << c.start << ".." << c.end
                                        << " key " << c.key << " modifiers " << c.modifiers);
        // Every key in the table is handled and returns true; 'A' is not a key the engine knows,
        // so it returns false and logs nothing.
        EXPECT_EQ(m_engine.KeyDown(c.key, c.modifiers), c.key != 'A');
        EXPECT_STREQ(m_engine.GetText(), c.after);
        EXPECT_EQ(m_engine.GetCaret(), c.afterCaret);
        EXPECT_EQ(m_engine.GetSelectionStart(), c.afterStart);
        EXPECT_EQ(m_engine.GetSelectionEnd(), c.afterEnd);
        EXPECT_EQ(m_log.log, c.log);
    }

    // The two presses extend one selection: the anchor stays at 3, and the caret moves from 3 to 2
    // and then to 1.
    State("ABC", 3);
    m_engine.KeyDown(kKeyLeft, kModifierShift);
    m_engine.KeyDown(kKeyLeft, kModifierShift);
    EXPECT_EQ(m_engine.GetSelectionStart(), 1) << "Shift+Left twice from 3 selects 1..3";
    EXPECT_EQ(m_engine.GetSelectionEnd(), 3);
}

TEST_F(EditTextEngineTest, TypingReplacesTheSelectionAndGrowsTheBuffer)
{
    // Typing over 0..3 replaces it all, leaving "X" with the caret after it.
    State("ABC", 3, 0, 3);
    EXPECT_TRUE(m_engine.OnChar('X'));
    EXPECT_STREQ(m_engine.GetText(), "X");
    EXPECT_EQ(m_engine.GetCaret(), 1);
    EXPECT_FALSE(m_engine.HasSelection());
    // The caret moves to 0 before the log is cleared, so only the typing's own text change and
    // redraw are logged.
    m_engine.SetCaret(0);
    m_log.log.clear();
    EXPECT_TRUE(m_engine.OnChar('Z'));
    EXPECT_STREQ(m_engine.GetText(), "ZX");
    EXPECT_EQ(m_log.log, "T R");
    // Printable characters and code-page bytes only: DEL (127, what Ctrl+Backspace types) is none.
    for (int c : {0, 10, 31, 127, 256, -1, 1000})
        EXPECT_FALSE(m_engine.OnChar(c)) << c;
    EXPECT_STREQ(m_engine.GetText(), "ZX");
    // The caret sits after "Z", so the three high bytes go in between "Z" and "X".
    for (int c : {128, 200, 255})
        EXPECT_TRUE(m_engine.OnChar(c)) << c;
    EXPECT_STREQ(m_engine.GetText(), "Z\x80\xC8\xFFX");

    // At its most, typing stops; over a selection it still replaces.
    State("AB", 2);
    m_engine.SetMaxLength(3);
    EXPECT_TRUE(m_engine.OnChar('C'));
    // At the limit of 3, a character that would make the text longer is refused.
    EXPECT_FALSE(m_engine.OnChar('D'));
    EXPECT_STREQ(m_engine.GetText(), "ABC");
    // Replacing one selected character keeps the length at 3, so this is allowed.
    m_engine.SetSelection(0, 1);
    EXPECT_TRUE(m_engine.OnChar('X'));
    EXPECT_STREQ(m_engine.GetText(), "XBC");
    // Set to -1 before the growth checks, which then type past any earlier limit.
    m_engine.SetMaxLength(-1);

    EXPECT_EQ(m_engine.GetCapacity(), 1024u);
    State("", 0);
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(m_engine.OnChar('a' + i % 26));
    EXPECT_EQ(m_engine.GetLength(), 1100);
    // 1100 characters outgrow the 1024 buffer, which becomes 2048.
    EXPECT_EQ(m_engine.GetCapacity(), 2048u);
    EXPECT_EQ(m_engine.GetText()[1099], 'a' + 1099 % 26);
    const std::string longText(5000, 'q');
    ASSERT_TRUE(m_engine.SetText(longText.c_str()));
    // SetText of 5000 characters grows the buffer to 8192 and puts the caret at the end.
    EXPECT_EQ(m_engine.GetCapacity(), 8192u);
    EXPECT_EQ(std::string(m_engine.GetText()), longText);
    EXPECT_EQ(m_engine.GetCaret(), 5000);
}

TEST_F(EditTextEngineTest, SetTextSetCaretAndSetSelectionCheckTheirPositions)
{
    State("ABCD", 4, 1, 3);
    ASSERT_TRUE(m_engine.SetText("XY"));
    // The text is shorter than the old selection, so the selection collapses to the new end, 2..2,
    // with a redraw for each change.
    EXPECT_EQ(m_log.log, "T R S2-2 R");
    m_log.log.clear();
    // Negative, past-the-end, empty and reversed ranges, and carets outside 0..2, change nothing
    // and log nothing.
    for (auto s : {std::pair<int, int>{-1, 1}, {2, 2}, {1, 1}, {0, 3}, {1, 0}})
        m_engine.SetSelection(s.first, s.second);
    for (int p : {-1, 3})
        m_engine.SetCaret(p);
    EXPECT_EQ(m_log.log, "") << "positions outside the text change nothing";
    m_engine.SetSelection(0, 2);
    m_engine.SetCaret(1);
    // A valid selection and caret each log their change and a redraw.
    EXPECT_EQ(m_log.log, "S0-2 R C1 R");
    // A null text is taken as an empty one.
    ASSERT_TRUE(m_engine.SetText(nullptr));
    EXPECT_STREQ(m_engine.GetText(), "");
}

TEST_F(EditTextEngineTest, TheMouseSelectsFromItsAnchor)
{
    State("ABCDE", 5);
    m_engine.MouseDown(8);  // (8 + 3) / 6: between B and C is 2, this is 1
    EXPECT_EQ(m_engine.GetCaret(), 1);
    EXPECT_FALSE(m_engine.HasSelection());
    // Pixel 20 gives (20 + 3) / 6 = 3, so the anchor at 1 and the caret at 3 select 1..3.
    m_engine.MouseMove(20);
    EXPECT_EQ(m_engine.GetCaret(), 3);
    EXPECT_EQ(m_engine.GetSelectionStart(), 1);
    EXPECT_EQ(m_engine.GetSelectionEnd(), 3);
    // Left of the text clamps to 0, and the selection is ordered 0..1 with the anchor at 1 as its
    // end.
    m_engine.MouseMove(-50);
    EXPECT_EQ(m_engine.GetSelectionStart(), 0);
    EXPECT_EQ(m_engine.GetSelectionEnd(), 1);
    m_engine.MouseMove(500);
    EXPECT_EQ(m_engine.GetSelectionEnd(), 5) << "clamped to the length";
    m_engine.MouseUp();
    // After MouseUp there is no anchor, so the move changes neither caret nor selection.
    m_engine.MouseMove(0);
    EXPECT_EQ(m_engine.GetCaret(), 5) << "no anchor, no selection by moves";
}

TEST_F(EditTextEngineTest, TheCaretBlinksEveryTwelveAndAHalfTicks)
{
    State("AB", 2);
    EXPECT_TRUE(m_engine.IsCaretShown());
    std::vector<int> toggles;
    bool shown = true;
    for (int tick = 1; tick <= 260; ++tick)
    {
        m_log.log.clear();
        // Each toggle logs one redraw and ticks without a toggle log nothing, which the branches
        // below check.
        m_engine.Tick();
        if (m_engine.IsCaretShown() != shown)
        {
            shown = !shown;
            toggles.push_back(tick);
            EXPECT_EQ(m_log.log, "R") << tick;
        }
        else
        {
            EXPECT_EQ(m_log.log, "") << tick;
        }
    }
    // 16-ms ticks: 200 ms; 30-ms ticks: 375 ms.
    ASSERT_EQ(toggles.size(), 20u);
    // The first toggle is at tick 13; 20 toggles about 12.5 ticks apart fit into 260 ticks (13 +
    // 19 * 12.5 = 250.5).
    EXPECT_EQ(toggles.front(), 13);
    for (size_t i = 1; i < toggles.size(); ++i)
        EXPECT_TRUE(toggles[i] - toggles[i - 1] == 12 || toggles[i] - toggles[i - 1] == 13) << i;
}

TEST_F(EditTextEngineTest, DrawsCellsSelectionAndCaret)
{
    // Cell n starts at x 10 + 6n; the sample is 2 pixels into the cell, at row 14 inside the
    // glyph.
    auto glyphAt = [this](int cell) { return FrameIndexOf(PixelOfLayer(10 + 6 * cell + 2, 14)); };
    State("ABCDE", 5);
    // Width 27 lets cell 4 (pixels 24..29) show 3 pixels, and x 10 + 27 is clipped.
    DrawAt(27);
    EXPECT_EQ(glyphAt(0), 'A');
    EXPECT_EQ(glyphAt(3), 'D');
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 24, 14)), 'E') << "3 of 6 pixels: drawn";
    EXPECT_EQ(PixelOfLayer(10 + 27, 14), 0u) << "clipped to the width";
    // At width 26 only 2 pixels of cell 4 would fit, and that cell is not drawn.
    DrawAt(26);
    EXPECT_EQ(PixelOfLayer(10 + 24, 14), 0u) << "2 of 6 pixels: left out";

    State("AB", 2);
    DrawAt(100);
    // Cell 2 starts at 10 + 12; the caret is drawn one pixel to its left and spans rows 12 to 17
    // at least.
    EXPECT_EQ(PixelOfLayer(10 + 11, 12), kCaret) << "the caret line left of cell 2";
    EXPECT_EQ(PixelOfLayer(10 + 11, 17), kCaret);
    // 13 ticks reach the first blink toggle, which hides the caret and uncovers glyph B's pixel.
    for (int i = 0; i < 13; ++i)
        m_engine.Tick();
    DrawAt(100);
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 11, 12)), 'B') << "hidden";

    // The selection 1..3 covers the two spaces, whose glyphs are transparent, so the selection
    // colour shows at cells 1 and 2.
    State("A  B\xC1", 5, 1, 3);
    DrawAt(100);
    EXPECT_EQ(PixelOfLayer(10 + 8, 12), kSelection);
    EXPECT_EQ(PixelOfLayer(10 + 14, 12), kSelection);
    EXPECT_EQ(glyphAt(0), 'A');
    // Byte 0xC1 sits in cell 4 (pixels 24..29); the sample at 26 shows the '?' glyph in its place.
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(10 + 26, 12)), '?') << "a byte outside 32-126 shows the placeholder";

    // An engine never given Setup has no glyph strip, so Draw leaves the cleared layer untouched.
    COrvEditTextEngine bare{1024};
    bare.SetText("AB");
    m_layer.GetContext()->ClearRect(0, 0, kLayerWidth, kLayerHeight);
    bare.Draw(m_layer.GetContext(), 10, 10, 100);
    EXPECT_EQ(PixelOfLayer(12, 12), 0u) << "no strip, nothing drawn";
}

}  // namespace
