/*
 * Shows one line of characters from a 128-glyph strip. A press and vertical drag change the
 * integer value in coarse or fine steps, and each change goes to the listener. A double click
 * copies the text into m_pEdit and creates a Win32 EDIT child placed outside the view. That
 * window's subclassed procedure forwards key and character messages to the COrvKey focus, normally
 * this control. There OnKeyDown and OnKey edit m_pEdit and move the caret, and Draw shows the
 * edited cells over the text. A non-null m_pEdit means editing; EndEdit frees it and has the EDIT
 * destroyed through its parent's message queue.
 */
#include "toolkit/controls/COrvCtrlCharLcd.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvTrace.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/window/OrvSubclass.h"
#include "toolkit/window/OrvUiThread.h"

namespace
{
constexpr int kGlyphCount = 128;
constexpr int kCaretGlyph = 1;
constexpr int kMaxLength = COrvCtrlCharLcd::kEditBufferSize - 1;
constexpr int kMaxLines = 64;

bool LayoutFits(const COrvCtrlCharLcd::Layout& l)
{
    const COrvBmp* strip = l.glyphStrip;
    if (!OrvHasPixels(strip) || l.width <= 0 || l.height < 0)
        return false;
    const int glyphHeight = l.height != 0 ? l.height : strip->GetHeight() / kGlyphCount;
    if (glyphHeight <= 0 || glyphHeight > strip->GetHeight() / kGlyphCount)
        return false;
    if (l.length < 1 || l.length > kMaxLength || l.lineCount < 1 || l.lineCount > kMaxLines)
        return false;
    // The product is taken in 64 bits so that it cannot overflow.
    return l.min <= l.max && static_cast<int64_t>(l.length) * strip->GetWidth() <= l.width;
}
}  // namespace

COrvCtrlCharLcd::~COrvCtrlCharLcd()
{
    m_pListener = nullptr;
    if (m_bCreated)
        Destroy();
    DestroyEditWindow();
    delete[] m_pEdit;
    delete[] m_pText;
}

bool COrvCtrlCharLcd::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    if (layout == nullptr || layout->glyphStrip == nullptr)
    {
        OrvTrace("COrvCtrlCharLcd::Create() - Error: no layout or glyph strip.");
        return false;
    }
    // A control that is already created is refused, so Create cannot replace a text in use.
    if (m_bCreated || !LayoutFits(*layout))
    {
        OrvTrace("COrvCtrlCharLcd::Create() - Error: the layout does not fit its glyph strip.");
        return false;
    }
    // Each line gets length + 1 chars for its NUL: length 8 with 2 lines allocates 18. The checked
    // limits keep this product small.
    const int textSize = (layout->length + 1) * layout->lineCount;
    char* text = new (std::nothrow) char[textSize]();
    if (text == nullptr)
        return false;
    // The old buffer is freed only once the new one exists, so a failed allocation keeps it.
    delete[] m_pText;
    m_pText = text;
    m_nTextSize = textSize;
    m_layout = *layout;
    m_nGlyphWidth = layout->glyphStrip->GetWidth();
    m_nGlyphHeight = layout->height != 0 ? layout->height : layout->glyphStrip->GetHeight() / kGlyphCount;
    // The stored layout keeps the height actually used, not the 0 that meant "from the strip".
    m_layout.height = m_nGlyphHeight;
    m_nMin = layout->min;
    m_nMax = layout->max;
    m_fMin = layout->floatMin;
    m_fMax = layout->floatMax;
    // The control is one glyph high, so only the first line is shown.
    return CreateBase(OrvRect{layout->x, layout->y, layout->x + layout->width, layout->y + m_nGlyphHeight}, tag, index);
}

void COrvCtrlCharLcd::Destroy()
{
    // Editing ends before the text buffer goes, since both the EDIT and m_pEdit started from it.
    EndEdit();
    delete[] m_pText;
    m_pText = nullptr;
    m_nTextSize = 0;
    // Cleared before the base teardown, so any OnCaptureLost after this sends no OnControlEndEdit.
    m_bValueDrag = false;
    COrvControl::Destroy();
}

