// The editor's five menus over a real plug-in: what they hold, what a pick does, what a pick made
// obsolete by a program change does (nothing), and the program clipboard between two instances.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "core/ProgramData.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/skins/SharedBitmapTable.h"
#include "toolkit/controls/COrvControl.h"
#include "toolkit/modal/COrvClipboard.h"

namespace
{
using namespace nuvq_menutest;
using nuvq_test::Bytes;
using nuvq_test::ChunkOf;

// Number of effect types the effect menu lists; it also serves as the step count handed to
// StepToValue when a test selects an effect type.
constexpr int32_t kNumTypes = 20;

// This helper and the three after it read one item by position through ItemInfo on the raw menu
// handle. Separators and column breaks are type bits in fType, while checked and grayed are state
// bits in fState.
bool IsSeparator(const COrvPopupMenu* menu, int position)
{
    return (ItemInfo(menu->GetHandle(), position).fType & MFT_SEPARATOR) != 0;
}
// MFT_MENUBARBREAK marks the item that starts a new column, so the column layout of a menu can be
// checked item by item.
bool HasBarBreak(const COrvPopupMenu* menu, int position)
{
    return (ItemInfo(menu->GetHandle(), position).fType & MFT_MENUBARBREAK) != 0;
}
bool IsChecked(const COrvPopupMenu* menu, int position)
{
    return (ItemInfo(menu->GetHandle(), position).fState & MFS_CHECKED) != 0;
}
bool IsGrayed(const COrvPopupMenu* menu, int position)
{
    return (ItemInfo(menu->GetHandle(), position).fState & MFS_GRAYED) != 0;
}
// Collects the position of every item that starts a new column, in ascending order. An empty
// result means a single column; the 97-item CC menu, for example, must give {33, 65}.
std::vector<int> BarBreaks(const COrvPopupMenu* menu)
{
    std::vector<int> breaks;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (HasBarBreak(menu, i))
            breaks.push_back(i);
    return breaks;
}

// Puts a raw block under the program format, as any other program could.
void PutOnClipboard(UINT format, const std::vector<uint8_t>& block)
{
    // Failed ASSERTs return from this void helper at once. The block is copied into movable global
    // memory, which SetClipboardData requires, and after a successful call the system owns that
    // memory, so it is not freed here.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
    ASSERT_NE(memory, nullptr);
    // The lock yields the writable pointer, and the unlock must come before the handle is passed
    // to the clipboard.
    std::memcpy(GlobalLock(memory), block.data(), block.size());
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(format, memory), nullptr);
    CloseClipboard();
}

// Leaves no program on the clipboard, so the main menu has nothing to paste.
void EmptyTheClipboard()
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// A whole program record with version 0, which the plug-in refuses.
std::vector<uint8_t> WithoutVersion(const Bytes& record)
{
    // The copy keeps the record's size and every other byte, so only the zeroed version field can
    // be the reason the paste is refused.
    std::vector<uint8_t> block(record.begin(), record.end());
    std::memset(block.data() + offsetof(ProgramRecord, version), 0, sizeof(int32_t));
    return block;
}

