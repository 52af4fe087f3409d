#pragma once
// The program list pop-up: a 384 x 80 layer over the editor that lists the 128 programs eight at
// a time, selects a program with a click, stores the edit buffer into a chosen program (write
// mode) and loads and saves bank and program files through the system's dialogs (file mode). Two
// lines under its title say what a click does in the mode in force.
// The editor opens and closes it from its wanted flag and gives it its mode.
//
// Threads: mouse, buttons and the file dialogs on the host's UI thread with the UI lock held
// (the dialogs and message boxes run their modal loops with it released); OnIdle, Refresh and
// the change forms on the editor's idle pass, UI lock held and the instance mutex not held. The
// skin comes from the editor's snapshot (GetShownState); the program number and names are read
// with the plug-in's lock-free host reads. The core calls made here (program select and store,
// file reads and writes) take the instance mutex themselves; the host is told of a change with
// the UI lock released.
#include <cstdint>
#include <memory>

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlScrollBar.h"
#include "toolkit/modal/COrvFileDialog.h"
#include "toolkit/window/COrvWindowLayer.h"

class COrvBmp;
class CR4417FxVst;
class CR4417FxVstEditor;

class CR4417FxProgListLayer : public COrvWindowLayer, public COrvControlListener, public COrvFileDialogListener
{
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kLastFirstRow = 120;  // 128 programs, eight shown
    enum Mode : int32_t
    {
        kModeBrowse = 0,
        kModeWrite = 1,
        kModeFile = 2,
        kNumModes,
    };
    enum Button : int32_t
    {
        kButtonWrite = 0,
        kButtonFile,
        kButtonOk,
        kButtonCancel,
        kButtonLoadBank,
        kButtonSaveBank,
        kButtonLoadProg,
        kButtonSaveProg,
        kButtonClose,
        kNumButtons,
    };
    // What a dialog's user value says it is for.
    enum DialogUser : int64_t
    {
        kUserLoadBank = 0,
        kUserLoadProg = 1,
        kUserSaveBank = 2,
        kUserSaveProg = 3,
    };

    // bitmaps: the process's skin table, kept for the layer's life.
    CR4417FxProgListLayer(CR4417FxVstEditor* editor, COrvBmp* const* bitmaps);
    ~CR4417FxProgListLayer() override;

    using COrvWindowLayer::Create;
    // 384 x 80 at the editor's pop-up origin: the result of OnCreate.
    virtual bool Create(COrvWindow* window);
    // Nothing when not forced and the mode is the current one. Write mode turns the plug-in's
    // write mode on; write and browse select the current program.
    void SetMode(int32_t mode, bool force);
    // Browse and file mode: the selection follows the program, scrolled into view; in write mode
    // the selection stays the write target.
    virtual void OnProgramChanged(int32_t program, bool redraw);
    // In write mode after a load ended the plug-in's write mode: leaves it as Cancel does, so the
    // list shows the loaded programs and no store waits for a slot chosen before the load.
    void FollowWriteMode();
    virtual void OnProgramNameChanged();
    virtual void OnIdle(uint32_t elapsedMs);
    // Deferred: drawn at the next OnIdle. Immediate: drawn and presented now (idle pass only).
    virtual void RequestRefresh(bool immediate);
    virtual void Refresh();

    bool OnCreate() override;
    // Always ends the plug-in's write mode.
    bool OnDestroy() override;
    // Every mouse event on the list stops here, also outside the program rows: the panel below
    // must not hear a click through the list.
    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonDown(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnRButtonDblClk(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnRButtonUp(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonDown(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonDblClk(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonUp(COrvMouse*, int, int, ModifierKeys) override { return true; }
    // The arrow over the list's background.
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // The wheel over the layer scrolls the list a row a notch: turned away from the musician,
    // toward program 0.
    bool OnMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers) override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // The dialog's outcome: the load or save its user value names.
    void OnOrvFileDialogResult(COrvFileDialog* dialog, int32_t ok, int64_t user) override;
    // The dialogs are owned by the operation that runs them.
    void OnOrvFileDialogClosed(COrvFileDialog*, int64_t) override {}
    // Load dialogs list folders and the files that read as a valid bank (or program) of this
    // plug-in, whatever their extension.
    bool OnOrvFileDialogBrowseFilterFSRef(
        COrvFileDialog* dialog, const char* path, bool isFolder, int64_t user) override;

    // The four file operations of the buttons: each runs its dialog modally.
    void ButtonProcLoadBank();
    void ButtonProcSaveBank();
    void ButtonProcLoadProg();
    void ButtonProcSaveProg();

    int32_t GetMode() const { return m_nMode; }
    int32_t GetFirstRow() const { return m_nFirstRow; }
    int32_t GetSelected() const { return m_nSelected; }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    COrvCtrlButton* GetButton(int32_t index) const
    {
        return index >= 0 && index < kNumButtons ? m_pButtons[index].get() : nullptr;
    }
    COrvCtrlScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }
    // The program row under (x, y), or -1 outside the list area.
    int32_t RowAt(int x, int y) const;
    // True while one of the layer's dialogs, message boxes or host calls runs (each with the UI
    // lock released): the editor then parks the layer instead of deleting it, since the run
    // returns into it.
    bool IsInModalRun() const { return m_nModalRuns > 0; }
    // The plug-in is gone while the list is parked: the list drops it and its editor, and the
    // dialog running now asks the list nothing more. UI lock held.
    void ForgetEffect();

private:
    COrvBmp* Bitmap(int32_t id) const;
    // The list shows programs from firstRow on (held to the list's ends), the scroll bar with it.
    void ScrollTo(int32_t firstRow);
    // A press of button `button` (kButton...), in the mode in force.
    void OnButton(int32_t button);
    // Cancel: the write mode ends (the list closes where it was opened for writing), the file
    // mode goes back to browsing the current program.
    void Cancel();
    // Ok or a double click in write mode: the edit buffer into the target, then out of write mode.
    void StoreTarget();
    void LeaveWriteMode();
    void CloseList();
    // Tells the host that the program or its name changed (through the host port, so after the
    // UI lock is let go).
    void UpdateHostDisplay();
    void ShowMessage(const char* text);
    // The dialog of a user value, run modally; its result comes to OnOrvFileDialogResult.
    void RunFileDialog(int64_t user);
    void LoadFile(COrvFileDialog* dialog, bool isPreset);
    void SaveFile(COrvFileDialog* dialog, bool isPreset);

    CR4417FxVst* m_pEffect;
    CR4417FxVstEditor* m_pEditor;
    COrvBmp* const* m_pBitmaps;
    int32_t m_nFirstRow = 0;
    int32_t m_nWheelRest = 0;  // a fine wheel's turn short of a notch, kept for the next
    int32_t m_nMode = kModeBrowse;
    int32_t m_nSelected = -1;
    bool m_bRefreshPending = false;
    int32_t m_nModalRuns = 0;
    COrvFileDialog* m_pRunningDialog = nullptr;  // during RunFileDialog's run only
    std::unique_ptr<COrvCtrlButton> m_pButtons[kNumButtons];
    std::unique_ptr<COrvCtrlScrollBar> m_pScrollBar;
};
