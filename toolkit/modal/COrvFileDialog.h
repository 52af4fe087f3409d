#pragma once
// The system's open and save dialogs, with a file-type filter list and a listing filter: the
// listener is asked about every folder and file the dialog lists and may hide it (the program
// list shows only files that read as a valid bank or program).
//
// Threads: UI thread. GetOneFile runs the dialog's modal loop inside a COrvModalScope (UI lock
// released, modal depth raised); the hook below takes the UI lock again for each listing pass,
// as every window procedure of the toolkit does for its message. The listener's result and
// closed calls come after the loop, with the lock held as the caller held it.
//
// Paths: the dialog runs on the wide (UTF-16) functions; this class takes and gives UTF-8
// (base/OrvWideText.h), so a folder whose name lies outside the ANSI code page comes back
// whole. Every buffer handed to the dialog holds 260 UTF-16 units and stays terminated; a
// proposed name or a requested path that does not fit is refused, never cut.
//
// Listing: each file is judged by the listener at most once per visit of a folder; later
// passes (a new selection, a new file type) reuse the verdict.
#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class COrvFileDialog;

class COrvFileDialogListener
{
public:
    virtual ~COrvFileDialogListener() = default;
    // The user confirmed a file (ok = 1).
    virtual void OnOrvFileDialogResult(COrvFileDialog*, int32_t /*ok*/, int64_t /*user*/) {}
    // After every completed run, confirmed or cancelled. The default releases and deletes the
    // dialog: a listener that keeps it must not touch the dialog after GetOneFile returns.
    virtual void OnOrvFileDialogClosed(COrvFileDialog* dialog, int64_t user);
    // Asked for each folder and file-system file the dialog lists, with its full UTF-8 path;
    // false hides it.
    virtual bool OnOrvFileDialogBrowseFilterFSRef(
        COrvFileDialog*, const char* /*path*/, bool /*isFolder*/, int64_t /*user*/)
    {
        return true;
    }
};

class COrvFileDialog
{
public:
    static constexpr size_t kPathSize = 260;
    static constexpr size_t kFilterListSize = 260;
    static constexpr size_t kTitleSize = 256;
    // Files above this size are hidden without asking the listener: no program or bank file
    // comes near it, and the listener would otherwise open and read every large file of a
    // folder on the UI thread. The size comes from the directory entry; nothing is read.
    static constexpr uint64_t kListedFileSizeLimit = 1u << 20;

    COrvFileDialog();
    virtual ~COrvFileDialog() = default;

    // Clears the record and the buffers and fills the record (owner may be null); filters,
    // title and proposed name are set after it.
    virtual bool Create(HWND owner, COrvFileDialogListener* listener, int64_t user);
    // Forgets the listener; answers false.
    virtual bool Release();
    // The base has no proposed name: false.
    virtual bool SetFileName(const char* name);
    // At most kTitleSize - 1 UTF-16 units are kept; false for invalid UTF-8.
    bool SetTitle(const char* text);
    // The system dialogs show no prompt line: a prompt is accepted and ignored (true).
    bool SetPrompt(const char* text);
    // Appends a description and its pattern to the filter list; false, with the list
    // unchanged, when the pair does not fit.
    bool AddFilter(const char* description, const char* pattern);
    // The chosen path in UTF-8; false, with out untouched, when it and its NUL do not fit in
    // size (kOrvMaxPathBytes always holds it).
    bool GetPath(char* out, size_t size) const;

    const OPENFILENAMEW& GetRecord() const { return m_ofn; }
    // After a run that failed: the user picked a path longer than the dialog's buffer holds
    // (the caller tells the user; the dialog itself says nothing).
    bool WasPathTooLong() const { return m_bPathTooLong; }

    COrvFileDialog(const COrvFileDialog&) = delete;
    COrvFileDialog& operator=(const COrvFileDialog&) = delete;

protected:
    // The run shared by both forms: call is the dialog function of the table; where and failure
    // make the trace of a dialog error.
    bool Run(BOOL(WINAPI* call)(OPENFILENAMEW*), const char* where, const char* failure);

    virtual INT_PTR OnInitDialog(HWND hook);
    virtual INT_PTR OnNotify(HWND hook, const OFNOTIFYW& notification);
    virtual void OnFolderChange(HWND hook);
    virtual void OnSelChange(HWND hook);
    virtual void OnTypeChange(HWND hook);

    COrvFileDialogListener* m_pListener;
    int32_t m_nFilterIndex;
    int64_t m_nUser;
    OPENFILENAMEW m_ofn;
    wchar_t m_szFile[kPathSize];
    wchar_t m_szFileTitle[kPathSize];
    wchar_t m_szFilter[kFilterListSize];
    wchar_t m_szTitle[kTitleSize];
    bool m_bListFiltering;
    bool m_bPathTooLong = false;

private:
    static UINT_PTR CALLBACK HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
    // The list view's notifications arrive while it is in the middle of its own work: deleting
    // its items from there would pull them from under it. The pass is posted to the hook
    // window instead, once however many notifications come before it runs.
    void RequestFiltering(HWND hook);
    void FilterList(HWND hook);

    size_t m_nFilterLength;  // units of the pairs, without the closing NUL
    bool m_bFilterPosted;
    // The listener's verdicts on the files of the folder shown, by full path.
    std::map<std::wstring, bool> m_verdicts;
};

class COrvOpenFileDialog : public COrvFileDialog
{
public:
    bool Create(HWND owner, COrvFileDialogListener* listener, int64_t user) override;
    // Runs the dialog. Confirmed: the listener's result, then closed; true. Cancelled: closed;
    // true. A dialog error (a path too long for the buffer among them): traced, no listener
    // call, false.
    bool GetOneFile();
};

class COrvSaveFileDialog : public COrvFileDialog
{
public:
    bool Create(HWND owner, COrvFileDialogListener* listener, int64_t user) override;
    // The proposed name (UTF-8); false, with the buffer unchanged, when it is not valid UTF-8
    // or it and its NUL do not fit.
    bool SetFileName(const char* name) override;
    // As COrvOpenFileDialog::GetOneFile, with the save dialog.
    bool GetOneFile();
};