void COrvCtrlCharLcd::DetachFromLayer(COrvWindowLayer* layer)
{
    // Editing ends before the control leaves its layer, so no EDIT or edit buffer stays tied to
    // that layer's window.
    EndEdit();
    COrvControl::DetachFromLayer(layer);
}

// ---- Values --------------------------------------------------------------------------------------

void COrvCtrlCharLcd::SetValue(int32_t value, bool redraw)
{
    m_nValue = value;
    if (m_pText != nullptr)
        snprintf(m_pText, static_cast<size_t>(m_layout.length) + 1, "%d", static_cast<int>(value));
    if (redraw)
        m_bDirty = true;
}

void COrvCtrlCharLcd::SetFloatValue(float value, bool redraw)
{
    // An empty or reversed float range makes the value its own bounds.
    m_fValue = m_fMin < m_fMax ? OrvSanitize(value, m_fMin, m_fMax) : OrvSanitize(value, value, value);
    if (m_pText != nullptr)
        snprintf(m_pText, static_cast<size_t>(m_layout.length) + 1, "%f", static_cast<double>(m_fValue));
    if (redraw)
        m_bDirty = true;
}

void COrvCtrlCharLcd::SetData(void* data, bool redraw)
{
    if (m_pText != nullptr && data != nullptr)
    {
        const char* text = static_cast<const char*>(data);
        int i = 0;
        // At most length characters are copied, each masked to 7 bits. The NUL lands at index
        // length at most, still inside the first line's length + 1 chars.
        for (; i < m_layout.length && text[i] != '\0'; ++i)
            m_pText[i] = static_cast<char>(text[i] & 0x7F);
        m_pText[i] = '\0';
    }
    if (redraw)
        m_bDirty = true;
}

// ---- Drawing -------------------------------------------------------------------------------------

void COrvCtrlCharLcd::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    context->ClearRect(m_rect);
    // The background is painted before the checks below, so a control with no usable text still
    // shows it.
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    COrvBmp* strip = m_layout.glyphStrip;
    // The strip must hold 128 glyphs of the height in use; otherwise only the background is drawn.
    if (m_pText == nullptr || !OrvHasPixels(strip) || strip->GetHeight() < kGlyphCount * m_nGlyphHeight)
        return;
    auto drawGlyph = [&](int cell, int c)
    {
        context->DrawBitmap(m_rect.left + cell * m_nGlyphWidth, m_rect.top, m_nGlyphWidth, m_nGlyphHeight, strip, 0,
            m_nGlyphHeight * (c & 0x7F));
    };
    for (int i = 0; i < m_layout.length; ++i)
    {
        // Cells from m_nEditStart to m_nEditEnd come from the edit buffer at their offset: with an
        // edit range of 0..7, cell 3 reads m_pEdit[3]. Drawing stops at the first NUL.
        const bool inEdit = m_pEdit != nullptr && i >= m_nEditStart && i <= m_nEditEnd;
        const char c = inEdit ? m_pEdit[i - m_nEditStart] : m_pText[i];
        if (c == '\0')
            break;
        drawGlyph(i, c);
    }
    // The caret glyph is drawn over its cell only when nothing is selected, the blink is in its
    // visible phase and the caret lies inside the edited cells; one past m_nEditEnd it does not
    // show.
    if (m_pEdit != nullptr && !m_bSelectionActive && m_bCaretVisible && m_nCaret <= m_nEditEnd)
        drawGlyph(m_nCaret, kCaretGlyph);
}

