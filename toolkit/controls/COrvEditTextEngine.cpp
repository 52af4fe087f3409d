/*
 * A single-line text editor that keeps a NUL-terminated buffer, a caret and a start..end
 * selection, all counted in characters. Typing, edit keys and mouse drags change these through
 * Select, MoveCaret, RemoveAt and RemoveSelection. Each of those tells the listener what changed
 * and asks it for a redraw. Draw lays the text out in fixed-width cells taken from a glyph strip,
 * one 128-row column, and Tick drives the caret's blink.
 */
#include "toolkit/controls/COrvEditTextEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/OrvShownChar.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

namespace
{
// The buffer never shrinks below this size, so short edits do not reallocate.
constexpr size_t kMinCapacity = 1024;
// Positions are ints: the text stays well below their range.
constexpr size_t kMaxLength = 1u << 24;
constexpr int kGlyphCount = 128;
}  // namespace

COrvEditTextEngine::COrvEditTextEngine(size_t capacity)
{
    capacity = std::max(capacity, kMinCapacity);
    // calloc leaves the buffer zeroed, so it starts as an empty string. On failure the capacity
    // stays 0 and the edit entry points refuse to work.
    m_pText = static_cast<char*>(std::calloc(capacity, 1));
    if (m_pText != nullptr)
        m_nCapacity = capacity;
}

COrvEditTextEngine::~COrvEditTextEngine() { std::free(m_pText); }

void COrvEditTextEngine::Setup(
    COrvBmp* strip, uint32_t selectionColor, uint32_t caretColor, int glyphWidth, int glyphHeight)
{
    m_pStrip = strip;
    m_nSelectionColor = selectionColor;
    m_nCaretColor = caretColor;
    m_nGlyphWidth = glyphWidth > 0 ? glyphWidth : (strip != nullptr ? strip->GetWidth() : 0);
    // The strip holds one row per character code 0..127.
    m_nGlyphHeight = glyphHeight > 0 ? glyphHeight : (strip != nullptr ? strip->GetHeight() / kGlyphCount : 0);
}

bool COrvEditTextEngine::Reserve(size_t length)
{
    // Refusing lengths at or above kMaxLength keeps every position inside int.
    if (length >= kMaxLength)
        return false;
    size_t capacity = std::max(m_nCapacity, kMinCapacity);
    // The capacity doubles until the text and its NUL fit: at 1024, a length of 1500 needs 1501
    // bytes and gets 2048.
    while (capacity < length + 1)
        capacity *= 2;
    if (m_pText != nullptr && capacity == m_nCapacity)
        return true;
    char* grown = static_cast<char*>(std::realloc(m_pText, capacity));
    if (grown == nullptr)
        return false;
    // A buffer allocated here for the first time gets a NUL, so GetText reads an empty string.
    if (m_pText == nullptr)
        grown[0] = '\0';
    m_pText = grown;
    m_nCapacity = capacity;
    return true;
}

void COrvEditTextEngine::Redraw()
{
    if (m_pListener != nullptr)
        m_pListener->OnEditRedraw(this);
}

bool COrvEditTextEngine::SetText(const char* text)
{
    if (text == nullptr)
        text = "";
    const size_t length = std::strlen(text);
    if (!Reserve(length))
        return false;
    // memmove rather than memcpy, because text may point into this buffer.
    std::memmove(m_pText, text, length + 1);
    // The old selection is read before the caret and selection move, so the listener hears of its
    // removal.
    const bool hadSelection = HasSelection();
    m_nLength = static_cast<int>(length);
    m_nCaret = m_nSelStart = m_nSelEnd = m_nLength;
    if (m_pListener != nullptr)
        m_pListener->OnEditTextChanged(this);
    Redraw();
    if (hadSelection)
    {
        if (m_pListener != nullptr)
            m_pListener->OnEditSelectionChanged(this, m_nLength, m_nLength);
        Redraw();
    }
    return true;
}

void COrvEditTextEngine::MoveCaret(int position)
{
    m_nCaret = position;
    // With a selection, start and end stay as they are and only the caret moves.
    if (!HasSelection())
        m_nSelStart = m_nSelEnd = position;
    if (m_pListener != nullptr)
        m_pListener->OnEditCaretMoved(this, position);
    Redraw();
}

void COrvEditTextEngine::SetCaret(int position)
{
    if (position >= 0 && position <= m_nLength)
        MoveCaret(position);
}

void COrvEditTextEngine::SetSelection(int start, int end)
{
    // Only a non-empty range inside the text that differs from the current one is taken.
    if ((start != m_nSelStart || end != m_nSelEnd) && start >= 0 && start < m_nLength && start < end &&
        end <= m_nLength)
        Select(start, end);
}

