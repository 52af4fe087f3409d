/*
 * Runs the program list. OnCreate builds nine buttons and a scroll bar from the layout rows. A
 * change of mode, first row or selection only marks a refresh, and OnIdle turns it into a full
 * redraw: background, hints, the buttons shown in the mode, the scroll bar and eight program rows.
 * Clicks select a program or pick a write target. Buttons go through OnButton to mode changes,
 * stores and file dialogs, and closing only clears the editor's wanted flag. Each dialog and
 * message box raises m_nModalRuns for its run, and m_pRunningDialog lets ForgetEffect release the
 * dialog that is open.
 */
#include "editor/popups/CR4417FxProgListLayer.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/binding/FxControlFactory.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/skins/SharedBitmapTable.h"
#include "editor/LayerRefresh.h"
#include "base/COrvFile.h"
#include "base/COrvLocks.h"
#include "base/OrvTrace.h"
#include "base/OrvWideText.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/modal/OrvMessageBox.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

namespace
{
// The list area: eight rows of 9 pixels; the text starts at x 11, its highlight bar one pixel
// to the left of it.
constexpr int kListLeft = 8;
// Inclusive: RowAt takes x from 8 up to 133.
constexpr int kListRight = 133;  // last column
constexpr int kListTop = 4;
// Hits run from y 4 up to 4 + 8 * 9 = 76 (exclusive), while the text is drawn from y 5.
constexpr int kRowHeight = 9;
constexpr int kTextX = 11;
constexpr int kTextY = 5;
// "%03d:" gives 4 characters and the name 16, so 20 in all.
constexpr int kRowChars = 20;  // "%03d:" and 16 name characters
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kNameChars = 16;
// A row's text with its end and the room snprintf cannot rule out for a longer name.
constexpr int kRowBytes = 32;
static_assert(kRowBytes > kRowChars, "a row's text fits");
// A program brought into view shows with this many rows above it.
constexpr int32_t kRowsAboveShown = 3;
constexpr size_t kTitleBytes = 128;  // a file dialog's title

// The buttons in the modes that show them, one bit per mode (browse, write, file).
constexpr uint8_t kShownIn[CR4417FxProgListLayer::kNumButtons] = {
    0b011,  // Write: browse, write
    0b101,  // File: browse, file
    0b010,  // Ok: write
    0b110,  // Cancel: write, file
    0b100,  // Load Bank
    0b100,  // Save Bank
    0b100,  // Load Prog
    0b100,  // Save Prog
    0b001,  // Close: browse
};

// Marks a modal run of the layer for its scope: the editor parks a layer with a run under way
// instead of deleting it.
class CModalRun
{
public:
    // A count, not a flag, so runs that overlap keep IsInModalRun true until the last one ends.
    explicit CModalRun(int32_t& runs) : m_runs(runs) { ++m_runs; }
    ~CModalRun() { --m_runs; }
    CModalRun(const CModalRun&) = delete;
    CModalRun& operator=(const CModalRun&) = delete;

private:
    int32_t& m_runs;
};

// For example, Clamp(-1, 0, 120) is 0 and Clamp(123, 0, 120) is 120.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }
}  // namespace

CR4417FxProgListLayer::CR4417FxProgListLayer(CR4417FxVstEditor* editor, COrvBmp* const* bitmaps)
    : m_pEffect(editor != nullptr ? static_cast<CR4417FxVst*>(editor->getEffect()) : nullptr), m_pEditor(editor),
      m_pBitmaps(bitmaps)
{
}

// A layer whose Create failed or never ran is deleted without Destroy.
CR4417FxProgListLayer::~CR4417FxProgListLayer()
{
    if (IsCreated())
        Destroy();
}

// With no editor the layer opens at (0, 0).
bool CR4417FxProgListLayer::Create(COrvWindow* window)
{
    int32_t x = 0, y = 0;
    if (m_pEditor != nullptr)
        m_pEditor->GetPopupOrigin(&x, &y);
    return COrvWindowLayer::Create(x, y, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight, window);
}