void COrvCtrlCharLcd::OnTick(uint32_t elapsedMs)
{
    // The blink runs only while editing, so the countdown cannot run down over a long display.
    if (m_pEdit != nullptr)
    {
        // Taken in 64 bits, so subtracting a large elapsed time cannot wrap.
        const int64_t left = static_cast<int64_t>(m_nBlinkCountdown) - elapsedMs;
        if (left < 0)
        {
            m_bCaretVisible = !m_bCaretVisible;
            m_bDirty = true;
            // The period added as often as it takes to reach 0 or more.
            m_nBlinkCountdown = static_cast<int>(kBlinkPeriodMs - 1 - ((-left - 1) % kBlinkPeriodMs));
        }
        else
        {
            m_nBlinkCountdown = static_cast<int>(left);
        }
    }
    Update(false, true);
}

// ---- Mouse ---------------------------------------------------------------------------------------

int COrvCtrlCharLcd::CellBoundaryAt(int x) const { return (x + m_nGlyphWidth / 2) / m_nGlyphWidth; }

int COrvCtrlCharLcd::ClampToEdit(int cell) const
{
    // Clamps a cell into the edited range, both ends included.
    return cell < m_nEditStart ? m_nEditStart : (cell > m_nEditEnd ? m_nEditEnd : cell);
}

int COrvCtrlCharLcd::CaretLimit() const
{
    // The caret may go no further than the end of the edit text, or one past m_nEditEnd. With an
    // edit range of 0..7, "ABC" gives 3 and a full 8 characters give 8.
    const int editCells = m_nEditEnd - m_nEditStart + 1;
    const int textEnd = m_nEditStart + static_cast<int>(strnlen(m_pEdit, static_cast<size_t>(editCells)));
    return textEnd < m_nEditEnd + 1 ? textEnd : m_nEditEnd + 1;
}

void COrvCtrlCharLcd::ShowCaret()
{
    m_bCaretVisible = true;
    // Restarting the countdown keeps the caret visible for a full period right after it moves.
    m_nBlinkCountdown = kBlinkPeriodMs;
    m_bDirty = true;
}

bool COrvCtrlCharLcd::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pEdit != nullptr)
    {
        // While editing, a press with the caret outside the edited range ends the edit instead of
        // placing the caret.
        if (m_nCaret < m_nEditStart || m_nCaret > m_nEditEnd)
        {
            EndEdit();
            return true;
        }
        // Held so that the moves that follow select.
        OrvTakeCapture(this);
        m_bSelectionActive = false;
        m_bPressing = true;
        const int cell = CellBoundaryAt(x);
        // The caret goes to the nearest cell boundary, no further than the text's end: with
        // 8-pixel glyphs, x 13 gives (13 + 4) / 8 = 2. m_nPressCaret anchors a drag selection.
        m_nCaret = m_nPressCaret = cell > CaretLimit() ? CaretLimit() : cell;
        m_bDirty = true;
        return true;
    }
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDown(this, mouse, x, y, modifiers))
        return true;
    // Dropping the key focus first ends editing in whichever control holds it before this drag
    // begins.
    if (g_pOrvKey != nullptr)
        g_pOrvKey->KillFocus();
    OrvTakeCapture(this);
    m_bDoubleClick = false;
    m_lastPoint = OrvPoint{x, y};
    // The drag starts from the current integer value, held as a float so that steps build up.
    m_fDragValue = static_cast<float>(m_nValue);
    m_fPressFloat = m_fValue;
    m_nLastReported = m_nValue;
    m_bValueDrag = true;
    if (m_pListener != nullptr)
    {
        m_pListener->OnControlBeginEdit(this);
        // The listener hears the press as kPressMark through the value channel, before any drag
        // value.
        m_pListener->OnControlValueChanged(this, kPressMark);
    }
    return true;
}

