// The program list in an open editor, driven the way the window drives it (mouse events under
// the UI lock, idle passes), with the file dialogs and message boxes answered by the test; and
// one real load dialog, driven from a second thread, that lists only valid files.

#include <gtest/gtest.h>

#include <windows.h>

#include <cderr.h>
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/ProgramData.h"
#include "core/UnitPlugin.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "tests/editor/PluginLibraryTestSupport.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/toolkit/modal/ModalTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvFile.h"
#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvSystemCalls.h"
#include "base/OrvWideText.h"
#include "toolkit/window/COrvMouse.h"
#include "dsp/EffectParams.h"

namespace
{
using Bytes = nuvq_test::Bytes;
using Layer = CR4417FxProgListLayer;

// ---- The modal calls answered by the test ----
struct DialogScript
{
    std::wstring chosen;                 // the path the user confirms; empty: cancel
    std::function<void()> whileOpen;     // runs inside the dialog's modal loop
    std::vector<std::wstring> titles;    // every dialog shown
    std::vector<std::wstring> proposed;  // the name each save proposed
    std::vector<std::string> messages;   // every message box's text
    int uiLockHolds = -1;
    DWORD error = 0;  // the dialog's error after its last run
};
DialogScript* g_script = nullptr;

BOOL WINAPI ScriptedDialog(OPENFILENAMEW* record)
{
    g_script->titles.push_back(record->lpstrTitle ? record->lpstrTitle : L"");
    g_script->proposed.push_back(record->lpstrFile);
    g_script->uiLockHolds = COrvUiLock::HeldByThisThread();
    if (g_script->whileOpen)
        g_script->whileOpen();
    g_script->error = 0;
    if (g_script->chosen.empty())
        return FALSE;
    if (g_script->chosen.size() >= record->nMaxFile)
    {
        // As the system answers a pick its buffer cannot hold.
        g_script->error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    wcscpy(record->lpstrFile, g_script->chosen.c_str());
    return TRUE;
}
DWORD WINAPI ScriptedDialogError() { return g_script != nullptr ? g_script->error : 0; }
int WINAPI ScriptedMessageBox(HWND, const char* text, const char*, UINT)
{
    g_script->messages.push_back(text ? text : "");
    return IDOK;
}

std::wstring Wide(const std::string& utf8) { return OrvWiden(utf8.c_str()); }

std::string ProgramName(CR4417FxVst& plugin, int32_t program)
{
    char name[64] = {};
    plugin.getProgramNameIndexed(0, program, name);
    return name;
}

bool FileBytes(const std::string& path, Bytes& bytes)
{
    COrvFile file;
    if (!file.Open(path.c_str(), kFileModeReadBinary))
        return false;
    uint8_t buffer[4096];
    bytes.clear();
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
}

// A plug-in with its editor open in a host window; the skin images come from the plug-in
// library as in a host. Idle passes run on the test's thread (no idle thread is started), under
// the UI lock as the idle thread runs them.
class ProgListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load()) << NUVQ_DLL_PATH;
        m_host = MakeHostWindow();
        ASSERT_NE(m_host, nullptr);
        // The test's own hold on the process's mouse: a host closing the editor inside a dialog
        // must not take it from the click still being delivered.
        ASSERT_TRUE(COrvMouse::Create());
        g_script = &m_script;
        OrvSystem().getOpenFileNameW = &ScriptedDialog;
        OrvSystem().getSaveFileNameW = &ScriptedDialog;
        OrvSystem().commDlgExtendedError = &ScriptedDialogError;
        OrvSystem().messageBoxA = &ScriptedMessageBox;
        OpenEditorOf(MakePlugin());