COrvBmp* CR4417FxProgListLayer::Bitmap(int32_t id) const
{
    return m_pBitmaps != nullptr && id >= 0 && id < kNumBitmaps ? m_pBitmaps[id] : nullptr;
}

bool CR4417FxProgListLayer::OnCreate()
{
    // The skin is read from the shown state each time the layer is created.
    const FxControlSite site{*this, *this, m_pBitmaps,
        BackgroundIndexOf(m_pEffect != nullptr ? m_pEditor->GetShownState().Param(kParamBackground) : 0.0f),
        Bitmap(kProgListBack), m_pEffect != nullptr && m_pEffect->IsHostVintraCell()};
    const char* failure = nullptr;
    bool made = true;
    // The loop stops at the first button that fails, and the trace prints what the factory left in
    // failure.
    for (int32_t i = 0; i < kNumButtons && made; ++i)
        made = FxMakeInto(site, m_pButtons[i], FxLayoutRow(kProgListRows, kTagButton, i), FxControlTraits{}, &failure);
    // The bar scrolls the first row shown over the programs, eight in view.
    FxControlTraits bar;
    // With max 120 and page 8, first row 120 shows programs 120 to 127.
    bar.max = kLastFirstRow;
    bar.page = kRows;
    if (!made || !FxMakeInto(site, m_pScrollBar, FxLayoutRow(kProgListRows, kTagScrollBar, 0), bar, &failure))
    {
        OrvTrace("CR4417FxProgListLayer::OnCreate() - %s", failure);
        // OnDestroy frees the controls made before the failure and ends the plug-in's write mode.
        OnDestroy();
        return false;
    }
    // A mode set before creation, or left from an earlier window, is dropped: the list opens
    // browsing the current program.
    if (m_nMode != kModeBrowse)
    {
        m_nMode = kModeBrowse;
        m_nSelected = m_pEffect != nullptr ? m_pEffect->getProgram() : -1;
        RequestRefresh(false);
    }
    return true;
}

bool CR4417FxProgListLayer::OnDestroy()
{
    // The controls leave the layer before their objects are freed.
    FxDestroyControls(*this);
    FxFreeAll(m_pScrollBar, m_pButtons);
    if (m_pEffect != nullptr)
        m_pEffect->m_bProgramWriteMode = false;
    return true;
}

void CR4417FxProgListLayer::SetMode(int32_t mode, bool force)
{
    // Modes outside 0 to 2 are ignored. force redoes the current mode, which sets write mode again
    // and reselects the current program.
    if (mode < kModeBrowse || mode > kModeFile || (!force && mode == m_nMode))
        return;
    m_nMode = mode;
    const int32_t current = m_pEffect != nullptr ? m_pEffect->getProgram() : -1;
    // Write mode sets the plug-in's flag, makes the current program the target and sets the Write
    // button.
    if (mode == kModeWrite)
    {
        if (m_pEffect != nullptr)
            m_pEffect->m_bProgramWriteMode = true;
        m_nSelected = current;
        if (m_pButtons[kButtonWrite])
            m_pButtons[kButtonWrite]->SetValue(1, true);
    }
    else if (mode == kModeFile)
    {
        if (m_pButtons[kButtonFile])
            m_pButtons[kButtonFile]->SetValue(1, true);
    }
    else
    {
        // Browse returns the selection to the current program; file mode keeps the selection it
        // had.
        m_nSelected = current;
    }
    RequestRefresh(false);
}

void CR4417FxProgListLayer::OnProgramChanged(int32_t program, bool redraw)
{
    // Programs above 127 (kLastFirstRow + kRows - 1) are ignored. In write mode the selection is
    // the target and must not move.
    if (m_nMode == kModeWrite || program < 0 || program > kLastFirstRow + kRows - 1)
        return;
    if (program < m_nFirstRow || program >= m_nFirstRow + kRows)
        m_nFirstRow = Clamp(program - kRowsAboveShown, 0, kLastFirstRow);
    m_nSelected = program;
    if (redraw)
        RequestRefresh(false);
}