bool COrvCtrlCharLcd::OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    OrvTakeCapture(this);
    // m_bDoubleClick keeps the button-up that follows from moving the caret.
    m_bDoubleClick = true;
    if (m_pEdit != nullptr)
    {
        // A double click while already editing selects the whole edited range.
        m_nSelectionStart = m_nEditStart;
        m_nSelectionEnd = m_nEditEnd;
        m_bSelectionActive = true;
        m_bPressing = true;
        ShowCaret();
        return true;
    }
    if (m_pListener != nullptr)
    {
        // Editing begins only when there is a listener and it did not take the double click
        // itself.
        if (m_pListener->OnControlLButtonDblClk(this, mouse, x, y, modifiers))
            return true;
        m_nEditStart = 0;
        m_nEditEnd = m_layout.length - 1;
        // The buffer is zero-filled, and strncpy copies at most length characters, which is below
        // kEditBufferSize, so the copy always ends in a NUL.
        m_pEdit = new (std::nothrow) char[kEditBufferSize]();
        if (m_pEdit != nullptr)
        {
            strncpy(m_pEdit, m_pText + m_nEditStart, static_cast<size_t>(m_layout.length - m_nEditStart));
            m_nSelectionStart = m_nEditStart;
            m_nSelectionEnd = m_nEditEnd;
            m_bSelectionActive = true;
            m_nCaret = m_nEditEnd;
            m_bPressing = false;
            // If the EDIT cannot be made, the edit buffer is dropped and the double click falls
            // back to a press.
            if (Win32CreateEditText(m_pLayer != nullptr ? m_pLayer->GetWindow() : nullptr))
            {
                ShowCaret();
                return true;
            }
            delete[] m_pEdit;
            m_pEdit = nullptr;
        }
    }
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool COrvCtrlCharLcd::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pEdit != nullptr)
    {
        if (OrvHoldsCapture(this))
        {
            // The selection runs from the press anchor to the cell under the pointer, in either
            // direction: an anchor of 2 and a pointer at 5 select 2..5.
            const int c = ClampToEdit(CellBoundaryAt(x));
            m_bSelectionActive = true;
            m_nSelectionStart = c < m_nPressCaret ? c : m_nPressCaret;
            m_nSelectionEnd = c < m_nPressCaret ? m_nPressCaret : c;
            m_bDirty = true;
        }
        return true;
    }
    if (m_pListener != nullptr && m_pListener->OnControlMouseMove(this, mouse, x, y, modifiers))
        return true;
    if (!OrvHoldsCapture(this))
        return true;
    // Shift picks the fine step; each pixel of vertical movement adds one step.
    const int step = (modifiers & kModifierShift) != 0 ? m_layout.fineStep : m_layout.coarseStep;
    m_fDragValue += static_cast<float>(m_lastPoint.y - y) * static_cast<float>(step);
    // m_fDragValue stays unclamped; only the reported value is bounded, then truncated to an
    // integer.
    const int32_t v = static_cast<int32_t>(
        OrvSanitize(m_fDragValue, static_cast<float>(m_layout.min), static_cast<float>(m_layout.max)));
    if (v != m_nLastReported)
    {
        m_nLastReported = v;
        // m_nValue follows the drag, but the text is not reformatted here.
        m_nValue = v;
        if (m_pListener != nullptr)
            m_pListener->OnControlValueChanged(this, v);
    }
    m_lastPoint = OrvPoint{x, y};
    return true;
}