        // A folder whose name no ANSI code page holds: Cyrillic and CJK.
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        char utf8[kOrvMaxPathBytes];
        ASSERT_TRUE(OrvWideToUtf8(temp, utf8, sizeof utf8));
        m_folder = std::string(utf8) + "nuvq-\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3-\xE9\x9F\xB3-" +
            std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(Wide(m_folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override
    {
        CloseEditor();
        m_plugin.reset();
        COrvMouse::Release();
        OrvSystemCallsRestore();
        g_script = nullptr;
        DestroyWindow(m_host);
        PumpMessages();
        m_library.Unload();
        RemoveTree(Wide(m_folder));
    }
    static void RemoveTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring path = folder + L"\\" + name;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path);
                else
                    DeleteFileW(path.c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    // The skin host lets parameter 13 change the skin, as the editor's skin menu does.
    static std::unique_ptr<CR4417FxVst> MakePlugin()
    {
        auto plugin = std::make_unique<CR4417FxVst>(nuvq::paneltest::SkinHost);
        plugin->setSampleRate(48000.0f);
        plugin->resume();
        return plugin;
    }
    void OpenEditorOf(std::unique_ptr<CR4417FxVst> plugin)
    {
        CloseEditor();
        m_plugin = std::move(plugin);
        m_editor = static_cast<CR4417FxVstEditor*>(m_plugin->getEditor());
        ASSERT_NE(m_editor, nullptr);
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
    }
    void CloseEditor()
    {
        if (m_editor != nullptr)
            m_editor->close();
        m_editor = nullptr;
    }
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    // The list opened through the editor in a mode, after the pass that builds it.
    Layer* Show(int32_t mode)
    {
        {
            COrvUiLock hold;
            m_editor->ShowProgList(mode);
        }
        Pass();
        return m_editor->GetProgListLayer();
    }
    Layer* List() const { return m_editor->GetProgListLayer(); }

    // Mouse input as the editor window's procedure delivers it: under the UI lock, to the
    // topmost visible layer under the point.
    void Click(int x, int y)
    {
        COrvUiLock hold;
        m_editor->OnLButtonDown(g_pOrvMouse, x, y, 0);
        m_editor->OnLButtonUp(g_pOrvMouse, x, y, 0);
    }
    void DoubleClick(int x, int y)
    {
        Click(x, y);
        COrvUiLock hold;
        m_editor->OnLButtonDblClk(g_pOrvMouse, x, y, 0);
        m_editor->OnLButtonUp(g_pOrvMouse, x, y, 0);
    }
    void ClickButton(int32_t button)
    {
        ASSERT_NE(List(), nullptr);
        COrvCtrlButton* control = List()->GetButton(button);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->IsVisible()) << "button " << button << " is hidden in mode " << List()->GetMode();
        const OrvRect& r = control->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static int RowY(int32_t row) { return 4 + 9 * row + 4; }
    // Whether a point lies in the lines of help the list draws for its mode.
    static bool InHints(int x, int y)
    {
        using namespace nuvq::skins;
        size_t widest = 0;
        for (const auto& lines : kProgListHints)
            for (const char* line : lines)
                widest = std::max(widest, std::strlen(line));
        return x >= kProgListHintX && x < kProgListHintX + static_cast<int>(widest) * kFontCharWidth &&
            y >= kProgListHintY && y < kProgListHintY + kProgListHintLines * kProgListHintStep;
    }
    // The pixels of a rectangle of a layer's picture, row by row.
    static std::vector<uint32_t> Pixels(const COrvWindowLayer& layer, const OrvRect& r)
    {
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(PixelAt(*layer.GetContext()->GetBitmap(), x, y));
        return pixels;
    }
    // The current program renamed as a program chunk from outside would name it: 32 bytes.
    void LoadName(const std::string& name)
    {
        Bytes chunk = nuvq_test::ChunkOf(*m_plugin, true);
        ASSERT_GE(chunk.size(), sizeof(ProgramRecord));
        std::memset(chunk.data() + offsetof(ProgramRecord, name), 0, kProgramNameSize);
        std::memcpy(chunk.data() + offsetof(ProgramRecord, name), name.data(), name.size());
        m_plugin->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), true);
        Pass();
    }
    // The name the program holds, all its bytes up to the NUL.
    std::string HeldName()
    {
        const Bytes chunk = nuvq_test::ChunkOf(*m_plugin, true);
        const char* name = reinterpret_cast<const char*>(chunk.data() + offsetof(ProgramRecord, name));
        return std::string(name, strnlen(name, kProgramNameSize));
    }
    COrvCtrlCharEditText* NameField() const
    {
        return m_editor->GetControlLayer()->GetText(nuvq::skins::kProgramNameText);
    }
    uint32_t ListPixel(int x, int y) { return PixelAt(*List()->GetContext()->GetBitmap(), x, y); }
    std::string Path(const char* name) const { return m_folder + "\\" + name; }
    // The list in file mode, one file button clicked with the dialog answering path.
    void FileButton(int32_t button, const std::string& path)
    {
        m_script.chosen = Wide(path);
        if (List() == nullptr || List()->GetMode() != Layer::kModeFile)
        {
            ASSERT_NE(Show(Layer::kModeFile), nullptr);
        }
        ClickButton(button);
        Pass();
    }

    CPluginLibrary m_library;
    HWND m_host = nullptr;
    std::unique_ptr<CR4417FxVst> m_plugin;
    CR4417FxVstEditor* m_editor = nullptr;
    DialogScript m_script;
    std::string m_folder;
};

TEST_F(ProgListTest, OpensOverTheEditorWithTheCurrentProgramInView)
{
    const struct
    {
        int32_t program;
        int32_t firstRow;
    } rows[] = {{0, 0}, {7, 0}, {8, 5}, {60, 57}, {125, 120}, {127, 120}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.program);
        m_plugin->setProgram(row.program);
        Layer* list = Show(Layer::kModeBrowse);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(m_editor->GetLayer(m_editor->GetLayerCount() - 1), list) << "on top of the panel";
        EXPECT_EQ(list->GetFirstRow(), row.firstRow);
        EXPECT_EQ(list->GetSelected(), row.program);
        EXPECT_EQ(list->GetScrollBar()->GetValue(), row.firstRow);
        // The selection's highlight starts one pixel left of its text.
        const int selectedRow = row.program - row.firstRow;
        EXPECT_EQ(ListPixel(10, 5 + 9 * selectedRow), 0xFFFFFFFFu);
        ClickButton(Layer::kButtonClose);
        Pass();
        EXPECT_EQ(List(), nullptr) << "Close";
    }
}

