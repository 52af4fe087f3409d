/*
 * Wraps the common open and save dialogs. Create fills an OPENFILENAMEW record that points into
 * the object's own buffers and carries the object in lCustData. The setters fill those buffers,
 * and Run drives the dialog through the system-call table and then reports to the listener. The
 * hook procedure finds the object through the hook window's user data and turns folder, selection
 * and type notifications into a single posted listing pass. FilterList then walks the list view,
 * asks the listener about each folder and file, and deletes the items it rejects. File verdicts
 * are cached by path in m_verdicts, which is cleared on each folder change and around each run.
 */
#include "toolkit/modal/COrvFileDialog.h"

#include <cderr.h>
#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>

#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "base/OrvTrace.h"
#include "base/OrvWideText.h"

namespace
{
// Posted by the hook to itself: run one listing pass.
constexpr UINT kFilterMessage = WM_APP + 0x4F1;

// Owns one reference of a shell object.
template <class T>
struct ShellRef
{
    // Null until a shell call fills it; it is released at scope end, so every early return of
    // FilterList drops its references.
    T* p = nullptr;
    ~ShellRef()
    {
        if (p)
            p->Release();
    }
};

// The full path of an item of the listed folder, from the shell's own names: the process's
// current directory plays no part. False when the item has no file-system path.
bool ItemPath(PCIDLIST_ABSOLUTE folder, PCUITEMID_CHILD child, wchar_t (&path)[MAX_PATH])
{
    // ILCombine allocates a new absolute list, and it is freed whether or not the path lookup
    // succeeds.
    PIDLIST_ABSOLUTE full = ILCombine(folder, child);
    if (!full)
        return false;
    const bool named = SHGetPathFromIDListW(full, path) != FALSE;
    ILFree(full);
    return named;
}

bool IsLargerThan(const wchar_t* path, uint64_t limit)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    // The two 32-bit halves join into one size: high 1 and low 0 give 4294967296 bytes. A file
    // whose attributes cannot be read counts as not larger, so it still goes to the listener.
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size > limit;
}
}  // namespace

// Forgets the listener, then deletes with delete, which assumes the dialog was made with new.
void COrvFileDialogListener::OnOrvFileDialogClosed(COrvFileDialog* dialog, int64_t)
{
    if (!dialog)
        return;
    dialog->Release();
    delete dialog;
}

COrvFileDialog::COrvFileDialog()
    : m_pListener(nullptr), m_nFilterIndex(0), m_nUser(0), m_ofn(), m_szFile(), m_szFileTitle(), m_szFilter(),
      m_szTitle(), m_bListFiltering(true), m_nFilterLength(0), m_bFilterPosted(false)
{
}

// Resets every buffer so a reused object starts empty, and points the record at them. OFN_EXPLORER
// makes the hook a child of the explorer-style dialog, which is why FilterList reaches the dialog
// through GetParent.
bool COrvFileDialog::Create(HWND owner, COrvFileDialogListener* listener, int64_t user)
{
    m_pListener = listener;
    m_nUser = user;
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFile, 0, sizeof m_szFile);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    std::memset(m_szFilter, 0, sizeof m_szFilter);
    std::memset(m_szTitle, 0, sizeof m_szTitle);
    // The filter list starts empty; AddFilter appends at m_nFilterLength.
    m_nFilterLength = 0;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = owner;
    m_ofn.lpstrFilter = m_szFilter;
    // With no custom filter, index 0 makes the dialog start on the first pair of the list.
    m_ofn.nFilterIndex = static_cast<DWORD>(m_nFilterIndex);
    m_ofn.lpstrFile = m_szFile;
    m_ofn.nMaxFile = kPathSize;
    // The file title gets its own buffer of the size the dialog is told.
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = kPathSize;
    m_ofn.lpstrTitle = m_szTitle;
    m_ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    m_ofn.lpstrDefExt = L"*.*";
    // HookProc reads this back from the record handed in with WM_INITDIALOG.
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    m_ofn.lpfnHook = &COrvFileDialog::HookProc;
    return true;
}