void CR4417FxProgListLayer::OnProgramNameChanged() { RequestRefresh(false); }

void CR4417FxProgListLayer::RequestRefresh(bool immediate) { RequestLayerRefresh(*this, m_bRefreshPending, immediate); }

void CR4417FxProgListLayer::OnIdle(uint32_t elapsedMs)
{
    // Refresh clears the flag itself.
    if (m_bRefreshPending)
    {
        Refresh();
        Redraw(false);
    }
    for (auto& button : m_pButtons)
        if (button)
            button->OnTick(elapsedMs);
    if (m_pScrollBar)
        m_pScrollBar->OnTick(elapsedMs);
}

void CR4417FxProgListLayer::Refresh()
{
    // The flag is cleared before the context check, so a pass with no context drops the request
    // until the next one.
    m_bRefreshPending = false;
    COrvOffscreenContext* context = GetContext();
    if (context == nullptr)
        return;
    context->Erase(
        0.0f, 0.0f, static_cast<float>(CR4417FxVstEditor::kWidth), static_cast<float>(CR4417FxVstEditor::kHeight));
    if (COrvBmp* back = Bitmap(kProgListBack))
        context->DrawBitmap(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0);
    static_assert(std::size(kProgListHints) == kNumModes, "help lines for every mode");
    // The mode check keeps the index inside kProgListHints.
    for (int line = 0; line < kProgListHintLines && m_nMode >= 0 && m_nMode < kNumModes; ++line)
    {
        const char* hint = kProgListHints[m_nMode][line];
        context->DrawBitmapText(kProgListHintX, kProgListHintY + kProgListHintStep * line, hint,
            static_cast<int>(std::strlen(hint)), Bitmap(kCmnLcdCharCyan), kFontCharWidth, kFontCharHeight);
    }
    for (int32_t i = 0; i < kNumButtons; ++i)
    {
        if (!m_pButtons[i])
            continue;
        // Bit n stands for mode n. For example, Write's 0b011 shows it in browse and write and
        // hides it in file mode.
        if (kShownIn[i] & (1u << m_nMode))
            m_pButtons[i]->Show(false);
        else
            m_pButtons[i]->Hide(false);
        m_pButtons[i]->Update(true, false);
    }
    if (m_pScrollBar)
    {
        // The bar follows m_nFirstRow, also after the wheel or OnProgramChanged moved it.
        m_pScrollBar->SetValue(m_nFirstRow, false);
        m_pScrollBar->Update(true, false);
    }
    for (int32_t r = 0; r < kRows; ++r)
    {
        const int32_t program = m_nFirstRow + r;
        // The buffer is zeroed, so with no plug-in the row shows the number and 16 blanks.
        char name[kVstMaxProgNameLen + 1] = {};
        if (m_pEffect != nullptr)
            m_pEffect->getProgramNameIndexed(0, program, name);
        // Names are cut to 16 characters, so each row is exactly 20. For example, program 7 named
        // "Bright Hall" becomes "007:Bright Hall" with five trailing blanks.
        name[kNameChars] = '\0';
        char text[kRowBytes];
        std::snprintf(text, sizeof text, "%03d:%-16s", static_cast<int>(program), name);
        const bool selected = program == m_nSelected;
        const int y = kTextY + kRowHeight * r;
        // The selected row gets a one-pixel white bar at x 10 and the inverted font.
        if (selected)
        {
            context->SetFillColor(kWhite);
            context->FillRect(kTextX - 1, y, 1, kRowHeight);
        }
        context->DrawBitmapText(kTextX, y, text, kRowChars,
            Bitmap(selected ? kCmnLcdCharWhiteInvert : kCmnLcdCharWhite), kFontCharWidth, kRowHeight);
    }
}

// For example, y 22 gives (22 - 4) / 9 = 2, the third row; y 76 or x 134 gives -1.
int32_t CR4417FxProgListLayer::RowAt(int x, int y) const
{
    if (x < kListLeft || x > kListRight || y < kListTop || y >= kListTop + kRows * kRowHeight)
        return -1;
    return (y - kListTop) / kRowHeight;
}