TEST_F(ProgListTest, TheScrollBarPagesThroughAll128Programs)
{
    ASSERT_NE(Show(Layer::kModeBrowse), nullptr);
    // Presses on the track below the thumb step a page of 7 until the last page shows 120-127.
    COrvCtrlScrollBar* bar = List()->GetScrollBar();
    const OrvRect& r = bar->GetRect();
    std::vector<int32_t> firstRows;
    for (int i = 0; i < 30; ++i)
    {
        int y = r.bottom - 1;
        while (y >= r.top && bar->HitTest(5, y - r.top) != COrvCtrlScrollBar::kPartPageAfter)
            --y;
        if (y < r.top)
            break;  // the thumb reached the end of the track
        Click(r.left + 5, y);
        firstRows.push_back(List()->GetFirstRow());
    }
    std::vector<int32_t> expected;
    for (int32_t first = 7; first < 120; first += 7)
        expected.push_back(first);
    EXPECT_EQ(firstRows, expected);
    // The arrow at the bottom: one line on, and no further than the last page.
    for (int i = 0; i < 3; ++i)
        Click(r.left + 5, r.bottom - 2);
    EXPECT_EQ(List()->GetFirstRow(), 120);
    Pass();
    EXPECT_EQ(List()->GetScrollBar()->GetValue(), 120);
    // Program 0 is out of view: no row is highlighted.
    for (int32_t r = 0; r < Layer::kRows; ++r)
        EXPECT_NE(ListPixel(10, 5 + 9 * r), 0xFFFFFFFFu) << r;
    Click(140, 10);  // the arrow at the top: one line back
    EXPECT_EQ(List()->GetFirstRow(), 119);

    // A program change from the host brings its row into view; the panel it rebuilds stays
    // under the list, right over the window's base layer.
    m_plugin->setProgram(30);
    Pass();
    EXPECT_EQ(m_editor->GetLayer(m_editor->GetLayerCount() - 1), List());
    EXPECT_EQ(m_editor->GetLayer(1), m_editor->GetControlLayer());
    EXPECT_EQ(List()->GetFirstRow(), 27);
    EXPECT_EQ(List()->GetSelected(), 30);
}

TEST_F(ProgListTest, AClickInTheListSelectsTheProgramAndNothingElseDoes)
{
    const struct
    {
        const char* what;
        int x, y;
        int32_t program;  // -1: the program stays
    } rows[] = {
        {"third row", 20, RowY(2), 2},
        {"last row, last column", 133, 75, 7},
        {"first row, first column", 8, 4, 0},
        {"below the eighth row", 20, 77, -1},
        {"left of the list", 5, RowY(3), -1},
        {"the text beside the buttons", 200, 20, -1},
    };
    ASSERT_NE(Show(Layer::kModeBrowse), nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_plugin->setProgram(5);
        Pass();
        Click(row.x, row.y);
        EXPECT_EQ(m_plugin->getProgram(), row.program < 0 ? 5 : row.program);
        EXPECT_EQ(List()->GetSelected(), row.program < 0 ? 5 : row.program);
    }
    DoubleClick(20, RowY(4));
    EXPECT_EQ(m_plugin->getProgram(), 4);
    Pass();
    EXPECT_EQ(List(), nullptr) << "a double click in browse mode closes the list";
}

TEST_F(ProgListTest, WriteStoresTheRenamedEditBufferOnlyWhenConfirmed)
{
    const struct
    {
        const char* how;
        int32_t target;
        bool stored;
    } rows[] = {{"Ok", 5, true}, {"double click", 6, true}, {"Cancel", 7, false}};
    ASSERT_NE(Show(Layer::kModeBrowse), nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.how);
        m_plugin->setProgram(3);
        Pass();
        m_plugin->SetEditBufferName("Renamed Prog");
        const std::string before = ProgramName(*m_plugin, row.target);
        ClickButton(Layer::kButtonWrite);
        Pass();
        ASSERT_EQ(List()->GetMode(), Layer::kModeWrite);
        EXPECT_TRUE(m_plugin->m_bProgramWriteMode.load());
        EXPECT_EQ(List()->GetSelected(), 3) << "the current program is the first target";
        m_plugin->setProgram(9);
        EXPECT_EQ(m_plugin->getProgram(), 3) << "no program change while writing";

        Click(20, RowY(row.target));
        EXPECT_EQ(List()->GetSelected(), row.target);
        EXPECT_EQ(m_plugin->getProgram(), 3) << "a click only moves the target";
        if (std::string(row.how) == "Ok")
            ClickButton(Layer::kButtonOk);
        else if (std::string(row.how) == "Cancel")
            ClickButton(Layer::kButtonCancel);
        else
            DoubleClick(20, RowY(row.target));
        Pass();

        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->GetMode(), Layer::kModeBrowse) << "back to browsing";
        EXPECT_FALSE(m_plugin->m_bProgramWriteMode.load());
        EXPECT_EQ(ProgramName(*m_plugin, row.target), row.stored ? "Renamed Prog" : before);
        EXPECT_EQ(m_plugin->getProgram(), row.stored ? row.target : 3);
        Click(20, RowY(1));
        EXPECT_EQ(m_plugin->getProgram(), 1) << "clicks select programs again";
    }
}

