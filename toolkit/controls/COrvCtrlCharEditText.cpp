/*
 * Implements a field drawn in glyph cells, in one of two modes chosen at creation. A value field
 * changes its integer by a linear vertical drag or the arrow keys. An editable field edits its
 * text in place through m_engine after a double click; otherwise it changes its value by a drag
 * slowed after pauses. The control owns the text buffer, and the engine is given a copy when
 * editing starts. A commit hands the edited text to the listener, and the owner writes it back
 * through SetData. m_bEditing decides whether mouse, key, tick and draw calls go to the engine or
 * to the value logic.
 */
#include "toolkit/controls/COrvCtrlCharEditText.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/OrvSystemCalls.h"
#include "toolkit/OrvShownChar.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/window/COrvWindow.h"
#include "toolkit/window/COrvWindowLayer.h"

namespace
{
constexpr int kGlyphCount = 128;
// Cells and pixel sizes stay far inside the int range.
constexpr int64_t kMaxCells = 1 << 16;
constexpr int64_t kMaxPixels = 1 << 20;
// Editable drags: moves at most this far apart run at full speed; slower moves scale down to
// the floor reached at kSlowestMs.
constexpr uint32_t kFullSpeedMs = 100;
constexpr uint32_t kSlowestMs = 1600;
constexpr float kSpeedScaleMs = 50.0f;
constexpr int kEditFocusIndex = 1;
}  // namespace

// The engine reports redraws, commits and cancels back to this object through the listener
// interface.
COrvCtrlCharEditText::COrvCtrlCharEditText() { m_engine.SetListener(this); }

COrvCtrlCharEditText::~COrvCtrlCharEditText()
{
    // The base destructor can only reach the base Destroy.
    m_pListener = nullptr;
    // Only a created field has editing, capture and text to give back; an uncreated one skips
    // Destroy.
    if (m_bCreated)
        Destroy();
}

bool COrvCtrlCharEditText::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    return CreateCommon(layout, tag, index, false);
}

bool COrvCtrlCharEditText::CreateEditable(const Layout* layout, ControlKind tag, int32_t index)
{
    return CreateCommon(layout, tag, index, true);
}

bool COrvCtrlCharEditText::CreateCommon(const Layout* layout, ControlKind tag, int32_t index, bool editable)
{
    // Every refusal here and below happens before any member is changed, so a failed check leaves
    // the field as it was.
    if (layout == nullptr || !OrvHasPixels(layout->glyphs) || layout->rows < 1 || layout->columns < 1 ||
        layout->max < layout->min || (!editable && layout->valueStep <= 0))
        return false;
    const int32_t glyphWidth = layout->glyphWidth != 0 ? layout->glyphWidth : layout->glyphs->GetWidth();
    const int32_t glyphHeight =
        layout->glyphHeight != 0 ? layout->glyphHeight : layout->glyphs->GetHeight() / kGlyphCount;
    // The buffer holds rows x (columns + 1) chars: 2 rows of 8 columns allocate 18.
    const int64_t cells = static_cast<int64_t>(layout->rows) * (static_cast<int64_t>(layout->columns) + 1);
    // The products are taken in 64 bits, so huge rows, columns or glyph sizes are refused instead
    // of wrapping.
    if (glyphWidth < 1 || glyphHeight < 1 || cells > kMaxCells ||
        static_cast<int64_t>(glyphWidth) * (layout->columns + 1) > kMaxPixels ||
        static_cast<int64_t>(glyphHeight) * layout->rows > kMaxPixels)
        return false;
    // An editable field gets one extra glyph width by default: 8 columns of 7-pixel glyphs make 63
    // pixels instead of 56.
    const int32_t width = layout->width != 0 ? layout->width : glyphWidth * (layout->columns + (editable ? 1 : 0));
    const int32_t height = layout->height != 0 ? layout->height : glyphHeight * layout->rows;
    if (width < 1 || height < 1)
        return false;
    // The trailing () value-initialises the buffer, so every cell starts as NUL.
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(cells)]());
    if (text == nullptr)
        return false;

    m_layout = *layout;
    if (!editable)
    {
        // The value field's record ends with the fill colour.
        m_layout.selectionColor = 0xFF3F3F7Fu;
        m_layout.caretColor = 0xFFFFFFFFu;
        m_layout.coarseDragStep = m_layout.fineDragStep = 0.0f;
    }
    m_nGlyphWidth = glyphWidth;
    m_nGlyphHeight = glyphHeight;
    m_pText = std::move(text);
    m_nFillColor = layout->fillColor;
    m_nMin = layout->min;
    m_nMax = layout->max;
    // The value held so far is pulled into the new range: 50 with a range of 0..10 becomes 10.
    m_nValue = OrvClampValue(m_nValue, m_nMin, m_nMax);
    m_bEditable = editable;
    m_bEditing = false;
    if (editable)
    {
        SetFocusFrameWidth(3);
        m_bFocusOnClick = true;
    }
    m_engine.Setup(layout->glyphs, m_layout.selectionColor, m_layout.caretColor, glyphWidth, glyphHeight);
    // Typing stops where the field's line ends: what is typed is what the field can hold.
    m_engine.SetMaxLength(editable ? m_layout.columns : -1);
    return CreateBase(OrvRect{layout->x, layout->y, layout->x + width, layout->y + height}, tag, index);
}