bool CR4417FxProgListLayer::OnLButtonDown(COrvMouse*, int x, int y, ModifierKeys)
{
    const int32_t row = RowAt(x, y);
    // A press outside the rows is still taken, so it never reaches the panel below.
    if (row < 0)
        return true;
    m_nSelected = m_nFirstRow + row;
    // In write mode a click only picks the target; nothing is loaded.
    if (m_nMode == kModeWrite)
    {
        RequestRefresh(false);
        return true;
    }
    if (m_pEffect != nullptr)
    {
        // In browse and file mode the click switches the program at once, and the host is told.
        m_pEffect->SetProgram(m_nSelected);
        UpdateHostDisplay();
    }
    RequestRefresh(false);
    return true;
}

bool CR4417FxProgListLayer::OnLButtonDblClk(COrvMouse*, int x, int y, ModifierKeys)
{
    if (RowAt(x, y) < 0)
        return true;
    // In browse mode a double click closes the list. In write mode it stores into m_nSelected. In
    // file mode it does nothing beyond what the presses did.
    if (m_nMode == kModeBrowse)
    {
        CloseList();
    }
    else if (m_nMode == kModeWrite && m_pEffect != nullptr)
    {
        StoreTarget();
    }
    return true;
}

bool CR4417FxProgListLayer::OnLButtonUp(COrvMouse* mouse, int, int, ModifierKeys)
{
    // Capture is released only when this layer holds it.
    if (mouse != nullptr && mouse->GetCaptureListener() == static_cast<COrvMouseListener*>(this))
        mouse->ReleaseCapture();
    return true;
}

bool CR4417FxProgListLayer::OnMouseMove(COrvMouse*, int, int, ModifierKeys)
{
    OrvSetCursor(kCursorArrow);
    return true;
}

bool CR4417FxProgListLayer::OnMouseWheel(COrvMouse*, int, int, int, int delta, ModifierKeys)
{
    // The rest keeps part-notches. With WHEEL_DELTA 120, two turns of 60 give no notch, then one
    // notch with rest 0. A turn of -240 gives -2 notches, moving the first row down the list by 2.
    // Division truncates toward zero, so the rest keeps the turn's sign.
    m_nWheelRest += delta;
    const int32_t notches = m_nWheelRest / WHEEL_DELTA;
    m_nWheelRest -= notches * WHEEL_DELTA;
    if (notches != 0)
        ScrollTo(m_nFirstRow - notches);
    return true;
}

void CR4417FxProgListLayer::ScrollTo(int32_t firstRow)
{
    m_nFirstRow = Clamp(firstRow, 0, kLastFirstRow);
    if (m_pScrollBar)
        m_pScrollBar->SetValue(m_nFirstRow, true);
    RequestRefresh(false);
}

void CR4417FxProgListLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    if (control == nullptr)
        return;
    // The bar's value is the first row shown.
    if (control == m_pScrollBar.get())
    {
        ScrollTo(value);
        return;
    }
    // Every other control is a button when tagged so; its index is the button's number.
    if (control->m_nTag == kTagButton)
        OnButton(control->m_nIndex);
}

void CR4417FxProgListLayer::OnButton(int32_t button)
{
    switch (button)
    {
    case kButtonWrite:
        // Write asks the editor for write mode instead of calling SetMode, and only from browse.
        if (m_nMode == kModeBrowse && m_pEditor != nullptr)
            m_pEditor->ShowProgList(kModeWrite);
        break;
    case kButtonFile:
        if (m_nMode == kModeBrowse)
            SetMode(kModeFile, false);
        break;
    // Ok stores only in write mode.
    case kButtonOk:
        if (m_nMode == kModeWrite && m_pEffect != nullptr)
            StoreTarget();
        break;
    case kButtonCancel:
        Cancel();
        break;
    case kButtonLoadBank:
        ButtonProcLoadBank();
        break;
    case kButtonSaveBank:
        ButtonProcSaveBank();
        break;
    case kButtonLoadProg:
        ButtonProcLoadProg();
        break;
    case kButtonSaveProg:
        ButtonProcSaveProg();
        break;
    case kButtonClose:
        CloseList();
        break;
    default:
        break;
    }
}

