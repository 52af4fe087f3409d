/*
 * Tests the open and save kinds of COrvFileDialog in two groups. The first group routes
 * GetOpenFileNameW, GetSaveFileNameW and CommDlgExtendedError through OrvSystem() to FakeDialog
 * and FakeError. These record what they were given and what the thread held, and answer from
 * globals that each test sets; TearDown restores the real calls. Those tests cover the record that
 * Create fills, the bounds on the filter list, title and name, UTF-8 to UTF-16 round trips, and
 * the listener calls for each outcome. The second group shows real dialogs under Xvfb in a
 * temporary folder and drives them from a second thread through CModalDriver.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ModalTestSupport.h"
#include "core/CR4417FxVst.h"
#include "core/UnitPlugin.h"
#include "base/COrvFile.h"
#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "base/OrvWideText.h"
#include "toolkit/modal/COrvFileDialog.h"

namespace
{
// Records the listener calls in order; the closed call keeps the dialog.
struct RecordingListener : COrvFileDialogListener
{
    // Each entry is "result <ok> <user>" or "closed <user>", so a test can compare the whole
    // sequence at once.
    std::vector<std::string> calls;
    void OnOrvFileDialogResult(COrvFileDialog*, int32_t ok, int64_t user) override
    {
        calls.push_back("result " + std::to_string(ok) + " " + std::to_string(user));
    }
    void OnOrvFileDialogClosed(COrvFileDialog*, int64_t user) override
    {
        // Records only. The default closed call deletes the dialog, and the dialogs in these tests
        // live on the stack.
        calls.push_back("closed " + std::to_string(user));
    }
};

// ---- The dialog functions replaced ----
struct DialogSeen
{
    // Counts fake calls across a whole test, because FakeDialog carries the previous count
    // forward.
    int calls;
    // A shallow copy: its buffer pointers still address the dialog's own buffers, which the
    // outcome test compares.
    OPENFILENAMEW record;
    // UI lock holds and modal depth of the calling thread at the moment the system dialog would
    // run.
    int uiLockHolds;
    int modalDepth;
};
DialogSeen g_seen;
BOOL g_answer;
DWORD g_error;
const char* g_chosen;

BOOL WINAPI FakeDialog(OPENFILENAMEW* record)
{
    // Reassigns the whole struct on each call, so the other fields always describe the latest
    // call.
    g_seen = {g_seen.calls + 1, *record, COrvUiLock::HeldByThisThread(), OrvModalDepth()};
    // The path is written only for a confirmed answer, into the dialog's file buffer and bounded
    // by nMaxFile, as a real dialog fills it.
    if (g_answer && g_chosen)
        OrvUtf8ToWide(g_chosen, record->lpstrFile, record->nMaxFile);
    return g_answer;
}
DWORD WINAPI FakeError() { return g_error; }

class COrvFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Open and save share one fake, so g_seen tells which record was passed, not which
        // function was called.
        OrvSystem().getOpenFileNameW = &FakeDialog;
        OrvSystem().getSaveFileNameW = &FakeDialog;
        OrvSystem().commDlgExtendedError = &FakeError;
        // Resets the fakes' answers and records so nothing from an earlier test, such as a chosen
        // path or an error code, carries over.
        g_seen = {};
        g_answer = FALSE;
        g_error = 0;
        g_chosen = nullptr;
    }
    void TearDown() override { OrvSystemCallsRestore(); }
};

TEST_F(COrvFileDialogTest, CreateFillsTheRecord)
{
    const DWORD common = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    // An invented handle: Create only stores it in the record and the fake never uses it, so no
    // window is needed.
    HWND owner = reinterpret_cast<HWND>(0x4321);
    RecordingListener listener;
    COrvOpenFileDialog open;
    COrvSaveFileDialog save;
    ASSERT_TRUE(open.Create(owner, &listener, 7));
    ASSERT_TRUE(save.Create(nullptr, &listener, 8));
    const struct
    {
        const COrvFileDialog& dialog;
        HWND owner;
        DWORD flags;
    } rows[] = {{open, owner, common | OFN_FILEMUSTEXIST},
        {save, nullptr, common | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST}};
    for (const auto& row : rows)
    {
        const OPENFILENAMEW& r = row.dialog.GetRecord();
        EXPECT_EQ(r.lStructSize, sizeof(OPENFILENAMEW));
        EXPECT_EQ(r.hwndOwner, row.owner);
        EXPECT_EQ(r.hInstance, nullptr);
        EXPECT_EQ(r.Flags, row.flags);
        EXPECT_EQ(r.lpstrCustomFilter, nullptr);
        EXPECT_EQ(r.nFilterIndex, 0u);
        // Both buffers are 260 UTF-16 units, which bounds the name and path tests below.
        EXPECT_EQ(r.nMaxFile, 260u);
        EXPECT_EQ(r.nMaxFileTitle, 260u);
        ASSERT_NE(r.lpstrFile, nullptr);
        ASSERT_NE(r.lpstrFileTitle, nullptr);
        ASSERT_NE(r.lpstrTitle, nullptr);
        EXPECT_NE(r.lpstrFileTitle, r.lpstrTitle) << "the file title has a buffer of its own";
        EXPECT_NE(r.lpstrFileTitle, r.lpstrFile);
        EXPECT_STREQ(r.lpstrFile, L"");
        EXPECT_STREQ(r.lpstrTitle, L"");
        EXPECT_EQ(r.lpstrInitialDir, nullptr);
        EXPECT_STREQ(r.lpstrDefExt, L"*.*");
        // The record points back at the dialog object itself.
        EXPECT_EQ(r.lCustData, reinterpret_cast<LPARAM>(&row.dialog));
        EXPECT_NE(r.lpfnHook, nullptr);
        EXPECT_EQ(r.lpTemplateName, nullptr);
    }
}

TEST_F(COrvFileDialogTest, FilterListIsPairsWithinItsBound)
{
    COrvOpenFileDialog dialog;
    dialog.Create(nullptr, nullptr, 0);
    ASSERT_TRUE(dialog.AddFilter("Bank (*.fxb)", "*.fxb"));
    ASSERT_TRUE(dialog.AddFilter("All", "*.*"));
    const wchar_t expected[] = L"Bank (*.fxb)\0*.fxb\0All\0*.*\0";  // and the array's own closing NUL
    EXPECT_EQ(std::memcmp(dialog.GetRecord().lpstrFilter, expected, sizeof expected), 0);

    EXPECT_FALSE(dialog.AddFilter("", "*.x")) << "an empty text would end the list";
    // A null filter pattern is refused just as an empty description is.
    EXPECT_FALSE(dialog.AddFilter("x", nullptr));
    // Fill to the bound of 260 units: the pairs so far, then description + NUL + "p" + NUL and
    // the closing NUL.
    const size_t used = sizeof expected / sizeof expected[0] - 1;
    // Worked bound: the literal holds 27 units before its own terminator, so used is 27 and fits
    // is 260 - 27 - 4 = 229 'd's. Those occupy indices 27 to 255, with a NUL at 256, 'p' at 257, a
    // NUL at 258 and the closing NUL at 259, exactly 260 units. tooLong needs 261 and is refused.
    const std::string fits(260 - used - 4, 'd');
    const std::string tooLong = fits + "d";
    EXPECT_FALSE(dialog.AddFilter(tooLong.c_str(), "p"));
    // A refused add leaves the list exactly as it was.
    EXPECT_EQ(std::memcmp(dialog.GetRecord().lpstrFilter, expected, sizeof expected), 0) << "unchanged";
    ASSERT_TRUE(dialog.AddFilter(fits.c_str(), "p"));
    const wchar_t* list = dialog.GetRecord().lpstrFilter;
    EXPECT_EQ(list[258], '\0');
    EXPECT_EQ(list[259], '\0');
    EXPECT_EQ(list[257], 'p');
    EXPECT_FALSE(dialog.AddFilter("a", "b")) << "the list is full";
    // Calling Create again on a used dialog resets the filter list, so adding works again.
    EXPECT_TRUE(dialog.Create(nullptr, nullptr, 0));
    EXPECT_STREQ(dialog.GetRecord().lpstrFilter, L"") << "Create clears the list";
    EXPECT_TRUE(dialog.AddFilter("a", "b"));
}

// A prompt is accepted and ignored: the record the dialog runs with stays as it was.
TEST_F(COrvFileDialogTest, APromptIsAcceptedAndIgnored)
{
    COrvOpenFileDialog open;
    open.Create(nullptr, nullptr, 0);
    ASSERT_TRUE(open.SetTitle("Load"));
    const OPENFILENAMEW before = open.GetRecord();
    const std::wstring title = before.lpstrTitle;
    for (const char* prompt : {"Choose a bank", "", static_cast<const char*>(nullptr)})
        EXPECT_TRUE(open.SetPrompt(prompt));
    // Comparing the whole record byte for byte shows SetPrompt changed no field, pointers
    // included.
    EXPECT_EQ(std::memcmp(&before, &open.GetRecord(), sizeof before), 0);
    EXPECT_EQ(std::wstring(open.GetRecord().lpstrTitle), title);
}

TEST_F(COrvFileDialogTest, TitleNamesAndPathsStayWithinTheirBuffers)
{
    COrvSaveFileDialog save;
    save.Create(nullptr, nullptr, 0);
    const std::string title(300, 't');
    ASSERT_TRUE(save.SetTitle(title.c_str()));
    // An overlong title is cut to 255 characters and still succeeds, unlike a file name, which is
    // refused.
    EXPECT_EQ(std::wstring(save.GetRecord().lpstrTitle), std::wstring(255, L't'));

    // 259 characters plus the NUL fill the 260-unit buffer exactly, and one more character is
    // refused.
    const std::string longest(259, 'n');
    ASSERT_TRUE(save.SetFileName(longest.c_str()));
    EXPECT_EQ(std::wstring(save.GetRecord().lpstrFile), std::wstring(259, L'n'));
    EXPECT_FALSE(save.SetFileName((longest + "x").c_str())) << "a name that cannot be terminated";
    EXPECT_EQ(std::wstring(save.GetRecord().lpstrFile), std::wstring(259, L'n')) << "unchanged";
    // A lead byte 0xC3 followed by a space is not valid UTF-8, so the conversion fails and the old
    // name stays.
    EXPECT_FALSE(save.SetFileName("bad \xC3 utf-8")) << "invalid UTF-8";
    EXPECT_EQ(std::wstring(save.GetRecord().lpstrFile), std::wstring(259, L'n')) << "unchanged";
    ASSERT_TRUE(save.SetFileName("Untitled Bank"));

    char out[14];
    std::memset(out, '#', sizeof out);
    // "Untitled Bank" is 13 bytes, so 13 leaves no room for the NUL, and a failed GetPath writes
    // nothing.
    EXPECT_FALSE(save.GetPath(out, 13)) << "no room for the NUL";
    EXPECT_EQ(out[0], '#');
    ASSERT_TRUE(save.GetPath(out, 14));
    EXPECT_STREQ(out, "Untitled Bank");
    EXPECT_FALSE(save.GetPath(nullptr, 14));

    // A name outside every ANSI code page goes to the dialog as UTF-16 and comes back as the
    // same UTF-8; the caller's buffer is counted in bytes, not characters.
    const char cyrillic[] = "\xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA.fxb";  // four letters, then .fxb
    // Each of the four letters is two bytes in UTF-8 and one UTF-16 unit. That gives 12 bytes plus
    // a NUL for GetPath but 8 units in lpstrFile, so the 12-byte buffer at the next check is
    // refused.
    ASSERT_TRUE(save.SetFileName(cyrillic));
    EXPECT_STREQ(save.GetRecord().lpstrFile, L"\x0411\x0430\x043D\x043A.fxb");
    char utf8[sizeof cyrillic];
    EXPECT_FALSE(save.GetPath(utf8, sizeof utf8 - 1));
    ASSERT_TRUE(save.GetPath(utf8, sizeof utf8));
    EXPECT_STREQ(utf8, cyrillic);

    COrvOpenFileDialog open;
    open.Create(nullptr, nullptr, 0);
    // Unlike the save dialog, the open dialog refuses a proposed name and keeps its file buffer
    // empty.
    EXPECT_FALSE(open.SetFileName("proposed")) << "the open dialog proposes no name";
    EXPECT_STREQ(open.GetRecord().lpstrFile, L"");
}

TEST_F(COrvFileDialogTest, OutcomesReachTheListenerInOrder)
{
    // A TRUE answer gives a result and then closed, a FALSE answer with error 0 is a cancel that
    // only closes, and a nonzero error makes GetOneFile return false with no listener call.
    const struct
    {
        const char* what;
        BOOL answer;
        DWORD error;
        bool returns;
        std::vector<std::string> calls;
    } rows[] = {
        {"confirmed", TRUE, 0, true, {"result 1 5", "closed 5"}},
        {"cancelled", FALSE, 0, true, {"closed 5"}},
        {"path too long for the buffer", FALSE, FNERR_BUFFERTOOSMALL, false, {}},
        {"dialog failure", FALSE, CDERR_INITIALIZATION, false, {}},
    };
    // Each of the four rows runs for both kinds, which gives the 8 fake calls checked after the
    // loops.
    for (const bool isSave : {false, true})
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(isSave ? "save, " : "open, ") + row.what);
            g_answer = row.answer;
            g_error = row.error;
            g_chosen = "C:\\banks\\chosen.fxb";
            RecordingListener listener;
            COrvOpenFileDialog open;
            COrvSaveFileDialog save;
            // The base reference serves Create, GetRecord and GetPath, while GetOneFile is called
            // on the concrete object.
            COrvFileDialog& dialog = isSave ? static_cast<COrvFileDialog&>(save) : open;
            dialog.Create(nullptr, &listener, 5);
            bool returned;
            {
                // Holds the lock as a window procedure would. The fake saw 0 holds and depth 1, so
                // GetOneFile releases the lock and raises the modal depth around the system call,
                // and the check below shows the lock is held again afterwards.
                COrvUiLock held;
                returned = isSave ? save.GetOneFile() : open.GetOneFile();
                EXPECT_EQ(COrvUiLock::HeldByThisThread(), 1);
            }
            EXPECT_EQ(returned, row.returns);
            EXPECT_EQ(listener.calls, row.calls);
            // Equal pointers show the fake was handed the dialog's own record, not a copy with
            // other buffers.
            EXPECT_EQ(g_seen.record.lpstrFile, dialog.GetRecord().lpstrFile) << "the dialog's own record";
            EXPECT_EQ(g_seen.uiLockHolds, 0);
            EXPECT_EQ(g_seen.modalDepth, 1);
            char path[260];
            // Only a confirmed answer has a path, since the fake writes g_chosen only then.
            if (row.answer)
            {
                ASSERT_TRUE(dialog.GetPath(path, sizeof path));
                EXPECT_STREQ(path, "C:\\banks\\chosen.fxb");
            }
        }
    }
    EXPECT_EQ(g_seen.calls, 8);

    COrvOpenFileDialog noListener;
    noListener.Create(nullptr, nullptr, 0);
    g_answer = TRUE;
    g_error = 0;
    // With a null listener a confirmed dialog still returns true, because there is simply no one
    // to call.
    EXPECT_TRUE(noListener.GetOneFile()) << "no listener: nothing to tell";
}

// The default closed notification releases and deletes the dialog.
TEST_F(COrvFileDialogTest, TheDefaultClosedCallDeletesTheDialog)
{
    // Static so that the local struct's destructor can set it without a capture.
    static bool deleted;
    struct Watched : COrvOpenFileDialog
    {
        ~Watched() override { deleted = true; }
    };
    // Overrides nothing, so the base class's own closed call is the one that runs.
    struct DefaultListener : COrvFileDialogListener
    {
    } listener;
    deleted = false;
    // Made with new and never deleted here, because the default closed call deletes it.
    auto* dialog = new Watched;
    dialog->Create(nullptr, &listener, 0);
    // Even a cancel ends in the closed call, which is the one that deletes the dialog.
    g_answer = FALSE;
    EXPECT_TRUE(dialog->GetOneFile());
    EXPECT_TRUE(deleted);
}

// ---- Real dialogs under Xvfb, driven from a second thread ----

// A temporary folder with a valid bank, a valid program, an invalid file, a 50 MB file that
// starts as a valid bank, and a subfolder. The process's current directory points at it, so
// that the dialogs open there.
class COrvFileDialogRealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        // The process id in the folder name keeps concurrent test processes apart.
        m_folder = std::string(temp) + "nuvq-modal-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_folder.c_str(), nullptr);
        CreateDirectoryA((m_folder + "\\sub").c_str(), nullptr);
        m_plugin = nuvq_test::MakePlugin();
        ASSERT_TRUE(m_plugin->SaveFxFile(Path("bank.fxb").c_str(), false, false));
        ASSERT_TRUE(m_plugin->SaveFxFile(Path("prog.fxp").c_str(), true, false));
        // Saved as a valid bank and then extended to 50 << 20 = 52,428,800 bytes, so only its size
        // sets it apart from bank.fxb.
        ASSERT_TRUE(m_plugin->SaveFxFile(Path("big.fxb").c_str(), false, false));
        HANDLE big = CreateFileA(Path("big.fxb").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(big, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = 50ll << 20;
        EXPECT_TRUE(SetFilePointerEx(big, size, nullptr, FILE_BEGIN) && SetEndOfFile(big));
        CloseHandle(big);
        COrvFile junk;
        ASSERT_TRUE(junk.Open(Path("junk.fxb").c_str(), kFileModeWriteBinary));
        // The 22 characters of the text without a NUL, which the plug-in does not read as valid,
        // as the listing test expects.
        junk.Write("CcnK but nothing after", 22);
        junk.Close();
        // Saved so that TearDown can restore the directory before deleting the folder it points
        // into.
        GetCurrentDirectoryA(sizeof m_previousDirectory, m_previousDirectory);
        ASSERT_TRUE(SetCurrentDirectoryA(m_folder.c_str()));
        m_owner = nuvq_test::MakeOwnerWindow();
        ASSERT_NE(m_owner, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_owner);
        SetCurrentDirectoryA(m_previousDirectory);
        // new.fxb exists only after the save row confirms, and deleting a missing file simply
        // fails.
        for (const char* name : {"bank.fxb", "prog.fxp", "big.fxb", "junk.fxb", "new.fxb"})
            DeleteFileA(Path(name).c_str());
        RemoveDirectoryA((m_folder + "\\sub").c_str());
        RemoveDirectoryA(m_folder.c_str());
    }
    std::string Path(const char* name) const { return m_folder + "\\" + name; }

    // "#32770" is the system dialog class, searched for among the windows of the thread that runs
    // GetOneFile.
    HWND WaitForDialog(const char* title) const { return nuvq_test::WaitForModalWindow("#32770", title, m_uiThread); }

    std::string m_folder;
    char m_previousDirectory[MAX_PATH] = {};
    std::unique_ptr<CR4417FxVst> m_plugin;
    HWND m_owner = nullptr;
    // Initialised when the fixture is built, on the thread that runs the test body and so shows
    // the dialogs.
    DWORD m_uiThread = GetCurrentThreadId();
};

void TypeFileName(HWND dialog, const char* name)
{
    // The name box is an edit control or the edit of a combo box, depending on the system.
    HWND box = GetDlgItem(dialog, cmb13);
    if (!box)
        box = GetDlgItem(dialog, edt1);
    SetWindowTextA(box, name);
}

TEST_F(COrvFileDialogRealTest, OpenAndSaveConfirmOrCancel)
{
    const struct
    {
        const char* what;
        bool isSave;
        const char* typed;  // null: cancel
        const char* chosen;
    } rows[] = {{"open OK", false, "bank.fxb", "bank.fxb"}, {"open Cancel", false, nullptr, nullptr},
        {"save OK", true, nullptr, "new.fxb"}, {"save Cancel", true, nullptr, nullptr}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        RecordingListener listener;
        COrvOpenFileDialog open;
        COrvSaveFileDialog save;
        COrvFileDialog& dialog = row.isSave ? static_cast<COrvFileDialog&>(save) : open;
        ASSERT_TRUE(dialog.Create(m_owner, &listener, 3));
        dialog.SetTitle("NUV-Q files");
        dialog.AddFilter("NUV-Q Bank (*.fxb)", "*.fxb");
        if (row.isSave)
        {
            ASSERT_TRUE(save.SetFileName("new.fxb"));
        }
        const bool confirm = row.chosen != nullptr;
        HWND found = nullptr;
        bool returned;
        {
            // The lambda runs on a second thread while GetOneFile below sits in the dialog's modal
            // loop on this one.
            nuvq_test::CModalDriver driver(
                [&]
                {
                    found = WaitForDialog("NUV-Q files");
                    if (row.typed)
                        TypeFileName(found, row.typed);
                    // Posted rather than sent, so the driving thread never blocks on the UI
                    // thread.
                    PostMessageA(found, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
                });
            returned = row.isSave ? save.GetOneFile() : open.GetOneFile();
        }
        ASSERT_NE(found, nullptr) << "no dialog showed";
        // Both confirm and cancel count as a normal return, and only the listener calls tell them
        // apart.
        EXPECT_TRUE(returned);
        if (confirm)
        {
            EXPECT_EQ(listener.calls, (std::vector<std::string>{"result 1 3", "closed 3"}));
            char path[260];
            ASSERT_TRUE(dialog.GetPath(path, sizeof path));
            // A full path inside the folder, because SetUp made that folder the current directory.
            EXPECT_STREQ(path, Path(row.chosen).c_str());
        }
        else
        {
            EXPECT_EQ(listener.calls, (std::vector<std::string>{"closed 3"}));
        }
    }
}

// The program list's listener: folders stay, files stay when they read as a valid bank (user
// 0) or program (user 1) of the plug-in.
struct VerifyingListener : COrvFileDialogListener
{
    CR4417FxVst* plugin = nullptr;
    std::vector<std::string> asked;
    void OnOrvFileDialogClosed(COrvFileDialog*, int64_t) override {}
    bool OnOrvFileDialogBrowseFilterFSRef(COrvFileDialog*, const char* path, bool isFolder, int64_t user) override
    {
        // Records folders too, so a test can see every path the dialog asked about.
        asked.push_back(path);
        if (isFolder)
            return true;
        COrvFile file;
        // A file that cannot be opened stays in the list.
        if (!file.Open(path, kFileModeReadBinary))
            return true;
        // user selects what kind of data is read: 1 reads a program, anything else reads a bank.
        const bool valid = plugin->ReadFxData(file, user == 1, true);
        file.Close();
        return valid;
    }
};

TEST_F(COrvFileDialogRealTest, TheListShowsOnlyFoldersAndValidFilesOfTheKind)
{
    const struct
    {
        int64_t user;
        std::set<std::string> left;
    } rows[] = {{0, {"bank", "sub"}}, {1, {"prog", "sub"}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE("user " + std::to_string(row.user));
        VerifyingListener listener;
        listener.plugin = m_plugin.get();
        COrvOpenFileDialog dialog;
        ASSERT_TRUE(dialog.Create(m_owner, &listener, row.user));
        dialog.SetTitle("NUV-Q load");
        // A pattern that matches everything, so the listener alone decides which files stay.
        dialog.AddFilter("NUV-Q files", "*.*");
        HWND found = nullptr;
        std::set<std::string> listed;
        {
            nuvq_test::CModalDriver driver(
                [&]
                {
                    found = WaitForDialog("NUV-Q load");
                    // The filtering is posted: wait until the list holds what is expected, or give
                    // up at the deadline with whatever it holds then.
                    nuvq_test::WaitUntil([&] { return (listed = nuvq_test::ListedNames(found)) == row.left; });
                    PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
                });
            EXPECT_TRUE(dialog.GetOneFile());
        }
        ASSERT_NE(found, nullptr) << "no dialog showed";
        EXPECT_EQ(listed, row.left);
        for (const std::string& path : listener.asked)
        {
            // An rfind from position 0 that returns 0 is a prefix test on the folder path.
            EXPECT_EQ(path.rfind(m_folder + "\\", 0), 0u) << path << ": a full path in the listed folder";
            EXPECT_EQ(path.find("big"), std::string::npos) << "a file above the size bound is not opened";
        }
        // junk.fxb was asked about and still left out, so its absence from the list comes from the
        // listener, not from the dialog.
        EXPECT_NE(std::find(listener.asked.begin(), listener.asked.end(), Path("junk.fxb")), listener.asked.end())
            << "the listener judged the invalid file";
    }
}
}  // namespace