void COrvEditTextEngine::Select(int start, int end)
{
    // An empty or reversed range collapses onto the caret.
    if (end <= start)
        start = end = m_nCaret;
    const bool had = HasSelection();
    const bool changed = start != m_nSelStart || end != m_nSelEnd;
    m_nSelStart = start;
    m_nSelEnd = end;
    // An empty selection only follows the caret; telling starts when one appears or goes.
    if (!changed || (!had && end <= start))
        return;
    if (m_pListener != nullptr)
        m_pListener->OnEditSelectionChanged(this, start, end);
    Redraw();
}

void COrvEditTextEngine::RemoveAt(int position)
{
    // This moves length − position bytes, the NUL included, so the text stays terminated.
    std::memmove(m_pText + position, m_pText + position + 1, static_cast<size_t>(m_nLength - position));
    --m_nLength;
    if (m_pListener != nullptr)
        m_pListener->OnEditTextChanged(this);
    Redraw();
}

void COrvEditTextEngine::RemoveSelection()
{
    const int start = m_nSelStart;
    const int end = m_nSelEnd;
    // The + 1 carries the NUL along.
    std::memmove(m_pText + start, m_pText + end, static_cast<size_t>(m_nLength - end) + 1);
    m_nLength -= end - start;
    m_nCaret = start;
    if (m_pListener != nullptr)
        m_pListener->OnEditTextChanged(this);
    Redraw();
    // Select collapses the old range onto start and tells the listener the selection is gone.
    Select(start, start);
}

bool COrvEditTextEngine::OnChar(int character)
{
    // Printable characters and code-page letters only: 127 (DEL, which Windows makes of
    // Ctrl+Backspace) and the control characters would end up in names that hosts and banks keep.
    constexpr int kFirstPrintable = 32, kDelete = 127, kLastByte = 255;
    if (character < kFirstPrintable || character == kDelete || character > kLastByte || m_pText == nullptr)
        return false;
    // Replacing a selection never makes the text longer, so the limit applies only with no
    // selection.
    if (m_nMaxLength >= 0 && !HasSelection() && m_nLength >= m_nMaxLength)
        return false;
    // Growing the buffer before removing the selection means a failed allocation leaves the text
    // untouched.
    if (!Reserve(static_cast<size_t>(m_nLength) + 1))
        return false;
    if (HasSelection())
        RemoveSelection();
    // The tail, NUL included, shifts one byte right to open a slot at the caret.
    std::memmove(m_pText + m_nCaret + 1, m_pText + m_nCaret, static_cast<size_t>(m_nLength - m_nCaret) + 1);
    m_pText[m_nCaret] = static_cast<char>(character);
    ++m_nLength;
    m_nCaret = m_nSelStart = m_nSelEnd = m_nCaret + 1;
    if (m_pListener != nullptr)
        m_pListener->OnEditTextChanged(this);
    Redraw();
    return true;
}

bool COrvEditTextEngine::KeyDown(KeyCode code, ModifierKeys modifiers)
{
    if (m_pText == nullptr)
        return false;
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool selection = HasSelection();
    switch (code)
    {
    case kKeyBackspace:
        if (selection)
        {
            RemoveSelection();
        }
        else if (m_nCaret > 0)
        {
            // The caret steps back first, so the character before it is the one removed.
            m_nCaret = m_nSelStart = m_nSelEnd = m_nCaret - 1;
            RemoveAt(m_nCaret);
        }
        break;
    case kKeyDelete:
        if (selection)
            RemoveSelection();
        else if (m_nCaret < m_nLength)
            RemoveAt(m_nCaret);
        break;
    case kKeyEnter:
        if (m_pListener != nullptr)
            m_pListener->OnEditCommit(this);
        // Enter and Escape return without the redraw, because their listeners decide what follows.
        return true;
    case kKeyEscape:
        if (m_pListener != nullptr)
            m_pListener->OnEditCancel(this);
        return true;
    case kKeyLeft:
        StepSideways(-1, shift);
        break;
    case kKeyRight:
        StepSideways(1, shift);
        break;
    case kKeyUp:
        if (shift)
        {
            // Shift+Up extends the selection to position 0 from its current end, or from the caret
            // when nothing is selected.
            const int end = selection ? m_nSelEnd : m_nCaret;
            m_nCaret = 0;
            Select(0, end);
        }
        else
        {
            m_nCaret = 0;
            Select(0, 0);
        }
        break;
    case kKeyDown:
        if (shift)
        {
            const int start = selection ? m_nSelStart : m_nCaret;
            m_nCaret = m_nLength;
            Select(start, m_nLength);
        }
        else
        {
            m_nCaret = m_nLength;
            Select(m_nLength, m_nLength);
        }
        break;
    default:
        return false;
    }
    Redraw();
    return true;
}