void COrvCtrlCharEditText::LeaveEditing()
{
    m_bEditing = false;
    // The engine gets a MouseUp so that no press begun during editing stays open once the stored
    // text is shown again.
    m_engine.MouseUp();
    m_bDirty = true;
}

void COrvCtrlCharEditText::CancelEdit()
{
    // CancelEdit does nothing when the field is not editing, so it is harmless to call from
    // Destroy and the commit path.
    if (!m_bEditing)
        return;
    LeaveEditing();
    SetKeyFocus(-1);
}

void COrvCtrlCharEditText::OnEditCommit(COrvEditTextEngine* engine)
{
    // The field may show only the head of a longer text: handing back what it shows unchanged
    // would cut the text short for an edit that changed nothing.
    const char* edited = engine->GetText();
    // With 8 columns and a stored text of 10 characters, shown is 8; an engine text equal to those
    // 8 characters counts as unchanged.
    const size_t shown = strnlen(m_pText.get(), static_cast<size_t>(m_layout.columns));
    const bool changed = std::strlen(edited) != shown || std::memcmp(edited, m_pText.get(), shown) != 0;
    if (changed && m_pListener != nullptr)
        m_pListener->OnControlDataChanged(this, const_cast<char*>(edited));
    // The listener gets the engine's own buffer, and editing ends only after that call returns.
    CancelEdit();
}

void COrvCtrlCharEditText::OnKeyFocusKilled()
{
    if (m_bEditing)
        LeaveEditing();
    // The arrow cursor is set whether or not the field was editing.
    OrvSetCursor(kCursorArrow);
}

void COrvCtrlCharEditText::Destroy()
{
    // Editing is left while the control is still created; the text buffer is freed only after the
    // base teardown.
    CancelEdit();
    COrvControl::Destroy();
    m_pText.reset();
}

void COrvCtrlCharEditText::SetData(void* text, bool redraw)
{
    if (text == nullptr || m_pText == nullptr)
        return;
    const char* source = static_cast<const char*>(text);
    const size_t columns = static_cast<size_t>(m_layout.columns);
    // At most columns characters are read, so a source with no NUL in that span is still bounded.
    // With 8 columns, a 5-character text copies 5 and the other 3 cells are cleared.
    const size_t length = strnlen(source, columns);
    // The first row only: its cells are cleared past the text, and the next row, which
    // follows at once in a field of several rows, is kept.
    std::memset(m_pText.get(), 0, columns);
    std::memcpy(m_pText.get(), source, length);
    if (m_bEditing)
        m_engine.SetText(m_pText.get());
    if (redraw)
        m_bDirty = true;
}

void COrvCtrlCharEditText::SetValue(int32_t value, bool redraw)
{
    if (OrvStoreClamped(m_nValue, value, m_nMin, m_nMax) && redraw)
        m_bDirty = true;
}

// ---- Mouse ---------------------------------------------------------------------------------------

void COrvCtrlCharEditText::ApplyFocusOnClick()
{
    // CreateCommon sets m_bFocusOnClick only for editable fields; otherwise a click takes any key
    // focus away from this field.
    if (m_bFocusOnClick)
        SetKeyFocus(0);
    else
        KillKeyFocus(this);
}

void COrvCtrlCharEditText::Report(int32_t value)
{
    // Only changes reach the listener: a drag that stays on the same clamped value sends nothing
    // more.
    if (value == m_nLastReported)
        return;
    m_nLastReported = value;
    if (m_pListener != nullptr)
        m_pListener->OnControlValueChanged(this, value);
}

bool COrvCtrlCharEditText::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_bEditable)
        return EditablePress(mouse, x, y, modifiers);
    m_bPressing = true;
    ApplyFocusOnClick();
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDown(this, mouse, x, y, modifiers))
        return true;
    OrvRestoreDefaultOnCtrl(this, modifiers);
    m_lastPoint = OrvPoint{x, y};
    // m_nDragValue is left unclamped, so an overshoot must be undone first. With a range of 0..10,
    // a drag that runs it to 15 keeps reporting 10 until it comes back below 10.
    m_nDragValue = m_nLastReported = m_nValue;
    if (m_pListener != nullptr)
        m_pListener->OnControlBeginEdit(this);
    OrvTakeCapture(this);
    return true;
}