// A load from the host ends the write mode: an Ok pressed before the editor's next pass stores
// nothing over the target chosen before the load, and that pass takes the list back to browsing.
TEST_F(ProgListTest, ALoadEndsTheWriteModeBeforeOkCanStore)
{
    ASSERT_NE(Show(Layer::kModeBrowse), nullptr);
    for (const bool isPreset : {false, true})
    {
        SCOPED_TRACE(isPreset ? "program chunk" : "bank chunk");
        m_plugin->setProgram(0);
        Pass();
        const Bytes loaded = nuvq_test::ChunkOf(*m_plugin, isPreset);
        const std::string slot5 = ProgramName(*m_plugin, 5);
        m_plugin->SetEditBufferName("Renamed Prog");
        ClickButton(Layer::kButtonWrite);
        Pass();
        Click(20, RowY(5));
        ASSERT_EQ(List()->GetMode(), Layer::kModeWrite);
        Bytes chunk = loaded;
        ASSERT_EQ(m_plugin->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), isPreset), 1);
        EXPECT_FALSE(m_plugin->m_bProgramWriteMode.load());
        ClickButton(Layer::kButtonOk);
        EXPECT_EQ(ProgramName(*m_plugin, 5), slot5) << "nothing stored";
        EXPECT_EQ(m_plugin->getProgram(), 0);
        Pass();
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->GetMode(), Layer::kModeBrowse);

        // The load seen by the editor first: the list is back to browsing before any Ok.
        ClickButton(Layer::kButtonWrite);
        Pass();
        Click(20, RowY(5));
        chunk = loaded;
        ASSERT_EQ(m_plugin->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), isPreset), 1);
        Pass();
        EXPECT_EQ(List()->GetMode(), Layer::kModeBrowse);
        EXPECT_FALSE(List()->GetButton(Layer::kButtonOk)->IsVisible());
        EXPECT_EQ(ProgramName(*m_plugin, 5), slot5);
    }
}

TEST_F(ProgListTest, BankAndProgramFilesSavedInAFolderOutsideTheAnsiCodePageLoadIntoAFreshInstance)
{
    // Something to tell the files from a fresh instance.
    m_plugin->setProgram(4);
    m_plugin->SetEditBufferName("Bank Marker");
    m_plugin->CopyProgram(4);
    m_plugin->setParameter(kParamDryWet, 0.25f);
    m_plugin->SetEditBufferName("Prog Marker");

    FileButton(Layer::kButtonSaveBank, Path("bank.fxb"));
    EXPECT_EQ(List(), nullptr) << "a saved bank closes the list";
    ASSERT_EQ(m_script.titles.size(), 1u);
    EXPECT_EQ(m_script.titles[0], L"Save an NUV-Q bank file.");
    EXPECT_EQ(m_script.proposed[0], L"Untitled Bank.fxb") << "before any save";
    FileButton(Layer::kButtonSaveProg, Path("prog.fxp"));
    ASSERT_NE(List(), nullptr) << "a saved program leaves the list open";
    EXPECT_EQ(List()->GetMode(), Layer::kModeFile);
    EXPECT_EQ(m_script.proposed.back(), L"NUV-Q_Prog Marker");
    ClickButton(Layer::kButtonCancel);
    FileButton(Layer::kButtonSaveBank, Path("bank.fxb"));
    EXPECT_EQ(m_script.proposed.back(), Wide(Path("bank.fxb"))) << "the last bank file";
    EXPECT_TRUE(m_script.messages.empty());
    EXPECT_EQ(m_script.uiLockHolds, 0) << "the dialog runs with the UI lock released";
    const Bytes bank = nuvq_test::ChunkOf(*m_plugin, false);
    const Bytes program = nuvq_test::ChunkOf(*m_plugin, true);

    OpenEditorOf(MakePlugin());
    ASSERT_NE(nuvq_test::ChunkOf(*m_plugin, false), bank);
    FileButton(Layer::kButtonLoadBank, Path("bank.fxb"));
    EXPECT_EQ(List(), nullptr) << "a loaded bank closes the list";
    EXPECT_EQ(nuvq_test::ChunkOf(*m_plugin, false), bank);
    EXPECT_EQ(ProgramName(*m_plugin, 4), "Prog Marker");

    OpenEditorOf(MakePlugin());
    FileButton(Layer::kButtonLoadProg, Path("prog.fxp"));
    EXPECT_EQ(List(), nullptr) << "a loaded program closes the list";
    EXPECT_EQ(nuvq_test::ChunkOf(*m_plugin, true), program);
    EXPECT_TRUE(m_script.messages.empty());
}