bool COrvCtrlCharLcd::OnLButtonUp(COrvMouse*, int x, int, ModifierKeys)
{
    if (m_pEdit != nullptr)
    {
        m_bPressing = false;
        // After a double click, the release only ends the press. After a single click, the caret
        // goes where the button is released, unless a drag has selected.
        if (!m_bDoubleClick)
        {
            const int cell = ClampToEdit(CellBoundaryAt(x));
            const int c = cell > CaretLimit() ? CaretLimit() : cell;
            if (!m_bSelectionActive)
            {
                m_nCaret = c;
                ShowCaret();
            }
            m_bDirty = true;
        }
    }
    // The capture is given back in both modes.
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlCharLcd::OnCaptureLost(COrvMouse*)
{
    // Only a value drag told the listener it began.
    if (m_bValueDrag)
    {
        m_bValueDrag = false;
        if (m_pListener != nullptr)
            m_pListener->OnControlEndEdit(this);
    }
    return true;
}

// ---- Editing -------------------------------------------------------------------------------------

bool COrvCtrlCharLcd::Win32CreateEditText(COrvWindow* window)
{
    // Only one EDIT exists at a time, and one can only be made while the control is on a layer.
    if (m_hEdit != nullptr || m_pLayer == nullptr)
        return false;
    if (window == nullptr)
    {
        OrvTrace("COrvCtrlCharLcd::Win32CreateEditText() - Error: pParentWindow = 0.");
        return false;
    }
    HWND parent = window->GetHandle();
    if (parent == nullptr)
        return false;
    // A window belongs to the thread that creates it and gets its keys there: the UI thread only.
    if (!OrvIsWindowThread(parent))
    {
        OrvTrace("COrvCtrlCharLcd::Win32CreateEditText() - Error: not on the window's thread.");
        return false;
    }
    // The EDIT sits at y -40, above the parent's client area, so it receives keys without being
    // seen. It starts with the control's text.
    HWND edit = CreateWindowExA(0, "EDIT", m_pText, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, -40, 300, 20, parent,
        reinterpret_cast<HMENU>(1), OrvGetModuleHandle(), nullptr);
    if (edit == nullptr)
    {
        OrvTrace("COrvCtrlCharLcd::Win32CreateEditText() - Error: CreateWindowEx failed.");
        return false;
    }
    m_pEditProc = OrvSubclassWindow(edit, &EditProc, this);
    // m_hEdit is set before the subclass check, so DestroyEditWindow can remove the window if that
    // check fails.
    m_hEdit = edit;
    if (m_pEditProc == nullptr)
    {
        OrvTrace("COrvCtrlCharLcd::Win32CreateEditText() - Error: the edit window could not be subclassed.");
        DestroyEditWindow();
        return false;
    }
    // The key focus goes to this control, so keys forwarded from the EDIT reach its OnKeyDown and
    // OnKey.
    if (g_pOrvKey != nullptr)
        g_pOrvKey->SetFocus(this, edit);
    return true;
}

void COrvCtrlCharLcd::DestroyEditWindow()
{
    HWND edit = m_hEdit;
    WNDPROC own = m_pEditProc;
    // The fields are cleared before anything else, so messages arriving during the teardown find
    // no window on the control.
    m_hEdit = nullptr;
    m_pEditProc = nullptr;
    if (edit == nullptr || !IsWindow(edit))
        return;
    // The window is unhooked before it is destroyed, so its destruction messages no longer reach
    // this control.
    OrvUnsubclassWindow(edit, own);
    // Always through the editor window's queue: an edit ends inside the EDIT's own key and focus
    // messages (Escape, Enter's focus loss) and on the idle thread, and neither may destroy it.
    HWND parent = GetParent(edit);
    if (!PostMessageA(
            parent, kOrvMsgUiRequest, static_cast<WPARAM>(OrvUiRequest::DestroyWindow), reinterpret_cast<LPARAM>(edit)))
        OrvUiThreadRequest(parent, OrvUiRequest::DestroyWindow, edit);
}

void COrvCtrlCharLcd::EndEdit()
{
    if (m_hEdit == nullptr && m_pEdit == nullptr)
        return;
    // The window goes first, then the buffer that Draw and the key handlers read.
    DestroyEditWindow();
    delete[] m_pEdit;
    m_pEdit = nullptr;
    m_bSelectionActive = false;
    m_bPressing = false;
    m_bDirty = true;
}

LRESULT CALLBACK COrvCtrlCharLcd::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return OrvDispatchSubclassed(&DecideEditMessage, window, message, wParam, lParam);
}