bool COrvCtrlCharEditText::EditablePress(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDown(this, mouse, x, y, modifiers))
        return true;
    // The press stamps the time, so the first move's pause is measured from it.
    m_nLastStepTime = OrvSystem().timeGetTime();
    if (m_bEditing)
    {
        m_engine.MouseDown(x);
        OrvTakeCapture(this);
        return true;
    }
    // The float accumulator starts at the value, so fractional drag steps build up across moves.
    m_nLastReported = m_nValue;
    m_fAccumulator = static_cast<float>(m_nValue);
    m_lastPoint = OrvPoint{x, y};
    OrvTakeCapture(this);
    ApplyFocusOnClick();
    return true;
}

bool COrvCtrlCharEditText::OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDblClk(this, mouse, x, y, modifiers))
        return true;
    if (!m_bEditable)
        return true;
    // With double-click editing off, a double click acts as another press.
    if (!m_bDoubleClickEdit)
        return EditablePress(mouse, x, y, modifiers);
    if (m_nFocusIndex != kEditFocusIndex)
        SetKeyFocus(kEditFocusIndex);
    // The text is copied into the engine only when editing begins, so a second double click keeps
    // the edits made and only selects everything.
    if (!m_bEditing)
    {
        m_bEditing = true;
        m_engine.SetText(m_pText.get());
    }
    m_engine.SetSelection(0, m_engine.GetLength());
    m_bDirty = true;
    return true;
}

bool COrvCtrlCharEditText::OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    m_bPressing = false;
    const bool consumed = m_pListener != nullptr && m_pListener->OnControlLButtonUp(this, mouse, x, y, modifiers);
    // A value field releases the capture even when the listener consumed the release; an editable
    // field keeps it.
    if (m_bEditable && consumed)
        return true;
    if (m_bEditing)
        OrvSetCursor(kCursorIBeam);
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlCharEditText::OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    return m_pListener != nullptr && m_pListener->OnControlRButtonDown(this, mouse, x, y, modifiers);
}

bool COrvCtrlCharEditText::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_bEditable)
        return EditableMove(mouse, x, y, modifiers);
    if ((m_pListener != nullptr && m_pListener->OnControlMouseMove(this, mouse, x, y, modifiers)) ||
        !OrvHoldsCapture(this))
        return true;
    // Shift drags by 1 per step instead of valueStep.
    const int32_t step = (modifiers & kModifierShift) != 0 ? 1 : m_layout.valueStep;
    m_nDragValue = OrvLinearDrag(m_nDragValue, m_lastPoint.y, y, step);
    Report(OrvClampValue(m_nDragValue, m_nMin, m_nMax));
    m_lastPoint = OrvPoint{x, y};
    return true;
}

float COrvCtrlCharEditText::SpeedFactor()
{
    const uint32_t now = OrvSystem().timeGetTime();
    // Unsigned subtraction keeps the difference right across a wrap: a last time of 4294967290 and
    // a now of 10 give 16, which is full speed.
    const uint32_t since = now - m_nLastStepTime;
    m_nLastStepTime = now;
    // The clock wraps: a difference past half its range means "not later".
    if (static_cast<int32_t>(since) <= static_cast<int32_t>(kFullSpeedMs))
        return 1.0f;
    // Between 100 and 1600 ms the factor falls inversely, and longer pauses stay at the floor: 400
    // ms gives 50 / 400 = 0.125, and 5000 ms gives 50 / 1600 = 0.03125.
    return kSpeedScaleMs / static_cast<float>(std::min(since, kSlowestMs));
}

bool COrvCtrlCharEditText::EditableMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlMouseMove(this, mouse, x, y, modifiers))
        return true;
    // Over text being edited the pointer is the I-beam, whatever the owner showed.
    if (m_bEditing)
        OrvSetCursor(kCursorIBeam);
    if (!OrvHoldsCapture(this))
        return false;
    if (m_bEditing)
    {
        m_engine.MouseMove(x);
    }
    else if (y != m_lastPoint.y)
    {
        float factor = SpeedFactor();
        // A move up (smaller y) gives a positive delta, so with positive steps, dragging up raises
        // the value.
        float delta = static_cast<float>(m_lastPoint.y - y);
        if ((modifiers & kModifierShift) != 0)
        {
            // With Shift, pauses are ignored and the fine step always runs at full speed.
            factor = 1.0f;
            delta *= m_layout.fineDragStep;
        }
        else
        {
            delta *= m_layout.coarseDragStep;
        }
        m_fAccumulator += factor * delta;
        // The accumulator keeps its unclamped sum. With a coarse step of 0.25, four pixels move
        // the value by 1, and an overshoot past the range has to be dragged back first.
        Report(OrvClampValue(static_cast<double>(m_fAccumulator), m_nMin, m_nMax));
    }
    m_lastPoint = OrvPoint{x, y};
    return true;
}