// Only drops the listener: after it, Run reports nothing and FilterList keeps every listable item
// without asking.
bool COrvFileDialog::Release()
{
    m_pListener = nullptr;
    return false;
}

bool COrvFileDialog::SetFileName(const char*) { return false; }

bool COrvFileDialog::SetPrompt(const char*) { return true; }

bool COrvFileDialog::SetTitle(const char* text)
{
    const std::wstring wide = OrvWiden(text);
    // An empty result from non-empty text means the conversion failed; null or empty text passes
    // and sets an empty title.
    if (wide.empty() && (!text || *text))
        return false;
    // Capping at kTitleSize - 1 = 255 units always leaves index n free for the NUL.
    const size_t n = wide.size() < kTitleSize - 1 ? wide.size() : kTitleSize - 1;
    std::wmemcpy(m_szTitle, wide.data(), n);
    m_szTitle[n] = L'\0';
    return true;
}

bool COrvFileDialog::AddFilter(const char* description, const char* pattern)
{
    // An empty text would end the list early (two NULs in a row).
    const std::wstring wideDescription = OrvWiden(description);
    const std::wstring widePattern = OrvWiden(pattern);
    if (wideDescription.empty() || widePattern.empty())
        return false;
    const size_t d = wideDescription.size();
    const size_t p = widePattern.size();
    // The pair with its two NULs, then the list's closing NUL.
    if (d + 1 + p + 1 + 1 > kFilterListSize - m_nFilterLength)
        return false;
    wchar_t* at = m_szFilter + m_nFilterLength;
    // Copying d + 1 and p + 1 units takes each text's NUL along, giving the description, NUL,
    // pattern, NUL layout.
    std::wmemcpy(at, wideDescription.c_str(), d + 1);
    std::wmemcpy(at + d + 1, widePattern.c_str(), p + 1);
    m_nFilterLength += d + 1 + p + 1;
    // The list's closing NUL sits after the last pair; the next append overwrites it.
    m_szFilter[m_nFilterLength] = L'\0';
    return true;
}

bool COrvFileDialog::GetPath(char* out, size_t size) const
{
    // wcsnlen bounds the scan to the buffer, so a buffer with no NUL is refused before conversion.
    return wcsnlen(m_szFile, kPathSize) < kPathSize && OrvPathToUtf8(m_szFile, out, size);
}

bool COrvFileDialog::Run(BOOL(WINAPI* call)(OPENFILENAMEW*), const char* where, const char* failure)
{
    BOOL chosen;
    DWORD error = 0;
    {
        // Resetting the posted flag and the cache means a pass left from an earlier run neither
        // blocks nor feeds this one.
        COrvModalScope modal;
        m_bFilterPosted = false;
        m_verdicts.clear();
        chosen = call(&m_ofn);
        if (!chosen)
            error = OrvSystem().commDlgExtendedError();
    }
    // Terminates the file buffer whatever the dialog left in it, so GetPath and later reads stay
    // inside it.
    m_szFile[kPathSize - 1] = L'\0';
    m_verdicts.clear();
    // Set on every run, so it describes only the latest one.
    m_bPathTooLong = !chosen && error == FNERR_BUFFERTOOSMALL;
    // A cancel returns FALSE with extended error 0 and falls through to the closed notification;
    // only a real dialog error stops here.
    if (!chosen && error != 0)
    {
        OrvTrace("%s - %s err=%d", where, failure, static_cast<int>(error));
        return false;
    }
    // The closed notification may delete this object: nothing of it is touched after.
    COrvFileDialogListener* listener = m_pListener;
    const int64_t user = m_nUser;
    if (listener)
    {
        if (chosen)
            listener->OnOrvFileDialogResult(this, 1, user);
        listener->OnOrvFileDialogClosed(this, user);
    }
    return true;
}

INT_PTR COrvFileDialog::OnInitDialog(HWND) { return 1; }