TEST_F(EditorMenuTest, TheMainEffectAndCcMenusHoldTheirItems)
{
    const COrvPopupMenu* main = m_editor->GetMainMenu();
    ASSERT_NE(main, nullptr);
    // A nullptr marks a separator, at positions 4 and 6, so the loop checks both the texts and
    // where the separators sit.
    const char* mainTexts[] = {"Copy NUV-Q Program", "Paste NUV-Q Program", "Program List", "Global Settings", nullptr,
        "Make Current Bank Default", nullptr, "About NUV-Q"};
    ASSERT_EQ(main->GetItemCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(IsSeparator(main, i), mainTexts[i] == nullptr);
        if (mainTexts[i] != nullptr)
        {
            EXPECT_EQ(ItemText(main, i), mainTexts[i]);
        }
        // The tests answer picks by position; an id of position + 1 lets a command map straight
        // back to its item.
        EXPECT_EQ(ItemInfo(main->GetHandle(), i).wID, static_cast<UINT>(i + 1)) << "ids are position + 1";
    }

    const COrvPopupMenu* effects = m_editor->GetEffectMenu();
    ASSERT_NE(effects, nullptr);
    // One item per effect type, in the order GetEffectCodeAt gives, so item n must carry the long
    // name of the code at n.
    ASSERT_EQ(effects->GetItemCount(), kNumTypes);
    char name[32];
    for (int32_t type = 0; type < kNumTypes; ++type)
    {
        ASSERT_TRUE(CR4417FxVst::GetEffectLongName(CR4417FxVst::GetEffectCodeAt(type), name));
        EXPECT_EQ(ItemText(effects, type), name);
    }

    // "None" and CC 0-31, CC 32-63, CC 64-95 in three columns.
    const COrvPopupMenu* cc = m_editor->GetCcMenu();
    ASSERT_NE(cc, nullptr);
    // 97 items: "None", then controllers 0 to 95, so controller n sits at item n + 1. Columns
    // start at CC 32 (item 33) and CC 64 (item 65).
    ASSERT_EQ(cc->GetItemCount(), 97);
    EXPECT_EQ(ItemText(cc, 0), "None");
    for (int32_t number : {0, 7, 31, 32, 64, 95})
    {
        CR4417FxVst::GetCCName(number, name, sizeof name);
        EXPECT_EQ(ItemText(cc, number + 1), name);
    }
    // A worked case: item 8 is controller 7, shown with its name.
    EXPECT_EQ(ItemText(cc, 8), "CC 7:Volume");
    EXPECT_EQ(BarBreaks(cc), (std::vector<int>{33, 65}));
}

TEST_F(EditorMenuTest, TheZModSourceMenuFollowsTheCcAssignmentsOnceNoMenuRuns)
{
    const COrvPopupMenu* sources = m_editor->GetZModSourceMenu();
    ASSERT_NE(sources, nullptr);
    // Thirteen sources, each item's text taken from the plug-in's own source name at the same
    // position.
    ASSERT_EQ(sources->GetItemCount(), 13);
    char name[32] = {};
    for (int32_t source = 0; source < 13; ++source)
    {
        m_plugin->GetZModSourceName(source, name);
        EXPECT_EQ(ItemText(sources, source), name) << source;
    }

    // CC source 2 (item 10) is given controller 7 while a menu runs: its text follows once the
    // menu loop has ended.
    std::string during;
    {
        // The scope stands in for a running menu loop. The Pass inside it must not rewrite item
        // 10, and the Pass after the scope ends does.
        COrvModalScope menu;
        m_plugin->SetGlobalParam(1, 7);
        Pass();
        during = ItemText(sources, 10);
    }
    Pass();
    // The text read during the loop must still be the old one, which shows the update was held
    // back rather than merely late.
    EXPECT_NE(during, "CC 7:Volume");
    EXPECT_EQ(ItemText(sources, 10), "CC 7:Volume");
}