OrvSubclassAnswer COrvCtrlCharLcd::DecideEditMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<COrvCtrlCharLcd*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // With no control or an unhooked window, the message goes to DefWindowProcA.
    if (self == nullptr || self->m_pEditProc == nullptr)
        return {0, &DefWindowProcA};
    // What these run may end the edit and destroy this window: nothing of it is touched after.
    switch (message)
    {
    case WM_KEYDOWN:
        return {self->OnEditKeyDown(static_cast<int>(wParam)), nullptr};
    case WM_KEYUP:
        return {self->OnEditKeyUp(static_cast<int>(wParam)), nullptr};
    case WM_CHAR:
        return {self->OnEditChar(static_cast<int>(wParam)), nullptr};
    case WM_KILLFOCUS:
        // Focus taken by another window: the edit ends, but the process's key focus is left
        // alone, since dropping it sets the Win32 focus, which would take it from that window.
        if (wParam != 0)
        {
            self->OnKillFocus(g_pOrvKey);
            return {0, nullptr};
        }
        return {self->OnEditKillFocus(), nullptr};
    case WM_GETDLGCODE:
        // The EDIT asks for every key, so Enter, Escape and the arrows reach WM_KEYDOWN here.
        return {DLGC_WANTALLKEYS, self->m_pEditProc};
    case kOrvMsgUiRequest:
        // COrvKey posts its focus requests to the window it last focused: this one.
        OrvHandleUiRequest(GetParent(window), wParam, lParam);
        return {0, nullptr};
    case WM_NCDESTROY:
    {
        // Destroyed with its parent while editing: the control forgets the window at once.
        WNDPROC own = self->m_pEditProc;
        OrvUnsubclassWindow(window, own);
        // The fields are cleared only if they still name this window, so a newer EDIT is left
        // alone.
        if (self->m_hEdit == window)
        {
            self->m_hEdit = nullptr;
            self->m_pEditProc = nullptr;
        }
        return {0, own};
    }
    default:
        break;
    }
    // All other messages go on with the saved procedure.
    return {0, self->m_pEditProc};
}

LRESULT COrvCtrlCharLcd::OnEditKillFocus()
{
    // The edit ends (and the EDIT is unhooked) before the focus is dropped, so the focus change
    // that dropping makes cannot come back here.
    OnKillFocus(g_pOrvKey);
    // The key focus is dropped only while this control still holds it; another listener's focus
    // stays.
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() == static_cast<COrvKeyListener*>(this))
        g_pOrvKey->KillFocus();
    return 0;
}

LRESULT COrvCtrlCharLcd::OnEditKeyDown(int virtualKey)
{
    // Keys go to whichever listener holds the key focus, which need not be this control.
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() != nullptr)
        g_pOrvKey->GetFocus()->OnKeyDown(g_pOrvKey, virtualKey, 0);
    return 0;
}

LRESULT COrvCtrlCharLcd::OnEditKeyUp(int virtualKey)
{
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() != nullptr)
        g_pOrvKey->GetFocus()->OnKeyUp(g_pOrvKey, virtualKey, 0);
    return 0;
}

LRESULT COrvCtrlCharLcd::OnEditChar(int character)
{
    // Only characters 32..127 are forwarded; Backspace and the other control keys arrive as key
    // downs.
    if (character >= 32 && character <= 127 && g_pOrvKey != nullptr && g_pOrvKey->GetFocus() != nullptr)
        g_pOrvKey->GetFocus()->OnKey(g_pOrvKey, character, 0);
    return 0;
}

bool COrvCtrlCharLcd::OnKillFocus(COrvKey*)
{
    EndEdit();
    return false;
}

void COrvCtrlCharLcd::RemoveEditChars(int position, int count)
{
    // count is cut to the end of the buffer. The tail moves left and the freed end is zero-filled:
    // removing 2 at 1 from "ABCDE" leaves "ADE".
    if (m_pEdit == nullptr || position < 0 || count <= 0 || position >= kEditBufferSize)
        return;
    if (count > kEditBufferSize - position)
        count = kEditBufferSize - position;
    memmove(m_pEdit + position, m_pEdit + position + count, static_cast<size_t>(kEditBufferSize - position - count));
    memset(m_pEdit + kEditBufferSize - count, 0, static_cast<size_t>(count));
}