TEST_F(ProgListTest, AFailedSaveShowsItsMessageAndKeepsTheListOpen)
{
    // Paths no file can be written to. (Wine does not enforce read-only attributes, so a
    // read-only folder is no failure there; the older file a failed save keeps is the core's
    // file test.)
    ASSERT_TRUE(CreateDirectoryW(Wide(Path("taken.fxp")).c_str(), nullptr));
    m_plugin->SetEditBufferName("Changed");
    const struct
    {
        const char* what;
        int32_t button;
        std::string path;
        const char* message;
    } rows[] = {
        {"a name no file may have", Layer::kButtonSaveBank, Path("a|b.fxb"), "Failed to save a bank file."},
        {"missing folder", Layer::kButtonSaveBank, Path("none\\x.fxb"), "Failed to save a bank file."},
        {"a folder in the way", Layer::kButtonSaveProg, Path("taken.fxp"), "Failed to save a program file."},
        {"missing folder", Layer::kButtonSaveProg, Path("none\\x.fxp"), "Failed to save a program file."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_script.messages.clear();
        FileButton(row.button, row.path);
        EXPECT_EQ(m_script.messages, std::vector<std::string>{row.message});
        ASSERT_NE(List(), nullptr) << "the list stays open";
        EXPECT_EQ(List()->GetMode(), Layer::kModeFile);
        char last[kOrvMaxPathBytes];
        m_plugin->GetDefaultFileName(last, sizeof last, false);
        EXPECT_STREQ(last, "Untitled Bank.fxb") << "no failed file becomes the proposed name";
        EXPECT_EQ(GetFileAttributesW(Wide(row.path + ".tmp~").c_str()), INVALID_FILE_ATTRIBUTES) << "no leftovers";
    }
}

TEST_F(ProgListTest, AFileThatDoesNotLoadIsReportedAndChangesNothing)
{
    COrvFile junk;
    ASSERT_TRUE(junk.Open(Path("junk.fxb").c_str(), kFileModeWriteBinary));
    junk.Write("CcnK and then nothing useful", 28);
    junk.Close();
    const Bytes before = nuvq_test::ChunkOf(*m_plugin, false);
    const struct
    {
        int32_t button;
        const char* path;
        const char* message;
        bool listStays;
    } rows[] = {
        {Layer::kButtonLoadBank, "junk.fxb", "Failed to load a bank file.", true},
        {Layer::kButtonLoadBank, "missing.fxb", "Failed to load a bank file.", true},
        {Layer::kButtonLoadProg, "junk.fxb", "Failed to load a program file.", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        m_script.messages.clear();
        FileButton(row.button, Path(row.path));
        EXPECT_EQ(m_script.messages, std::vector<std::string>{row.message});
        EXPECT_EQ(List() != nullptr, row.listStays);
        EXPECT_EQ(nuvq_test::ChunkOf(*m_plugin, false), before);
    }
}

// A path longer than the dialog's buffer comes back as the dialog's error, not as a pick: the
// user hears why nothing was loaded or saved, and nothing is.
TEST_F(ProgListTest, APickedPathLongerThanTheDialogHoldsIsReportedAndChangesNothing)
{
    const Bytes before = nuvq_test::ChunkOf(*m_plugin, false);
    const std::string tooLong(300, 'n');
    const struct
    {
        int32_t button;
        const char* extension;
        const char* message;
    } rows[] = {
        {Layer::kButtonLoadBank, ".fxb", "Failed to load a bank file. The path is too long."},
        {Layer::kButtonLoadProg, ".fxp", "Failed to load a program file. The path is too long."},
        {Layer::kButtonSaveBank, ".fxb", "Failed to save a bank file. The path is too long."},
        {Layer::kButtonSaveProg, ".fxp", "Failed to save a program file. The path is too long."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.message);
        m_script.messages.clear();
        FileButton(row.button, Path((tooLong + row.extension).c_str()));
        EXPECT_EQ(m_script.messages, std::vector<std::string>{row.message});
        ASSERT_NE(List(), nullptr) << "the list stays open";
        EXPECT_EQ(List()->GetMode(), Layer::kModeFile);
        EXPECT_EQ(nuvq_test::ChunkOf(*m_plugin, false), before);
    }
    char last[kOrvMaxPathBytes];
    m_plugin->GetDefaultFileName(last, sizeof last, false);
    EXPECT_STREQ(last, "Untitled Bank.fxb");
}

// The save dialog proposes a name made of the program's name however the host wrote it: cut
// inside a character by the 16 characters hosts see, or in another encoding than UTF-8.
TEST_F(ProgListTest, TheSaveDialogProposesANameForEveryProgramName)
{
    const struct
    {
        const char* name;
        const wchar_t* proposed;
    } rows[] = {
        {"Fifteen letters\xC3\xA9", L"NUV-Q_Fifteen letters"},
        {"Caf\xE9 \xC3\xA9t\xC3\xA9", L"NUV-Q_Caf_ \u00E9t\u00E9"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_plugin->SetEditBufferName(row.name);
        FileButton(Layer::kButtonSaveProg, Path("proposed.fxp"));
        ASSERT_FALSE(m_script.proposed.empty());
        EXPECT_EQ(m_script.proposed.back(), row.proposed);
    }
}

TEST_F(ProgListTest, TheLoadFilterKeepsFoldersAndTheValidFilesOfItsKind)
{
    ASSERT_TRUE(m_plugin->SaveFxFile(Path("bank.fxb").c_str(), false, false));
    ASSERT_TRUE(m_plugin->SaveFxFile(Path("prog.fxp").c_str(), true, false));
    ASSERT_TRUE(m_plugin->SaveFxFile(Path("bank-named.fxp").c_str(), false, false));
    Bytes bank;
    ASSERT_TRUE(FileBytes(Path("bank.fxb"), bank));
    COrvFile cut;
    ASSERT_TRUE(cut.Open(Path("cut.fxb").c_str(), kFileModeWriteBinary));
    cut.Write(bank.data(), bank.size() - 1);
    cut.Close();
    Layer* list = Show(Layer::kModeFile);
    ASSERT_NE(list, nullptr);
    const struct
    {
        const char* name;
        bool isFolder;
        int64_t user;
        bool shown;
    } rows[] = {
        {"bank.fxb", false, Layer::kUserLoadBank, true},
        {"bank-named.fxp", false, Layer::kUserLoadBank, true},
        {"prog.fxp", false, Layer::kUserLoadBank, false},
        {"cut.fxb", false, Layer::kUserLoadBank, false},
        {"prog.fxp", false, Layer::kUserLoadProg, true},
        {"bank-named.fxp", false, Layer::kUserLoadProg, false},
        {"bank.fxb", false, Layer::kUserLoadProg, false},
        {"sub", true, Layer::kUserLoadBank, true},
        {"prog.fxp", false, Layer::kUserSaveBank, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.name) + " for user " + std::to_string(row.user));
        EXPECT_EQ(
            list->OnOrvFileDialogBrowseFilterFSRef(nullptr, Path(row.name).c_str(), row.isFolder, row.user), row.shown);
    }
}

TEST_F(ProgListTest, AHostClosingTheEditorInsideADialogFreesNothingTheDialogReturnsInto)
{
    m_script.whileOpen = [this]
    {
        // The host's close arrives through the dialog's message loop.
        m_editor->close();
        EXPECT_EQ(m_editor->GetProgListLayer(), nullptr);
    };
    FileButton(Layer::kButtonSaveProg, Path("during-close.fxp"));
    EXPECT_NE(GetFileAttributesW(Wide(Path("during-close.fxp")).c_str()), INVALID_FILE_ATTRIBUTES)
        << "the confirmed save still happens";
    EXPECT_FALSE(m_plugin->m_bProgramWriteMode.load());
    m_script.whileOpen = nullptr;
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    EXPECT_NE(Show(Layer::kModeBrowse), nullptr) << "the list opens again after reopening";
}

TEST_F(ProgListTest, ScreenshotsOfTheThreeModesInEverySkin)
{
    CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
    const char* modes[] = {"browse", "write", "file"};
    for (int32_t skin = 0; skin < nuvq::skins::kNumSkins; ++skin)
    {
        m_plugin->setParameter(kParamBackground, (static_cast<float>(skin) + 0.5f) / nuvq::skins::kNumSkins);
        for (int32_t mode = Layer::kModeBrowse; mode <= Layer::kModeFile; ++mode)
        {
            Layer* list = Show(mode);
            ASSERT_NE(list, nullptr);
            Pass();
            ASSERT_EQ(list->GetMode(), mode);
            for (int32_t b = 0; b < Layer::kNumButtons; ++b)
                EXPECT_EQ(list->GetButton(b)->IsVisible(),
                    (b == Layer::kButtonWrite && mode != Layer::kModeFile) ||
                        (b == Layer::kButtonFile && mode != Layer::kModeWrite) ||
                        (b == Layer::kButtonOk && mode == Layer::kModeWrite) ||
                        (b == Layer::kButtonCancel && mode != Layer::kModeBrowse) ||
                        (b >= Layer::kButtonLoadBank && b <= Layer::kButtonSaveProg && mode == Layer::kModeFile) ||
                        (b == Layer::kButtonClose && mode == Layer::kModeBrowse))
                    << "button " << b << " in mode " << mode;
            {
                COrvUiLock hold;
                m_editor->FlushDirtyRects();
            }
            // Outside its controls and its program rows the list shows its background image.
            COrvBmp* shot = list->GetContext()->GetBitmap();
            COrvBmp* back = nuvq::skins::SharedBitmaps()[nuvq::skins::kProgListBack];
            ASSERT_NE(shot, nullptr);
            ASSERT_NE(back, nullptr);
            int wrong = 0;
            for (int y = 0; y < shot->GetHeight(); ++y)
                for (int x = 0; x < shot->GetWidth(); ++x)
                {
                    bool drawn = list->RowAt(x, y) >= 0 || InHints(x, y);
                    for (const COrvControl* control : list->GetControls())
                    {
                        const OrvRect& r = control->GetFocusRect();
                        drawn = drawn || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                    }
                    if (!drawn && PixelAt(*shot, x, y) != PixelAt(*back, x, y))
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << modes[mode] << " in skin " << skin;
            const std::string path = std::string(NUVQ_SCREENS_DIR) + "/proglist-" + modes[mode] + "-" +
                nuvq::paneltest::kSkinFileNames[skin] + ".png";
            EXPECT_TRUE(nuvq::paneltest::WritePng(path, *m_editor->GetBaseLayer()->GetContext()->GetBitmap())) << path;
            {
                COrvUiLock hold;
                m_editor->m_bProgListWanted = false;
            }
            Pass();
        }
    }
}

// ---- Real dialogs under Xvfb, driven from a second thread ----

// Types a full path into the dialog's name box and confirms it.
void ConfirmPath(HWND dialog, const std::wstring& path)
{
    // The name box is an edit control or the edit of a combo box, depending on the system.
    HWND box = GetDlgItem(dialog, cmb13);
    if (!box)
        box = GetDlgItem(dialog, edt1);
    SetWindowTextW(box, path.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(ProgListTest, RealTestABankSavedAndLoadedThroughTheSystemDialogsArrivesWhole)
{
    OrvSystemCallsRestore();
    m_plugin->setProgram(2);
    m_plugin->SetEditBufferName("Real Dialog");
    m_plugin->CopyProgram(2);
    const Bytes bank = nuvq_test::ChunkOf(*m_plugin, false);
    const DWORD uiThread = GetCurrentThreadId();
    const struct
    {
        int32_t button;
        const char* title;
    } steps[] = {
        {Layer::kButtonSaveBank, "Save an NUV-Q bank file."}, {Layer::kButtonLoadBank, "Load an NUV-Q bank file."}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.title);
        if (step.button == Layer::kButtonLoadBank)
        {
            OpenEditorOf(MakePlugin());
            ASSERT_NE(nuvq_test::ChunkOf(*m_plugin, false), bank);
        }
        ASSERT_NE(Show(Layer::kModeFile), nullptr);
        HWND found = nullptr;
        {
            nuvq_test::CModalDriver driver(
                [&]
                {
                    found = nuvq_test::WaitForModalWindow("#32770", step.title, uiThread);
                    if (found)
                        ConfirmPath(found, Wide(Path("real.fxb")));
                });
            ClickButton(step.button);
        }
        ASSERT_NE(found, nullptr) << "no dialog showed";
        Pass();
        EXPECT_EQ(List(), nullptr) << "the list closes after the bank";
    }
    EXPECT_EQ(nuvq_test::ChunkOf(*m_plugin, false), bank);
    EXPECT_EQ(ProgramName(*m_plugin, 2), "Real Dialog");
}

// A list without a window that counts what it is asked to judge.
class CountingList : public Layer
{
public:
    using Layer::Layer;
    bool OnOrvFileDialogBrowseFilterFSRef(
        COrvFileDialog* dialog, const char* path, bool isFolder, int64_t user) override
    {
        ++asked[path];
        return Layer::OnOrvFileDialogBrowseFilterFSRef(dialog, path, isFolder, user);
    }
    std::map<std::string, int> asked;
};

TEST_F(ProgListTest, RealTestTheLoadDialogListsOnlyValidBanksAndReadsEachFileOnce)
{
    OrvSystemCallsRestore();
    ASSERT_TRUE(m_plugin->SaveFxFile(Path("bank.fxb").c_str(), false, false));
    ASSERT_TRUE(m_plugin->SaveFxFile(Path("prog.fxp").c_str(), true, false));
    COrvFile junk;
    ASSERT_TRUE(junk.Open(Path("junk.fxb").c_str(), kFileModeWriteBinary));
    junk.Write("CcnK", 4);
    junk.Close();
    ASSERT_TRUE(CreateDirectoryW(Wide(Path("sub")).c_str(), nullptr));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(m_folder).c_str()));

    CountingList list(m_editor, nuvq::skins::SharedBitmaps());
    {
        COrvUiLock hold;
        ASSERT_TRUE(list.Create(nullptr));
    }
    const std::set<std::string> expected{"bank", "sub"};
    std::set<std::string> listed;
    HWND found = nullptr;
    const DWORD uiThread = GetCurrentThreadId();
    {
        nuvq_test::CModalDriver driver(
            [&]
            {
                found = nuvq_test::WaitForModalWindow("#32770", "Load an NUV-Q bank file.", uiThread);
                if (!found)
                    return;
                nuvq_test::WaitUntil([&] { return (listed = nuvq_test::ListedNames(found)) == expected; });
                // A new selection makes the dialog list again: the files are not read again.
                HWND view = GetDlgItem(found, lst2);
                HWND items = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
                LVITEMW state{};
                state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                state.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(items, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
                PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
            });
        COrvUiLock hold;
        list.ButtonProcLoadBank();
    }
    SetCurrentDirectoryW(previous);
    ASSERT_NE(found, nullptr) << "no dialog showed";
    EXPECT_EQ(listed, expected);
    for (const char* name : {"bank.fxb", "prog.fxp", "junk.fxb"})
        EXPECT_EQ(list.asked[Path(name)], 1) << name << " judged once";
    COrvUiLock hold;
    list.Destroy();
}
// The lines under the title say what a click does in the mode in force: the write mode's are
// its own, not the browse mode's.
TEST_F(ProgListTest, TheHelpLinesFollowTheMode)
{
    using namespace nuvq::skins;
    const OrvRect hints{kProgListHintX, kProgListHintY, kProgListHintX + 36 * kFontCharWidth,
        kProgListHintY + kProgListHintLines * kProgListHintStep};
    std::vector<std::vector<uint32_t>> shown;
    for (int32_t mode = Layer::kModeBrowse; mode <= Layer::kModeFile; ++mode)
    {
        ASSERT_NE(Show(mode), nullptr);
        ASSERT_EQ(List()->GetMode(), mode);
        shown.push_back(Pixels(*List(), hints));
        {
            COrvUiLock hold;
            m_editor->m_bProgListWanted = false;
        }
        Pass();
    }
    EXPECT_NE(shown[Layer::kModeWrite], shown[Layer::kModeBrowse]);
    EXPECT_NE(shown[Layer::kModeWrite], shown[Layer::kModeFile]);
}

// A name's bytes outside printable ASCII (a code page's letters, UTF-8, control bytes) draw as
// one placeholder in every place that shows the name: the panel's name field, its edit, the
// program list and the program menu; the bytes themselves stay as they came.
TEST_F(ProgListTest, EveryPlaceShowsANamesOtherBytesAsThePlaceholder)
{
    const struct
    {
        const char* what;
        std::string name;
        std::string shown;
    } names[] = {
        {"code page", "Caf\xE9", "Caf?"},
        {"UTF-8", "Caf\xC3\xA9 au lait", "Caf?? au lait"},
        {"control bytes",
            "A\x01"
            "B\x1F"
            "C\x7F"
            "D",
            "A?B?C?D"},
        {"high and low", "\x80\xFF x", "?? x"},
    };
    const struct
    {
        const char* what;
        std::function<std::vector<uint32_t>()> draw;
    } places[] = {
        {"name field",
            [this]
            {
                NameField()->Update(true, false);
                return Pixels(*m_editor->GetControlLayer(), NameField()->GetRect());
            }},
        {"name edit",
            [this]
            {
                COrvUiLock hold;
                COrvCtrlCharEditText* field = NameField();
                field->OnLButtonDblClk(g_pOrvMouse, 1, 1, 0);
                field->OnLButtonUp(g_pOrvMouse, 1, 1, 0);
                field->Update(true, false);
                std::vector<uint32_t> pixels = Pixels(*m_editor->GetControlLayer(), field->GetRect());
                field->CancelEdit();
                return pixels;
            }},
        {"program list",
            [this]
            {
                Show(Layer::kModeBrowse);
                constexpr int kRowTextX = 11, kRowTextY = 5, kRowChars = 20;
                std::vector<uint32_t> pixels = Pixels(*List(),
                    OrvRect{kRowTextX, kRowTextY, kRowTextX + kRowChars * nuvq::skins::kFontCharWidth,
                        kRowTextY + nuvq::skins::kFontCharHeight});
                {
                    COrvUiLock hold;
                    m_editor->m_bProgListWanted = false;
                }
                Pass();
                return pixels;
            }},
    };
    m_plugin->setProgram(0);
    Pass();
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.what);
        for (const auto& place : places)
        {
            SCOPED_TRACE(place.what);
            LoadName(n.shown);
            const std::vector<uint32_t> expected = place.draw();
            LoadName(n.name);
            EXPECT_EQ(place.draw(), expected);
        }
        char item[CR4417FxVstEditor::kProgramItemBytes];
        CR4417FxVstEditor::FormatProgramItem(item, 0, n.name.c_str());
        EXPECT_EQ(std::string(item), "000:" + n.shown) << "the program menu";
        EXPECT_EQ(HeldName(), n.name) << "the bytes stay as they came";
    }
}

// The name edit hands back only a change, and takes no more than the program name holds: Enter on
// a long name from a chunk keeps it whole; typing stops at 16 characters; a code-page letter
// typed goes in as its byte.
TEST_F(ProgListTest, TheNameEditKeepsALongNameAndTakesWhatTheNameHolds)
{
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    LoadName(longName);
    auto edit = [&]
    {
        COrvUiLock hold;
        NameField()->OnLButtonDblClk(g_pOrvMouse, 1, 1, 0);
        NameField()->OnLButtonUp(g_pOrvMouse, 1, 1, 0);
    };
    auto type = [&](std::initializer_list<int> characters)
    {
        PumpMessages();
        const HWND keys = GetFocus();
        ASSERT_NE(keys, nullptr);
        ASSERT_TRUE(IsChild(m_editor->GetHandle(), keys)) << "the name edit holds the focus";
        for (int c : characters)
            SendMessageA(keys, WM_CHAR, static_cast<WPARAM>(c), 1);
        SendMessageA(keys, WM_KEYDOWN, VK_RETURN, 1);
        Pass();
    };
    edit();
    type({});
    EXPECT_EQ(HeldName(), longName) << "Enter on an unchanged name changes nothing";

    edit();
    type({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's'});
    EXPECT_EQ(HeldName(), "abcdefghijklmnop");

    edit();
    type({'C', 'a', 'f', 0xE9});
    EXPECT_EQ(HeldName(), "Caf\xE9");
}

// The wheel over the list scrolls it one row a notch; a finer wheel's turns add up to notches;
// the list stops at its ends.
TEST_F(ProgListTest, TheWheelScrollsTheListOneRowANotch)
{
    m_plugin->setProgram(0);
    ASSERT_NE(Show(Layer::kModeBrowse), nullptr);
    POINT over{40, RowY(3)};
    ClientToScreen(m_editor->GetHandle(), &over);
    const struct
    {
        int delta;
        int32_t firstRow;
    } turns[] = {{-WHEEL_DELTA, 1}, {-3 * WHEEL_DELTA, 4}, {WHEEL_DELTA, 3}, {-WHEEL_DELTA / 2, 3},
        {-WHEEL_DELTA / 2, 4}, {20 * WHEEL_DELTA, 0}, {-200 * WHEEL_DELTA, Layer::kLastFirstRow}};
    for (const auto& turn : turns)
    {
        SendMessageA(m_editor->GetHandle(), WM_MOUSEWHEEL,
            MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(turn.delta))), MAKELPARAM(over.x, over.y));
        EXPECT_EQ(List()->GetFirstRow(), turn.firstRow) << "after a turn of " << turn.delta;
    }
    Pass();
    EXPECT_EQ(List()->GetScrollBar()->GetValue(), Layer::kLastFirstRow) << "the scroll bar follows";
}

}  // namespace