TEST_F(EditorMenuTest, TheProgramMenuShowsNumberedNamesInFourColumnsWithTheCurrentChecked)
{
    // Each row pairs a program name with the item text: a three-digit zero-padded number, a colon,
    // then at most 16 characters of the name. The 19-character name loses "QRS", and an empty name
    // leaves "005:".
    const struct
    {
        const char* name;
        const char* item;
    } rows[] = {
        {"Short", "005:Short"},
        {"ABCDEFGHIJKLMNOP", "005:ABCDEFGHIJKLMNOP"},  // 16 characters fit whole
        {"ABCDEFGHIJKLMNOPQRS", "005:ABCDEFGHIJKLMNOP"},
        {"", "005:"},
    };
    // Program 5 is made current so every rename lands on item 5.
    m_plugin->setProgram(5);
    COrvPopupMenu* programs = m_editor->GetProgramMenu();
    ASSERT_NE(programs, nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The cast only fits the non-const parameter of setProgramName.
        m_plugin->setProgramName(const_cast<char*>(row.name));
        Pass();
        EXPECT_EQ(ItemText(programs, 5), row.item) << "a rename reaches the item at the next pass";
    }

    // The callback captures the items while the menu is being tracked, which is when the checkmark
    // has to be in place.
    std::string shown[4];
    TrackAnswer() = [&](HMENU)
    {
        shown[0] = ItemText(programs, 0);
        shown[1] = ItemText(programs, 127);
        shown[2] = IsChecked(programs, 5) ? "checked" : "";
        shown[3] = IsChecked(programs, 0) ? "checked" : "";
        // -1 answers as a cancel.
        return -1;
    };
    OnUiThread([&] { m_editor->ShowProgramMenu(10, 19); });
    char name[32] = {};
    // Category 0 and the program index give the name that item 0 and item 127 must show.
    m_plugin->getProgramNameIndexed(0, 0, name);
    EXPECT_EQ(shown[0], "000:" + std::string(name));
    m_plugin->getProgramNameIndexed(0, 127, name);
    EXPECT_EQ(shown[1], "127:" + std::string(name));
    EXPECT_EQ(shown[2], "checked");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(programs->GetItemCount(), 128);
    // 128 programs in four columns of 32, so the breaks fall at 32, 64 and 96.
    EXPECT_EQ(BarBreaks(programs), (std::vector<int>{32, 64, 96}));
    EXPECT_EQ(m_plugin->getProgram(), 5) << "a cancelled menu changes nothing";
}

TEST_F(EditorMenuTest, EachPickDoesItsAction)
{
    // Program menu: the program picked becomes current.
    TrackAnswer() = [](HMENU) { return 42; };
    // A program pick takes effect during the call itself, with no idle pass in between.
    OnUiThread([&] { m_editor->ShowProgramMenu(10, 19); });
    EXPECT_EQ(m_plugin->getProgram(), 42);

    // Main menu: the pop-up layers are asked for.
    const struct
    {
        int32_t item;
        bool CR4417FxVstEditor::*wanted;
    } rows[] = {{2, &CR4417FxVstEditor::m_bProgListWanted}, {3, &CR4417FxVstEditor::m_bGlobalWanted},
        {7, &CR4417FxVstEditor::m_bAboutWanted}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.item);
        // The flag is cleared first so a leftover true cannot pass. It is then cleared again so
        // the cancelled run that follows can show it stays false.
        m_editor->*row.wanted = false;
        TrackAnswer() = [&](HMENU) { return row.item; };
        OnUiThread([&] { m_editor->ShowMainMenu(7, 2); });
        EXPECT_TRUE(m_editor->*row.wanted);
        m_editor->*row.wanted = false;
        TrackAnswer() = [](HMENU) { return -1; };
        OnUiThread([&] { m_editor->ShowMainMenu(7, 2); });
        EXPECT_FALSE(m_editor->*row.wanted) << "cancelled";
    }

    // Effect menu: the next idle pass gives the program the effect with its defaults and the
    // effect's short name, stores it as saved, and shows its panel.
    const int32_t type = 4;
    // Filled inside the tracking callback, so it records which item was checked while the menu was
    // shown.
    int32_t checked = -1;
    TrackAnswer() = [&](HMENU)
    {
        for (int i = 0; i < kNumTypes; ++i)
            if (IsChecked(m_editor->GetEffectMenu(), i))
                checked = i;
        return type;
    };
    OnUiThread([&] { m_editor->ShowEffectMenu(60, 2); });
    EXPECT_EQ(checked, CR4417FxVst::GetEffectIndex(m_plugin->GetEffectCode())) << "the effect in force is checked";
    // Right after the pick the effect is still the old one; the change is deferred to the idle
    // pass below.
    EXPECT_NE(m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(type)) << "applied by the idle pass";
    Pass();
    const int32_t code = CR4417FxVst::GetEffectCodeAt(type);
    EXPECT_EQ(m_plugin->GetEffectCode(), code);
    char name[32] = {};
    char shortName[32] = {};
    CR4417FxVst::GetEffectShortName(code, shortName);
    m_plugin->getProgramName(name);
    EXPECT_STREQ(name, shortName);
    // A byte-for-byte match between the edit buffer and the saved program is what "stored as
    // saved" means here.
    EXPECT_EQ(std::memcmp(&m_plugin->GetEditBuffer(), &m_plugin->GetSavedProgram(), sizeof(ProgramRecord)), 0);
    EXPECT_EQ(m_editor->GetPanelCode(), code) << "the panel follows in the same pass";
}