void CR4417FxProgListLayer::Cancel()
{
    // If the editor's previous mode was not browse, the list was opened for writing, so Cancel
    // closes it. Otherwise LeaveWriteMode returns it to browsing.
    if (m_nMode == kModeWrite)
    {
        if (m_pEditor != nullptr && m_pEditor->GetPrevProgListMode() != kModeBrowse)
            CloseList();
        else
            LeaveWriteMode();
    }
    else if (m_nMode == kModeFile)
    {
        // The File button is released and browsing resumes on the current program without going
        // through SetMode.
        if (m_pButtons[kButtonFile])
            m_pButtons[kButtonFile]->SetValue(0, true);
        m_nMode = kModeBrowse;
        m_nSelected = m_pEffect != nullptr ? m_pEffect->getProgram() : -1;
        RequestRefresh(false);
    }
}

bool CR4417FxProgListLayer::OnControlMouseMove(COrvControl* control, COrvMouse*, int, int, ModifierKeys)
{
    // The hand shows over the bar and the buttons only; the arrow shows elsewhere.
    const bool pointable = control != nullptr && (control == m_pScrollBar.get() || control->m_nTag == kTagButton);
    OrvSetCursor(pointable ? kCursorHand : kCursorArrow);
    return false;
}

// Both callers check that m_pEffect is not null before calling this.
void CR4417FxProgListLayer::StoreTarget()
{
    // Refused when a load ended the write mode since the target was chosen: the list then
    // leaves the write mode as its next pass would, and nothing is written.
    if (m_pEffect->StoreProgramInWriteMode(m_nSelected))
        UpdateHostDisplay();
    // Write mode is left whether or not the store was accepted.
    LeaveWriteMode();
}

void CR4417FxProgListLayer::FollowWriteMode()
{
    // Reads the plug-in's atomic write flag.
    if (m_nMode == kModeWrite && m_pEffect != nullptr && !m_pEffect->m_bProgramWriteMode.load())
        LeaveWriteMode();
}

void CR4417FxProgListLayer::LeaveWriteMode()
{
    if (m_pButtons[kButtonWrite])
        m_pButtons[kButtonWrite]->SetValue(0, true);
    // The list goes back to browsing only when the editor records browse as the previous mode;
    // otherwise it closes.
    if (m_pEditor != nullptr && m_pEditor->GetPrevProgListMode() == kModeBrowse)
        m_pEditor->ShowProgList(kModeBrowse);
    else
        CloseList();
}

void CR4417FxProgListLayer::CloseList()
{
    // Closing only clears the editor's wish; the editor removes the layer.
    if (m_pEditor != nullptr)
        m_pEditor->m_bProgListWanted = false;
}

void CR4417FxProgListLayer::UpdateHostDisplay()
{
    if (m_pEffect == nullptr)
        return;
    // The host port delivers it once the message lets go of the UI lock.
    m_pEffect->RequestDisplayUpdate(true);
}

void CR4417FxProgListLayer::ShowMessage(const char* text)
{
    // The product name titles the box; it is empty without a plug-in.
    char product[kVstMaxProductStrLen + 1] = {};
    if (m_pEffect != nullptr)
        m_pEffect->getProductString(product);
    HWND owner = GetWindow() != nullptr ? GetWindow()->GetHandle() : nullptr;
    // The box's modal loop counts as a run for as long as it is open.
    const CModalRun run(m_nModalRuns);
    OrvMessageBox(text, product, owner, kMessageBoxOk, kMessageBoxIconNone);
}

// ---- Files ----------------------------------------------------------------------------------