bool COrvCtrlCharEditText::OnCaptureLost(COrvMouse*)
{
    // A value field is sent OnControlEndEdit to match the OnControlBeginEdit of its press; an
    // editable press sends no begin, so it gets no end.
    m_bPressing = false;
    if (m_bEditing)
        m_engine.MouseUp();
    if (m_pListener != nullptr)
    {
        if (!m_bEditable)
            m_pListener->OnControlEndEdit(this);
        m_pListener->OnControlEditEnd(this);
    }
    return true;
}

// ---- Keys ----------------------------------------------------------------------------------------

bool COrvCtrlCharEditText::OnKeyDown(KeyCode code, int, ModifierKeys modifiers)
{
    if (m_bEditing)
        return (code < 32 || code == kKeyDelete) && m_engine.KeyDown(code, modifiers);
    // Arrow keys are swallowed while a drag holds the capture.
    if (OrvHoldsCapture(this))
        return true;
    // The sum is taken in 64 bits, so value plus or minus the step cannot overflow near the int32
    // limits.
    int64_t value = m_nValue;
    if (code == kKeyLeft || code == kKeyDown)
        value -= m_layout.valueStep;
    else if (code == kKeyRight || code == kKeyUp)
        value += m_layout.valueStep;
    else
        return false;
    const int32_t clamped = OrvClampValue(static_cast<double>(value), m_nMin, m_nMax);
    // m_nValue is not changed here: only the listener hears the clamped value, and an unchanged
    // value sends nothing.
    if (clamped != m_nValue && m_pListener != nullptr)
    {
        OpenKeyGesture();
        m_pListener->OnControlValueChanged(this, clamped);
    }
    return true;
}

bool COrvCtrlCharEditText::OnChar(int character) { return m_bEditing && m_engine.OnChar(character); }

void COrvCtrlCharEditText::OnTick(uint32_t elapsedMs)
{
    if (m_bEditing)
        m_engine.Tick();
    // The engine ticks before the base control's tick.
    COrvControl::OnTick(elapsedMs);
}

// ---- Drawing -------------------------------------------------------------------------------------

void COrvCtrlCharEditText::DrawBackground(COrvDrawContext* context)
{
    const int frame = m_nFocusFrameWidth;
    // The area grows by the focus-frame width on every side, so the frame ring is cleared too: a
    // frame of 3 around left 10 and right 50 clears from 7 to 53.
    const OrvRect area{m_rect.left - frame, m_rect.top - frame, m_rect.right + frame, m_rect.bottom + frame};
    context->ClearRect(area);
    if (OrvHasPixels(m_layout.background))
    {
        // The picture offset moves by the same frame width, so the picture stays lined up with the
        // control's own rectangle.
        OrvDrawPicture(context, area, m_layout.background, m_layout.backgroundX - frame, m_layout.backgroundY - frame);
    }
    else if (m_nFillColor != 0)
    {
        context->SetFillColor(m_nFillColor);
        context->FillRect(area);
    }
}

void COrvCtrlCharEditText::Erase(COrvDrawContext* context)
{
    if (context != nullptr)
        DrawBackground(context);
}

void COrvCtrlCharEditText::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    DrawBackground(context);
    if (m_bEditing)
    {
        m_engine.Draw(context, m_rect.left, m_rect.top, OrvRectWidth(m_rect));
    }
    else if (m_pText != nullptr && OrvHasPixels(m_layout.glyphs))
    {
        // Each glyph is cut to the control's height when the control is shorter than one glyph.
        const int cellHeight = std::min(OrvRectHeight(m_rect), m_nGlyphHeight);
        const int columns = m_layout.columns;
        for (int row = 0; row < m_layout.rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                // A glyph's source row is its code times the glyph height: code 65 with 12-pixel
                // glyphs starts 780 pixels down the strip.
                const auto code = static_cast<unsigned char>(OrvShownChar(m_pText[row * columns + column]));
                const int x = m_rect.left + column * m_nGlyphWidth;
                const int y = m_rect.top + row * m_nGlyphHeight;
                if (m_bEnabled)
                    context->DrawBitmap(x, y, m_nGlyphWidth, cellHeight, m_layout.glyphs, 0, code * m_nGlyphHeight);
                else
                    context->DrawBitmapAlpha(
                        x, y, m_nGlyphWidth, cellHeight, m_layout.glyphs, m_fDisabledAlpha, 0, code * m_nGlyphHeight);
            }
        }
    }
    // The focus frame is drawn last, over the background and the text.
    if (HasKeyFocus())
        DrawFocusFrame(context);
}