// Answering 0 leaves every notification to the dialog's default handling.
INT_PTR COrvFileDialog::OnNotify(HWND hook, const OFNOTIFYW& notification)
{
    switch (notification.hdr.code)
    {
    case CDN_TYPECHANGE:
        OnTypeChange(hook);
        break;
    case CDN_FOLDERCHANGE:
        OnFolderChange(hook);
        break;
    case CDN_SELCHANGE:
        OnSelChange(hook);
        break;
    default:
        break;
    }
    return 0;
}

void COrvFileDialog::OnFolderChange(HWND hook)
{
    // Another folder: its files are judged afresh (they may have changed since a visit before).
    m_verdicts.clear();
    RequestFiltering(hook);
}

void COrvFileDialog::OnSelChange(HWND hook) { RequestFiltering(hook); }

void COrvFileDialog::OnTypeChange(HWND hook) { RequestFiltering(hook); }

void COrvFileDialog::RequestFiltering(HWND hook)
{
    // m_bFilterPosted collapses a burst of notifications into one queued pass. If the post fails,
    // the flag stays false and the next notification tries again.
    if (!m_bListFiltering || m_bFilterPosted)
        return;
    m_bFilterPosted = PostMessageA(hook, kFilterMessage, 0, 0) != FALSE;
}

UINT_PTR CALLBACK COrvFileDialog::HookProc(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    // lParam is the record passed to the dialog, and its lCustData is the object Create stored; it
    // is kept in the hook window's user data for every later message.
    if (message == WM_INITDIALOG)
    {
        const auto* record = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* dialog = record ? reinterpret_cast<COrvFileDialog*>(record->lCustData) : nullptr;
        SetWindowLongPtrA(hook, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
        return dialog ? static_cast<UINT_PTR>(dialog->OnInitDialog(hook)) : 1;
    }
    auto* dialog = reinterpret_cast<COrvFileDialog*>(GetWindowLongPtrA(hook, GWLP_USERDATA));
    // Messages before WM_INITDIALOG or after WM_DESTROY find no object and get the default answer.
    if (!dialog)
        return 0;
    switch (message)
    {
    case WM_NOTIFY:
        return lParam ? static_cast<UINT_PTR>(dialog->OnNotify(hook, *reinterpret_cast<const OFNOTIFYW*>(lParam))) : 0;
    case kFilterMessage:
        // Cleared before the pass, so a notification raised during it can queue another.
        dialog->m_bFilterPosted = false;
        if (dialog->m_bListFiltering)
            dialog->FilterList(hook);
        return 0;
    case WM_DESTROY:
        // A pass still queued finds no object.
        SetWindowLongPtrA(hook, GWLP_USERDATA, 0);
        return 0;
    default:
        return 0;
    }
}

void COrvFileDialog::FilterList(HWND hook)
{
    // Any failure leaves the list as it is at that point.
    HWND dialog = GetParent(hook);
    // The list view is looked up as a SysListView32 child of the dialog's lst2 control.
    HWND view = GetDlgItem(dialog, lst2);
    HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    if (!list)
        return;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1)
        return;

    // The first call asks only for the size of the folder's ID list; the second fills a buffer of
    // that size, and any other answer ends the pass.
    const LRESULT idListSize = SendMessageA(dialog, CDM_GETFOLDERIDLIST, 0, 0);
    if (idListSize <= 0)
        return;
    struct IdList
    {
        PIDLIST_ABSOLUTE p;
        ~IdList() { CoTaskMemFree(p); }
    } folderIds{static_cast<PIDLIST_ABSOLUTE>(CoTaskMemAlloc(static_cast<SIZE_T>(idListSize)))};
    if (!folderIds.p ||
        SendMessageA(dialog, CDM_GETFOLDERIDLIST, static_cast<WPARAM>(idListSize),
            reinterpret_cast<LPARAM>(folderIds.p)) != idListSize)
        return;
    ShellRef<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(&desktop.p)) || !desktop.p)
        return;
    ShellRef<IShellFolder> bound;
    if (FAILED(desktop.p->BindToObject(folderIds.p, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bound.p))))
        bound.p = nullptr;
    // When binding fails, the desktop folder is asked for the items' attributes instead.
    IShellFolder* folder = bound.p ? bound.p : desktop.p;

    // The listener is a UI object like any other: it is called under the UI lock, which the
    // modal loop around this dialog released.
    COrvUiLock lock;
    // Walking from the last item down means deleting item i leaves the indexes still to visit
    // unchanged.
    for (int i = count - 1; i >= 0; --i)
    {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        // The item's lParam is used as the shell child ID of the item; an item without one is
        // kept.
        if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || !item.lParam)
            continue;
        auto child = reinterpret_cast<PCUITEMID_CHILD>(item.lParam);
        // GetAttributesOf takes the wanted bits in and leaves set only those that hold.
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM;
        if (FAILED(folder->GetAttributesOf(1, &child, &attributes)))
            continue;
        const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
        const bool isStream = (attributes & SFGAO_STREAM) != 0;
        if (isFolder && isStream)
            continue;  // an archive shown as a folder
        bool keep = false;
        // Only folders and file-system files are judged; any other item keeps false and is deleted
        // below.
        if (isFolder || ((attributes & SFGAO_FILESYSTEM) && isStream))
        {
            wchar_t path[MAX_PATH];
            char utf8[kOrvMaxPathBytes];
            // An item with no file-system path is kept, since continue skips the delete.
            if (!ItemPath(folderIds.p, child, path))
                continue;
            // Too large a file, or a path the listener could not open, is not listed.
            const bool listable = isFolder || !IsLargerThan(path, kListedFileSizeLimit);
            // Without a listener nothing is asked, and every listable item stays.
            if (listable && !m_pListener)
            {
                keep = true;
            }
            else if (listable && OrvWideToUtf8(path, utf8, sizeof utf8))
            {
                if (isFolder)
                {
                    keep = m_pListener->OnOrvFileDialogBrowseFilterFSRef(this, utf8, true, m_nUser);
                }
                else
                {
                    // A file is read by the listener once per visit of its folder, however many
                    // passes the selection and type changes bring.
                    const auto known = m_verdicts.find(path);
                    // A selection change and then a type change in one folder give two passes; the
                    // second finds each file's verdict here, so the listener reads the file once.
                    if (known != m_verdicts.end())
                        keep = known->second;
                    else
                        keep = m_verdicts[path] =
                            m_pListener->OnOrvFileDialogBrowseFilterFSRef(this, utf8, false, m_nUser);
                }
            }
        }
        if (!keep)
            SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
    }
}