namespace
{
// The four dialogs, by user value: %s is the product's name.
struct DialogKind
{
    bool isSave;
    bool isPreset;
    const char* title;
    const char* filter;
    const char* pattern;
    const char* tooLong;  // the message for a picked path the dialog's buffer cannot hold
};
// The table is indexed by the DialogUser value, so its order must match kUserLoadBank to
// kUserSaveProg. Load dialogs use "*.*" and leave the choice to OnOrvFileDialogBrowseFilterFSRef.
constexpr DialogKind kDialogs[] = {
    {false, false, "Load an %s bank file.", "%s Bank (*.fxb)", "*.*",
        "Failed to load a bank file. The path is too long."},
    {false, true, "Load an %s program file.", "%s Program (*.fxp)", "*.*",
        "Failed to load a program file. The path is too long."},
    {true, false, "Save an %s bank file.", "%s Bank (*.fxb)", "*.fxb",
        "Failed to save a bank file. The path is too long."},
    {true, true, "Save an %s program file.", "%s Program (*.fxp)", "*.fxp",
        "Failed to save a program file. The path is too long."},
};
}  // namespace

void CR4417FxProgListLayer::RunFileDialog(int64_t user)
{
    // This check keeps user inside kDialogs.
    if (user < 0 || user > kUserSaveProg || m_pEffect == nullptr)
        return;
    const DialogKind& kind = kDialogs[user];
    const char* where = kind.isSave ? "COrvSaveFileDialog" : "COrvOpenFileDialog";
    std::unique_ptr<COrvOpenFileDialog> open;
    std::unique_ptr<COrvSaveFileDialog> save;
    COrvFileDialog* dialog = nullptr;
    // Only one of the two is allocated. Its unique_ptr keeps the dialog alive through
    // WasPathTooLong and frees it when the function returns.
    if (kind.isSave)
        dialog = (save.reset(new (std::nothrow) COrvSaveFileDialog), save.get());
    else
        dialog = (open.reset(new (std::nothrow) COrvOpenFileDialog), open.get());
    if (dialog == nullptr)
    {
        OrvTrace("CR4417FxProgListLayer::RunFileDialog() - Out of memory for %s.", where);
        return;
    }
    HWND owner = GetWindow() != nullptr ? GetWindow()->GetHandle() : nullptr;
    // user goes with the dialog, so its result and filter calls know which operation they serve.
    if (!dialog->Create(owner, this, user))
    {
        OrvTrace("CR4417FxProgListLayer::RunFileDialog() - Failed to create %s.", where);
        return;
    }
    char product[kVstMaxProductStrLen + 1] = {};
    m_pEffect->getProductString(product);
    char text[kTitleBytes];
    // A product name too long for 128 bytes is cut by snprintf.
    std::snprintf(text, sizeof text, kind.title, product);
    dialog->SetTitle(text);
    std::snprintf(text, sizeof text, kind.filter, product);
    dialog->AddFilter(text, kind.pattern);
    if (kind.isSave)
    {
        char proposed[kOrvMaxPathBytes] = {};
        m_pEffect->GetDefaultFileName(proposed, sizeof proposed, kind.isPreset);
        // A bank with no default name is offered "Untitled Bank"; a program keeps the empty name.
        if (proposed[0] == '\0' && !kind.isPreset)
            std::snprintf(proposed, sizeof proposed, "%s", "Untitled Bank");
        // A proposed name the dialog cannot hold is left out rather than cut.
        dialog->SetFileName(proposed);
    }
    bool ran;
    {
        const CModalRun run(m_nModalRuns);
        // m_pRunningDialog is set only across GetOneFile, the time in which ForgetEffect may
        // release it.
        m_pRunningDialog = dialog;
        ran = kind.isSave ? save->GetOneFile() : open->GetOneFile();
        m_pRunningDialog = nullptr;
    }
    // Every failure is traced, but only a path too long for the dialog is shown to the user.
    if (!ran)
    {
        OrvTrace("CR4417FxProgListLayer::RunFileDialog() - Failed to call %s::GetOneFile().", where);
        // The one failure the user caused and can mend: a path longer than the dialog holds.
        if (dialog->WasPathTooLong())
            ShowMessage(kind.tooLong);
    }
}