// A program change from the host while a menu is open makes the menu's pick refer to a program
// that is no longer current: the pick does nothing.
TEST_F(EditorMenuTest, AProgramChangeDuringAMenuMakesItsPickDoNothing)
{
    // Each row is a pick that would change something if it went through: About raises a flag,
    // Paste would overwrite program 2 with the clipboard copy, and the effect and program picks
    // would switch the effect or the program.
    const struct
    {
        const char* menu;
        int32_t item;
        std::function<void(CR4417FxVstEditor*)> show;
    } rows[] = {
        {"main: About", 7, [](CR4417FxVstEditor* e) { e->ShowMainMenu(7, 2); }},
        {"main: Paste", 1, [](CR4417FxVstEditor* e) { e->ShowMainMenu(7, 2); }},
        {"effect", 6, [](CR4417FxVstEditor* e) { e->ShowEffectMenu(60, 2); }},
        {"program", 99, [](CR4417FxVstEditor* e) { e->ShowProgramMenu(10, 19); }},
    };
    // The copied program differs in dry/wet and name, so a paste that went through would show up
    // in program 2's chunk.
    m_plugin->setParameter(kParamDryWet, 0.123f);
    m_plugin->setProgramName(const_cast<char*>("On the clipboard"));
    OnUiThread([&] { ASSERT_TRUE(m_editor->CopyProgram()); });
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.menu);
        // The Pass lets the editor take program 1 before the menu opens, so the change inside the
        // callback is a change it has not yet seen.
        m_plugin->setProgram(1);
        Pass();
        Bytes program2;
        TrackAnswer() = [&](HMENU)
        {
            // The host's change happens while the menu is open, and the snapshot is taken after
            // it. Any later difference can only come from the pick.
            m_plugin->setProgram(2);
            program2 = ChunkOf(*m_plugin, true);
            return row.item;
        };
        OnUiThread([&] { row.show(m_editor); });
        // The idle pass runs the deferred effect pick, so a voided effect pick is checked as well.
        Pass();
        EXPECT_EQ(m_plugin->getProgram(), 2);
        EXPECT_EQ(ChunkOf(*m_plugin, true), program2) << "nothing pasted over program 2";
        EXPECT_FALSE(m_editor->m_bAboutWanted);
    }
}

TEST_F(EditorMenuTest, ClosingTheEditorUnderItsOwnMenuEndsThePickSafely)
{
    TrackAnswer() = [&](HMENU)
    {
        // The editor is closed from inside its own menu loop, then About is answered; that pick
        // must find no editor to act on.
        m_editor->close();
        return 7;
    };
    OnUiThread([&] { m_editor->ShowMainMenu(7, 2); });
    EXPECT_FALSE(m_editor->m_bAboutWanted);
    // Closing drops the menus, and opening again has to build them anew.
    EXPECT_EQ(m_editor->GetMainMenu(), nullptr);

    TrackAnswer() = nullptr;
    ASSERT_TRUE(m_editor->open(m_main.host));
    ASSERT_NE(m_editor->GetMainMenu(), nullptr) << "the menus are built again";
    EXPECT_EQ(m_editor->GetMainMenu()->GetItemCount(), 8);
}