// The base Create clears the record first, so the extra flag must be added after it.
bool COrvOpenFileDialog::Create(HWND owner, COrvFileDialogListener* listener, int64_t user)
{
    COrvFileDialog::Create(owner, listener, user);
    m_ofn.Flags |= OFN_FILEMUSTEXIST;
    return true;
}

bool COrvOpenFileDialog::GetOneFile()
{
    // Run makes its call through GetOpenFileNameW taken from the system-call table.
    return Run(OrvSystem().getOpenFileNameW, "COrvOpenFileDialog::GetOneFile()", "Failed to call GetOpenFileName().");
}

bool COrvSaveFileDialog::Create(HWND owner, COrvFileDialogListener* listener, int64_t user)
{
    COrvFileDialog::Create(owner, listener, user);
    m_ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    return true;
}

bool COrvSaveFileDialog::SetFileName(const char* name)
{
    wchar_t wide[kPathSize];
    // Converting into a local buffer first leaves m_szFile unchanged on failure; wcslen + 1 also
    // copies the NUL.
    if (!OrvUtf8ToWide(name, wide, kPathSize))
        return false;
    std::wmemcpy(m_szFile, wide, wcslen(wide) + 1);
    return true;
}

bool COrvSaveFileDialog::GetOneFile()
{
    return Run(OrvSystem().getSaveFileNameW, "COrvSaveFileDialog::GetOneFile()", "Failed to call GetSaveFileName().");
}
