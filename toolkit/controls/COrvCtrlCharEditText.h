#pragma once
// A field drawn in fixed-pitch glyph cells from a 128-glyph strip, in two forms:
// - a value field (Create): an integer its owner shows as text, changed by a vertical drag (the
//   knob's linear drag) or the arrow keys;
// - an editable field (CreateEditable): a double click edits its text in place through an
//   COrvEditTextEngine (Enter hands a changed text to the listener, Escape or losing the
//   keyboard focus drops it; typing stops at the field's columns); otherwise a vertical drag
//   changes its value, slower after pauses.
// The field's own text changes only through SetData: the owner writes a committed text back.
//
// Threads: as every control (COrvControl.h); the drag speed reads the clock through
// OrvSystem().timeGetTime.
#include <cstdint>
#include <memory>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/COrvEditTextEngine.h"

class COrvCtrlCharEditText : public COrvControl, public COrvEditTextEngineListener
{
public:
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;        // 0: glyph width x columns (editable: + 1)
        int32_t height;       // 0: glyph height x rows
        COrvBmp* glyphs;      // 128 glyphs stacked vertically
        COrvBmp* background;  // null: the fill colour
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t glyphWidth;   // 0: the strip's width
        int32_t glyphHeight;  // 0: strip height / 128
        int32_t rows;
        int32_t columns;
        int32_t min;
        int32_t max;
        int32_t valueStep;  // value field: per pixel of drag and per arrow key
        int32_t reserved1[4];
        uint32_t fillColor;  // 0: none
        // Editable fields only:
        uint32_t selectionColor;
        uint32_t caretColor;
        float coarseDragStep;  // value per pixel
        float fineDragStep;    // value per pixel with Shift
        int32_t reserved2;
    };

    COrvCtrlCharEditText();
    ~COrvCtrlCharEditText() override;

    // False, creating nothing, unless the strip holds 128 glyphs of at least 1 x 1, rows and
    // columns are at least 1 (and their cells few enough to address), max >= min, and for the
    // value field the value step is above 0; also when the text cannot be allocated.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);
    bool CreateEditable(const Layout* layout, ControlKind tag, int32_t index);
    // Leaves editing without telling the listener.
    void CancelEdit();

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    void Erase(COrvDrawContext* context) override;
    void OnTick(uint32_t elapsedMs) override;
    void* GetData() override { return m_pText.get(); }
    // text: copied up to columns characters (or its NUL).
    void SetData(void* text, bool redraw) override;
    void SetValue(int32_t value, bool redraw) override;
    void OnKeyFocusKilled() override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers) override
    {
        return OnKeyDown(code, flags, modifiers);
    }
    bool OnChar(int character) override;

    void OnEditRedraw(COrvEditTextEngine*) override { m_bDirty = true; }
    void OnEditCommit(COrvEditTextEngine* engine) override;
    void OnEditCancel(COrvEditTextEngine*) override { CancelEdit(); }

    bool IsEditing() const { return m_bEditing; }
    COrvEditTextEngine& GetEngine() { return m_engine; }

    // The owner's choice: a double click edits the text (true) or is a press.
    bool m_bDoubleClickEdit = true;

private:
    bool CreateCommon(const Layout* layout, ControlKind tag, int32_t index, bool editable);
    void ApplyFocusOnClick();
    void Report(int32_t value);
    // Speed factor of an editable drag: 1 for moves at most 100 ms apart, slower after pauses.
    float SpeedFactor();
    void DrawBackground(COrvDrawContext* context);
    void LeaveEditing();

    bool EditablePress(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    bool EditableMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);

    Layout m_layout{};
    int32_t m_nGlyphWidth = 0;
    int32_t m_nGlyphHeight = 0;
    std::unique_ptr<char[]> m_pText;
    bool m_bEditable = false;
    bool m_bEditing = false;
    bool m_bPressing = false;
    OrvPoint m_lastPoint{0, 0};
    int32_t m_nDragValue = 0;
    int32_t m_nLastReported = 0;
    float m_fAccumulator = 0.0f;
    uint32_t m_nLastStepTime = 0;
    COrvEditTextEngine m_engine{1024};
};