// The host closes the editor from inside the main menu opened by the logo: the logo switch and
// its panel, whose handlers are below the menu loop, and the skin images they draw from, outlive
// the close until those handlers have returned.
TEST_F(EditorMenuTest, ClosingTheEditorUnderAPanelsMenuKeepsWhatTheHandlersReturnInto)
{
    // The panel's switch is found by tag and index among its controls, and the click goes to the
    // centre of its rectangle.
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    ASSERT_NE(panel, nullptr);
    const COrvControl* logo = nullptr;
    for (const COrvControl* control : panel->GetControls())
        if (control->m_nTag == nuvq::skins::Tag("cswi") && control->m_nIndex == 0)
            logo = control;
    ASSERT_NE(logo, nullptr);
    const OrvRect rect = logo->GetRect();
    // MAKELPARAM packs x into the low word and y into the high word, in the window's client
    // coordinates.
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);

    int menus = 0;
    bool imagesKept = false;
    // The callback counts menus, checks that the logo opened the main one, and closes the editor
    // inside it. It then samples shared image slot 0 to see that the images survive while the
    // click's handlers are still on the stack.
    TrackAnswer() = [&](HMENU menu)
    {
        ++menus;
        EXPECT_EQ(menu, m_editor->GetMainMenu()->GetHandle());
        m_editor->close();
        imagesKept = nuvq::skins::SharedBitmaps()[0] != nullptr;
        return 7;
    };
    // SendMessageA is synchronous: the down and up handlers, and any menu tracked inside them,
    // finish before the next line.
    SendMessageA(m_editor->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(m_editor->GetHandle(), WM_LBUTTONUP, 0, at);
    ASSERT_EQ(menus, 1) << "the logo opened the main menu";
    EXPECT_TRUE(imagesKept);
    EXPECT_EQ(m_editor->GetControlLayer(), nullptr);
    EXPECT_FALSE(m_editor->m_bAboutWanted) << "a pick of a closed editor does nothing";

    TrackAnswer() = nullptr;
    ASSERT_TRUE(m_editor->open(m_main.host));
    Pass();
    EXPECT_NE(m_editor->GetControlLayer(), nullptr);
    m_editor->close();
    // Once the panel from the reopened editor is closed again, nothing holds the shared images any
    // more, and slot 0 must be empty.
    EXPECT_EQ(nuvq::skins::SharedBitmaps()[0], nullptr) << "the last close lets the images go";
}

// The default bank is written only on Yes; a failed write is shown.
class DefaultBankPlugin : public CR4417FxVst
{
public:
    // Counts save calls and reports a chosen result, so both outcomes of the default-bank write
    // can be checked without writing anything.
    DefaultBankPlugin() : CR4417FxVst(nuvq_test::UnitHost) {}
    bool SaveDefaultBank() override
    {
        ++saves;
        return saveSucceeds;
    }
    int saves = 0;
    bool saveSucceeds = true;
};

// g_boxes records each message box's text in order, and g_boxAnswer is returned as the button
// pressed.
std::vector<std::string> g_boxes;
int g_boxAnswer;
int WINAPI FakeMessageBox(HWND, const char* text, const char*, UINT)
{
    g_boxes.push_back(text);
    return g_boxAnswer;
}