void COrvCtrlCharLcd::DeleteAtCaret()
{
    if (m_bSelectionActive)
    {
        // The selection is inclusive: a start of 2 and an end of 4 remove 3 characters.
        RemoveEditChars(m_nSelectionStart, m_nSelectionEnd - m_nSelectionStart + 1);
        m_nCaret = m_nSelectionStart;
        m_bSelectionActive = false;
    }
    else
    {
        RemoveEditChars(m_nCaret, 1);
    }
    m_bDirty = true;
}

bool COrvCtrlCharLcd::OnKeyDown(COrvKey*, int virtualKey, int)
{
    if (m_pEdit == nullptr)
        return false;
    const int caretLimit = CaretLimit();
    switch (virtualKey)
    {
    case VK_BACK:
        // Backspace steps the caret back and then deletes at it; with a selection, it deletes the
        // selection instead.
        if (!m_bSelectionActive && m_nCaret > m_nEditStart)
            --m_nCaret;
        DeleteAtCaret();
        ShowCaret();
        break;
    case VK_RETURN:
        // Enter hands the edit buffer to the listener and then drops the key focus; the edit ends
        // through that focus loss.
        if (m_pListener != nullptr)
            m_pListener->OnControlDataChanged(this, m_pEdit);
        if (g_pOrvKey != nullptr)
            g_pOrvKey->KillFocus();
        break;
    case VK_ESCAPE:
        EndEdit();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    {
        int caret;
        // With a selection, Left goes to its start and Right one past its end. The result is then
        // kept between m_nEditStart and the caret limit.
        if (m_bSelectionActive)
            caret = virtualKey == VK_LEFT ? m_nSelectionStart : m_nSelectionEnd + 1;
        else
            caret = m_nCaret + (virtualKey == VK_LEFT ? -1 : 1);
        caret = caret < m_nEditStart ? m_nEditStart : (caret > caretLimit ? caretLimit : caret);
        // Collapsing a selection counts as a change even when the caret does not move.
        const bool changed = caret != m_nCaret || m_bSelectionActive;
        if (m_bSelectionActive)
        {
            m_nSelectionStart = m_nSelectionEnd = caret;
            m_bSelectionActive = false;
        }
        if (changed)
        {
            m_nCaret = caret;
            ShowCaret();
        }
        break;
    }
    case VK_UP:
        m_nCaret = m_nEditStart;
        m_bSelectionActive = false;
        ShowCaret();
        break;
    case VK_DOWN:
        m_nCaret = caretLimit;
        m_bSelectionActive = false;
        ShowCaret();
        break;
    case VK_DELETE:
        DeleteAtCaret();
        break;
    default:
        break;
    }
    return false;
}

bool COrvCtrlCharLcd::OnKey(COrvKey* key, int character, int)
{
    if (m_pEdit == nullptr)
        return false;
    if (m_bSelectionActive)
    {
        DeleteAtCaret();
        return false;
    }
    // A character goes no further than the end of the text, where it shows and is handed on.
    // The caret may rest on the cell after the edited range; nothing is typed there, so the
    // listener never receives more than the field's length.
    if (m_nCaret > CaretLimit())
        m_nCaret = CaretLimit();
    if (m_nCaret >= m_nEditStart && m_nCaret <= m_nEditEnd)
        m_pEdit[m_nCaret - m_nEditStart] = static_cast<char>(character & 0x7F);
    m_bDirty = true;
    // The caret moves on through the Right-arrow path, which keeps it within the caret limit and
    // restarts the blink.
    OnKeyDown(key, VK_RIGHT, 0);
    return false;
}
