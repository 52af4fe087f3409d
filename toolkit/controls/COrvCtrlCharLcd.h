#pragma once
// A one-line character display drawn from a strip of 128 glyphs (glyph c at y = c x glyph
// height; glyph 1 is the caret). It shows a text, an integer or a float set by its owner, changes
// the shown number by a vertical drag, and edits its text in place after a double click: a
// hidden Win32 EDIT child of the editor window takes the keyboard, its key messages come back
// here through a subclass, and Enter hands the edited text to the listener.
//
// Threads: as every control (COrvControl.h). The EDIT window is created and focused on the UI
// thread only (a double click arrives there); ending an edit from the idle thread (Destroy,
// DetachFromLayer) unhooks the window at once and has it destroyed on the UI thread.
#include <windows.h>

#include <cstdint>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/window/OrvSubclass.h"

class COrvCtrlCharLcd : public COrvControl
{
public:
    struct Layout
    {
        int32_t x, y;
        int32_t width;
        // 0: the strip's height / 128.
        int32_t height;
        COrvBmp* glyphStrip;
        COrvBmp* background;
        int32_t backgroundX, backgroundY;
        // Character cells shown; the text holds (length + 1) x lineCount bytes.
        int32_t length;
        int32_t lineCount;
        // Integer range of the drag and its change per pixel (fine: with Shift).
        int32_t min, max;
        int32_t coarseStep, fineStep;
        float floatMin, floatMax;
    };

    static constexpr int kEditBufferSize = 1024;
    static constexpr int kBlinkPeriodMs = 250;
    // Reported at a press, before any value.
    static constexpr int32_t kPressMark = INT32_MIN;

    COrvCtrlCharLcd() = default;
    ~COrvCtrlCharLcd() override;

    // False, creating nothing, without a layout or a glyph strip, or when the layout does not fit
    // its strip (glyphs of at least one pixel, all 128 inside the strip, the cells inside the
    // width, 1..1023 cells, 1..64 lines, min <= max).
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    void OnTick(uint32_t elapsedMs) override;
    void SetFloatValue(float value, bool redraw) override;
    void SetValue(int32_t value, bool redraw) override;
    // data: a text, of which at most length characters are taken.
    void SetData(void* data, bool redraw) override;
    void DetachFromLayer(COrvWindowLayer* layer) override;

    // The hidden EDIT's messages, passed on through the process's key focus. All answer 0.
    virtual LRESULT OnEditKillFocus();
    virtual LRESULT OnEditKeyDown(int virtualKey);
    virtual LRESULT OnEditKeyUp(int virtualKey);
    virtual LRESULT OnEditChar(int character);

    // COrvKeyListener: edit keys (Win32 virtual-key codes), typed characters, end of the edit.
    using COrvControl::OnKeyDown;
    bool OnKeyDown(COrvKey* key, int virtualKey, int flags) override;
    bool OnKey(COrvKey* key, int character, int flags) override;
    bool OnKillFocus(COrvKey* key) override;

    bool Win32CreateEditText(COrvWindow* window);

    const char* GetText() const { return m_pText; }
    bool IsEditing() const { return m_pEdit != nullptr; }
    const char* GetEditText() const { return m_pEdit; }
    int GetCaret() const { return m_nCaret; }
    bool IsSelectionActive() const { return m_bSelectionActive; }
    int GetSelectionStart() const { return m_nSelectionStart; }
    int GetSelectionEnd() const { return m_nSelectionEnd; }
    bool IsCaretVisible() const { return m_bCaretVisible; }
    HWND GetEditWindow() const { return m_hEdit; }

private:
    // Restores the EDIT's own procedure and clears its user data before anything else, so no
    // message reaches this control afterwards; the window is then destroyed on its thread.
    void DestroyEditWindow();
    void EndEdit();
    // Cell boundary nearest to x.
    int CellBoundaryAt(int x) const;
    int ClampToEdit(int cell) const;
    // The furthest the caret goes: the cell after the edited text, which may stop short of the
    // field (typing there appends; a cell beyond it would hold a character after the NUL).
    int CaretLimit() const;
    void ShowCaret();
    // Removes count characters of the edit buffer at position, the rest moving left.
    void RemoveEditChars(int position, int count);
    void DeleteAtCaret();
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // UI lock held: the control's own answer, or the procedure the message goes on to.
    static OrvSubclassAnswer DecideEditMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Layout m_layout{};
    int m_nGlyphWidth = 0;
    int m_nGlyphHeight = 0;
    char* m_pText = nullptr;
    int m_nTextSize = 0;
    char* m_pEdit = nullptr;
    int m_nEditStart = 0;
    int m_nEditEnd = 0;
    int m_nSelectionStart = 0;
    int m_nSelectionEnd = 0;
    bool m_bSelectionActive = false;
    int m_nCaret = 0;
    int m_nPressCaret = 0;
    bool m_bPressing = false;
    bool m_bDoubleClick = false;
    int m_nBlinkCountdown = kBlinkPeriodMs;
    bool m_bCaretVisible = false;
    OrvPoint m_lastPoint{0, 0};
    // Float, unclamped: the reported value stays at a limit while the drag keeps going past it.
    float m_fDragValue = 0.0f;
    float m_fPressFloat = 0.0f;
    int32_t m_nLastReported = 0;
    // A value drag runs (begin told, end owed).
    bool m_bValueDrag = false;
    HWND m_hEdit = nullptr;
    WNDPROC m_pEditProc = nullptr;
};