void COrvEditTextEngine::StepSideways(int direction, bool shift)
{
    if (!HasSelection())
    {
        const int from = m_nCaret;
        const int to = from + direction;
        if (to < 0 || to > m_nLength)
            return;
        m_nCaret = to;
        // Stepping from an empty selection selects the one character crossed.
        if (shift)
            Select(std::min(from, to), std::max(from, to));
        else
            m_nSelStart = m_nSelEnd = to;
    }
    else if (!shift)
    {
        // Without Shift, Left or Right only collapses the selection onto its left or right edge;
        // the caret does not step further.
        m_nCaret = direction < 0 ? m_nSelStart : m_nSelEnd;
        Select(m_nCaret, m_nCaret);
    }
    else
    {
        // The end at the caret moves (the start when the caret sits on it going left, or does
        // not sit on the end going right); the other end stays.
        const bool movesStart = direction < 0 ? m_nCaret == m_nSelStart : m_nCaret != m_nSelEnd;
        // With selection 2..5 and the caret at 5, Left moves the end, giving 2..4. With the caret
        // at 2, Left moves the start, giving 1..5.
        m_nCaret = std::clamp((movesStart ? m_nSelStart : m_nSelEnd) + direction, 0, m_nLength);
        Select(movesStart ? m_nCaret : m_nSelStart, movesStart ? m_nSelEnd : m_nCaret);
    }
}

int COrvEditTextEngine::PositionAt(int x) const
{
    if (m_nGlyphWidth <= 0)
        return 0;
    // Adding half a cell rounds to the nearest cell boundary: with 8-pixel glyphs, x = 13 gives 2
    // and x = 11 gives 1.
    return std::clamp((x + m_nGlyphWidth / 2) / m_nGlyphWidth, 0, m_nLength);
}

void COrvEditTextEngine::MouseDown(int x)
{
    const int position = PositionAt(x);
    // The anchor stays fixed while MouseMove extends the selection from it. MouseUp sets it back
    // to −1, which stops the drag.
    m_nAnchor = position;
    MoveCaret(position);
    Select(position, position);
}

void COrvEditTextEngine::MouseMove(int x)
{
    if (m_nAnchor < 0)
        return;
    const int position = PositionAt(x);
    // The anchor is pulled back inside the text in case the text shrank during the drag.
    m_nAnchor = std::min(m_nAnchor, m_nLength);
    MoveCaret(position);
    Select(std::min(m_nAnchor, position), std::max(m_nAnchor, position));
}

void COrvEditTextEngine::Tick()
{
    const bool shown = IsCaretShown();
    m_nBlink -= kBlinkStep;
    // The counter wraps into 0..499. With steps of 20, the caret shows for 12 or 13 ticks and then
    // hides for the same.
    while (m_nBlink < 0)
        m_nBlink += kBlinkPeriod;
    // A redraw is requested only when visibility flips, not on every tick.
    if (shown != IsCaretShown())
        Redraw();
}

void COrvEditTextEngine::Draw(COrvDrawContext* context, int x, int y, int width)
{
    if (context == nullptr || !OrvHasPixels(m_pStrip) || m_pText == nullptr || m_nGlyphWidth <= 0)
        return;
    const int gw = m_nGlyphWidth;
    const int gh = m_nGlyphHeight;
    const bool selectionGlyphs = OrvHasPixels(m_pSelectionStrip);
    if (HasSelection() && !selectionGlyphs)
    {
        const int64_t left = static_cast<int64_t>(gw) * m_nSelStart;
        // 64-bit arithmetic keeps glyph width × position from overflowing; the rectangle is cut at
        // the field's width.
        const int64_t right = std::min<int64_t>(width, static_cast<int64_t>(gw) * m_nSelEnd);
        if (right > left)
        {
            context->SetFillColor(m_nSelectionColor);
            context->FillRect(x + static_cast<int>(left), y, static_cast<int>(right - left), gh);
        }
    }
    for (int i = 0; i < m_nLength; ++i)
    {
        const int64_t cell = static_cast<int64_t>(gw) * i;
        if (cell >= width)
            break;
        const int w = static_cast<int>(std::min<int64_t>(gw, width - cell));
        // Each character's glyph sits at row code × glyph height in the strip.
        const auto code = static_cast<unsigned char>(OrvShownChar(m_pText[i]));
        COrvBmp* strip = selectionGlyphs && i >= m_nSelStart && i < m_nSelEnd ? m_pSelectionStrip : m_pStrip;
        // A glyph cut by the right edge is drawn only if at least half of its cell fits.
        if (2 * w >= gw)
            context->DrawBitmap(x + static_cast<int>(cell), y, w, gh, strip, 0, gh * code);
    }
    // The caret is a one-pixel line just left of the cell at the caret position.
    const int64_t caretX = static_cast<int64_t>(gw) * m_nCaret - 1;
    if (!HasSelection() && IsCaretShown() && caretX < width)
    {
        context->SetFillColor(m_nCaretColor);
        context->FillRect(x + static_cast<int>(caretX), y, 1, gh);
    }
}