TEST_F(EditorMenuTest, MakeCurrentBankDefaultAsksAndShowsAFailure)
{
    auto owned = std::make_unique<DefaultBankPlugin>();
    DefaultBankPlugin* plugin = owned.get();
    Open(m_other, std::move(owned));
    // Message boxes go through the replaceable system table, so the fake answers in place of a
    // real dialog.
    OrvSystem().messageBoxA = FakeMessageBox;
    const char* kQuestion = "Are you sure to overwrite the default bank?";
    const struct
    {
        const char* what;
        int answer;
        bool succeeds;
        int saves;
        std::vector<std::string> boxes;
    } rows[] = {
        {"No writes nothing", IDNO, true, 0, {kQuestion}},
        {"Yes writes quietly", IDYES, true, 1, {kQuestion}},
        {"a failed write is shown", IDYES, false, 1, {kQuestion, "Failed to save the default bank."}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        plugin->saves = 0;
        plugin->saveSucceeds = row.succeeds;
        g_boxes.clear();
        g_boxAnswer = row.answer;
        // Position 5 is "Make Current Bank Default".
        TrackAnswer() = [](HMENU) { return 5; };
        OnUiThread([&] { m_other.editor->ShowMainMenu(7, 2); });
        EXPECT_EQ(plugin->saves, row.saves);
        EXPECT_EQ(g_boxes, row.boxes);
    }
}

TEST_F(EditorMenuTest, AProgramCopiedInOneInstanceIsPastedWholeInAnother)
{
    Open(m_other, nuvq_test::MakePlugin());
    // Registering the same name returns the same format id in any caller, which is how two
    // instances can share the program format.
    const UINT format = RegisterClipboardFormatA("TFXP");
    ASSERT_EQ(m_editor->GetProgramClipboardFormat(), format);

    // Paste is offered only while the clipboard holds a program.
    EmptyTheClipboard();
    bool grayed = false;
    TrackAnswer() = [&](HMENU)
    {
        // Paste sits at position 1, and it must be grayed while the clipboard holds no program.
        grayed = IsGrayed(m_other.editor->GetMainMenu(), 1);
        return -1;
    };
    OnUiThread([&] { m_other.editor->ShowMainMenu(7, 2); });
    EXPECT_TRUE(grayed);

    // A program unlike the other instance's: another effect, moved parameters, its own name.
    m_plugin->setParameter(kParamFxType, StepToValue(7, kNumTypes, 0));
    m_plugin->setParameter(kParamDryWet, 0.25f);
    m_plugin->setParameter(ZModSourceParam(1), 0.75f);
    m_plugin->setProgramName(const_cast<char*>("Across"));
    const Bytes copied = ChunkOf(*m_plugin, true);
    // Guards against a vacuous pass: before the paste, the other instance must differ from what is
    // copied.
    ASSERT_NE(ChunkOf(*m_other.plugin, true), copied);

    TrackAnswer() = [](HMENU) { return 0; };  // "Copy NUV-Q Program"
    OnUiThread([&] { m_editor->ShowMainMenu(7, 2); });
    // The copy is made through the menu pick, and it must leave the program format on the
    // clipboard.
    ASSERT_TRUE(IsClipboardFormatAvailable(format));

    TrackAnswer() = [&](HMENU)
    {
        grayed = IsGrayed(m_other.editor->GetMainMenu(), 1);
        return 1;  // "Paste NUV-Q Program"
    };
    OnUiThread([&] { m_other.editor->ShowMainMenu(7, 2); });
    EXPECT_FALSE(grayed);
    // The paste carries the whole program, name included, into the other instance.
    EXPECT_EQ(ChunkOf(*m_other.plugin, true), copied);
    char name[32] = {};
    m_other.plugin->getProgramName(name);
    EXPECT_STREQ(name, "Across");
}

TEST_F(EditorMenuTest, ABlockThatIsNotAWholeValidProgramIsRefusedWithNothingChanged)
{
    Open(m_other, nuvq_test::MakePlugin());
    m_plugin->setParameter(kParamFxType, StepToValue(7, kNumTypes, 0));
    const Bytes valid = ChunkOf(*m_plugin, true);
    // A program chunk is exactly one record, which is the size a paste measures a block against.
    ASSERT_EQ(valid.size(), sizeof(ProgramRecord));
    const struct
    {
        const char* what;
        std::vector<uint8_t> block;
    } rows[] = {
        // The start of a real program: zero-padded it would pass as a program.
        {"a short block", std::vector<uint8_t>(valid.begin(), valid.begin() + 100)},
        {"one byte short", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
        {"a whole block the plug-in rejects", WithoutVersion(valid)},
    };
    const UINT format = m_other.editor->GetProgramClipboardFormat();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The chunk and the modified flag are both captured, so a refused paste can be shown to
        // leave each one as it was.
        const Bytes before = ChunkOf(*m_other.plugin, true);
        const bool modifiedBefore = m_other.plugin->IsModified();
        PutOnClipboard(format, row.block);
        bool pasted = true;
        // PasteProgram reports false for each of the three refused blocks.
        OnUiThread([&] { pasted = m_other.editor->PasteProgram(); });
        EXPECT_FALSE(pasted);
        EXPECT_EQ(ChunkOf(*m_other.plugin, true), before);
        EXPECT_EQ(m_other.plugin->IsModified(), modifiedBefore);
    }
    // A longer block: the program record at its start is taken.
    std::vector<uint8_t> longer(valid.begin(), valid.end());
    // The 64 extra 0xAB bytes follow a whole valid record. Only the record at the start is used,
    // so the result equals valid.
    longer.resize(valid.size() + 64, 0xAB);
    PutOnClipboard(format, longer);
    bool pasted = false;
    OnUiThread([&] { pasted = m_other.editor->PasteProgram(); });
    EXPECT_TRUE(pasted);
    EXPECT_EQ(ChunkOf(*m_other.plugin, true), valid);
}

// ---- One real pick per menu, by keys from a second thread -------------------------------------

class EditorMenuRealTest : public EditorMenuTest
{
protected:
    // Real system calls are restored so genuine menus and windows appear. The host window is
    // brought to the foreground so the driven keys reach the menu.
    void SetUp() override
    {
        EditorMenuTest::SetUp();
        OrvSystemCallsRestore();
        SetForegroundWindow(m_main.host);
        // With a program on the clipboard every main menu item is enabled.
        OnUiThread([&] { ASSERT_TRUE(m_editor->CopyProgram()); });
    }
    // Opens the menu with show() on this thread and presses DOWN downs times and RETURN in it;
    // meanwhile() runs on the driving thread (a host thread) before the RETURN.
    template <class Show>
    void Pick(int downs, Show show, const std::function<void()>& meanwhile = nullptr)
    {
        // The driver needs the UI thread's id to find the menu window that thread opens.
        const DWORD uiThread = GetCurrentThreadId();
        HWND found = nullptr;
        {
            // The driver's thread sends the keys while show() holds this thread in the menu loop.
            // The block keeps the driver alive only as long as that menu.
            nuvq_test::CModalDriver driver(nuvq_test::PickFromMenu(uiThread, downs, found, meanwhile));
            OnUiThread(show);
        }
        // If found stays null, the keys had no menu to go to.
        ASSERT_NE(found, nullptr) << "the menu window never showed";
    }
};

TEST_F(EditorMenuRealTest, MainMenuOpensTheProgramList)
{
    // The first DOWN highlights item 0, so three DOWNs land on position 2, Program List.
    Pick(3, [&] { m_editor->ShowMainMenu(7, 2); });
    EXPECT_TRUE(m_editor->m_bProgListWanted);
}

TEST_F(EditorMenuRealTest, EffectMenuChangesTheEffect)
{
    // Four DOWNs reach position 3, and the idle pass then applies the effect at index 3.
    Pick(4, [&] { m_editor->ShowEffectMenu(60, 2); });
    Pass();
    EXPECT_EQ(m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(3));
}

TEST_F(EditorMenuRealTest, ProgramMenuSelectsAProgram)
{
    // Two DOWNs reach position 1, which selects program 1.
    Pick(2, [&] { m_editor->ShowProgramMenu(10, 19); });
    EXPECT_EQ(m_plugin->getProgram(), 1);
}

TEST_F(EditorMenuRealTest, AProgramChangeFromTheHostWhileTheProgramMenuIsOpenVoidsThePick)
{
    // The host thread changes the program before RETURN is pressed, so the pick of program 1 is
    // void and program 3 stays.
    Pick(
        2, [&] { m_editor->ShowProgramMenu(10, 19); }, [&] { m_plugin->setProgram(3); });
    EXPECT_EQ(m_plugin->getProgram(), 3);
}

TEST_F(EditorMenuRealTest, ZModSourceAndCcMenusAnswerThePosition)
{
    int32_t source = -1;
    // Track answers the picked position itself: three DOWNs give source 2. In the CC menu, two
    // DOWNs give position 1, which is controller 0, since "None" is position 0.
    Pick(3, [&] { source = m_editor->GetZModSourceMenu()->Track(40, 20, m_editor->GetHandle()); });
    EXPECT_EQ(source, 2);
    int32_t cc = -1;
    Pick(2, [&] { cc = m_editor->GetCcMenu()->Track(40, 20, m_editor->GetHandle()); });
    EXPECT_EQ(cc, 1);
}
}  // namespace