void CR4417FxProgListLayer::ForgetEffect()
{
    m_pEffect = nullptr;
    // Clearing the editor too stops CloseList, LeaveWriteMode and Cancel from reaching it.
    m_pEditor = nullptr;
    // Its listing hook filters through the listener, which would read the plug-in.
    if (m_pRunningDialog != nullptr)
        m_pRunningDialog->Release();
}

void CR4417FxProgListLayer::ButtonProcLoadBank() { RunFileDialog(kUserLoadBank); }

void CR4417FxProgListLayer::ButtonProcLoadProg() { RunFileDialog(kUserLoadProg); }

void CR4417FxProgListLayer::ButtonProcSaveBank() { RunFileDialog(kUserSaveBank); }

void CR4417FxProgListLayer::ButtonProcSaveProg() { RunFileDialog(kUserSaveProg); }

void CR4417FxProgListLayer::OnOrvFileDialogResult(COrvFileDialog* dialog, int32_t ok, int64_t user)
{
    // Only ok == 1 acts; any other outcome is ignored.
    if (ok != 1 || dialog == nullptr)
        return;
    switch (user)
    {
    case kUserLoadBank:
    case kUserLoadProg:
        LoadFile(dialog, user == kUserLoadProg);
        break;
    case kUserSaveBank:
    case kUserSaveProg:
        SaveFile(dialog, user == kUserSaveProg);
        break;
    default:
        break;
    }
}

void CR4417FxProgListLayer::LoadFile(COrvFileDialog* dialog, bool isPreset)
{
    if (m_pEffect == nullptr)
        return;
    const char* failure = isPreset ? "Failed to load a program file." : "Failed to load a bank file.";
    // Holds the longest path the dialog returns, in UTF-8, and its NUL.
    char path[kOrvMaxPathBytes];
    COrvFile file;
    bool loaded = false;
    // The path, the open and the read share one message; the trace tells them apart.
    if (!dialog->GetPath(path, sizeof path))
        OrvTrace("CR4417FxProgListLayer::LoadFile() - %s", "Failed to get path.");
    else if (!file.Open(path, kFileModeReadBinary))
        OrvTrace("CR4417FxProgListLayer::LoadFile() - %s", "Failed to open file.");
    else
        loaded = m_pEffect->ReadFxData(file, isPreset, false);
    // Close runs on every path.
    file.Close();
    if (!loaded)
        ShowMessage(failure);
    // A bank that did not load leaves the list open for another try; a program file closes it
    // either way.
    if (loaded || isPreset)
    {
        CloseList();
        // The host is told after the list is closed, also after a failed program load.
        UpdateHostDisplay();
    }
}

void CR4417FxProgListLayer::SaveFile(COrvFileDialog* dialog, bool isPreset)
{
    if (m_pEffect == nullptr)
        return;
    char path[kOrvMaxPathBytes];
    // The file is written beside its place and moved there only when whole, and only then
    // becomes the name the next save proposes: a failed save loses no older file.
    const bool saved = dialog->GetPath(path, sizeof path) && m_pEffect->SaveFxFile(path, isPreset, true);
    if (!saved)
    {
        ShowMessage(isPreset ? "Failed to save a program file." : "Failed to save a bank file.");
        return;
    }
    // A saved bank closes the list; a saved program leaves it open. The host is not told after a
    // save.
    if (!isPreset)
        CloseList();
}

bool CR4417FxProgListLayer::OnOrvFileDialogBrowseFilterFSRef(
    COrvFileDialog*, const char* path, bool isFolder, int64_t user)
{
    // Folders, save dialogs and a list with no plug-in show every entry unchecked.
    if (isFolder || (user != kUserLoadBank && user != kUserLoadProg) || m_pEffect == nullptr)
        return true;
    COrvFile file;
    if (!file.Open(path, kFileModeReadBinary))
    {
        OrvTrace("CR4417FxProgListLayer::OnOrvFileDialogBrowseFilterFSRef() - %s", "Failed to open the file.");
        // A file that cannot be opened is still listed.
        return true;
    }
    // A verify-only read: the header and at most one chunk layout's bytes, nothing applied.
    return m_pEffect->ReadFxData(file, user == kUserLoadProg, true);
}
