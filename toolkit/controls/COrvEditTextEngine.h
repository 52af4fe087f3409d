#pragma once
// A single-line text editor drawn in fixed-pitch glyph cells: buffer, caret, selection, edit keys,
// typing, mouse selection and a caret that blinks per tick. It tells its listener what changed;
// the owning control decides what a commit or a cancel means.
//
// Positions are character indexes 0..length; a selection exists while end > start, and without
// one start and end sit at the caret.
//
// Threads: the owning control's (UI thread or an editor's idle thread, UI lock held).
#include <cstddef>
#include <cstdint>

#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouseListener.h"

class COrvBmp;
class COrvDrawContext;
class COrvEditTextEngine;

class COrvEditTextEngineListener
{
public:
    virtual ~COrvEditTextEngineListener() = default;
    virtual void OnEditTextChanged(COrvEditTextEngine*) {}
    virtual void OnEditCaretMoved(COrvEditTextEngine*, int) {}
    virtual void OnEditSelectionChanged(COrvEditTextEngine*, int, int) {}
    virtual void OnEditRedraw(COrvEditTextEngine*) {}
    virtual void OnEditCommit(COrvEditTextEngine*) {}
    virtual void OnEditCancel(COrvEditTextEngine*) {}
};

class COrvEditTextEngine
{
public:
    // The blink counter drops by this every tick and wraps at kBlinkPeriod; the caret shows in
    // the upper half, so it changes every 12.5 ticks.
    static constexpr int kBlinkStep = 20;
    static constexpr int kBlinkPeriod = 500;

    // capacity: the buffer's first size in bytes (at least 1024).
    explicit COrvEditTextEngine(size_t capacity);
    virtual ~COrvEditTextEngine();

    void SetListener(COrvEditTextEngineListener* listener) { m_pListener = listener; }
    // Glyph width 0 or less: the strip's width; height 0 or less: strip height / 128.
    void Setup(COrvBmp* strip, uint32_t selectionColor, uint32_t caretColor, int glyphWidth, int glyphHeight);
    // Glyphs for the selected characters, in the strip's layout (null: none). An inverted font
    // (lit cells, glyphs cut out) makes the selection read on any window; the selection colour
    // is then not painted, so the field's background shows through the glyphs.
    void SetSelectionStrip(COrvBmp* strip) { m_pSelectionStrip = strip; }
    // False, changing nothing, when the text does not fit in memory. Caret and selection go to its end.
    bool SetText(const char* text);
    void SetCaret(int position);
    void SetSelection(int start, int end);

    // The most characters typing may make (-1: no limit); a longer text set stays as it is.
    void SetMaxLength(int length) { m_nMaxLength = length; }
    // Printable characters (32-126) and code-page bytes (128-255) replace the selection and go
    // in at the caret; false for others, when the text is at its most, or when memory runs out.
    virtual bool OnChar(int character);
    // Backspace, Delete, Enter (commit), Escape (cancel) and the arrows; false for other keys.
    bool KeyDown(KeyCode code, ModifierKeys modifiers);
    void MouseDown(int x);
    void MouseMove(int x);
    void MouseUp() { m_nAnchor = -1; }
    void Tick();
    // The text at (x, y) within width pixels; nothing without a strip.
    void Draw(COrvDrawContext* context, int x, int y, int width);

    const char* GetText() const { return m_pText != nullptr ? m_pText : ""; }
    int GetLength() const { return m_nLength; }
    int GetCaret() const { return m_nCaret; }
    int GetSelectionStart() const { return m_nSelStart; }
    int GetSelectionEnd() const { return m_nSelEnd; }
    bool HasSelection() const { return m_nSelEnd > m_nSelStart; }
    bool IsCaretShown() const { return m_nBlink >= kBlinkPeriod / 2; }
    size_t GetCapacity() const { return m_nCapacity; }

    COrvEditTextEngine(const COrvEditTextEngine&) = delete;
    COrvEditTextEngine& operator=(const COrvEditTextEngine&) = delete;

private:
    // Room for length bytes plus the NUL, doubling the capacity; false when memory runs out.
    bool Reserve(size_t length);
    // Sets start..end (and the caret with no selection) and tells when it changed.
    void Select(int start, int end);
    void RemoveSelection();
    void RemoveAt(int position);
    void MoveCaret(int position);
    // Left (-1) or Right (+1), with Shift growing or shrinking the selection at the caret's end.
    void StepSideways(int direction, bool shift);
    int PositionAt(int x) const;
    void Redraw();

    COrvEditTextEngineListener* m_pListener = nullptr;
    char* m_pText = nullptr;
    size_t m_nCapacity = 0;
    int m_nLength = 0;
    int m_nCaret = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    int m_nBlink = kBlinkPeriod;
    COrvBmp* m_pStrip = nullptr;
    COrvBmp* m_pSelectionStrip = nullptr;  // not owned
    int m_nGlyphWidth = 0;
    int m_nGlyphHeight = 0;
    uint32_t m_nSelectionColor = 0xFF3F3F7Fu;
    uint32_t m_nCaretColor = 0xFFFFFFFFu;
    int m_nAnchor = -1;
    int m_nMaxLength = -1;
};
