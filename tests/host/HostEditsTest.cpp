// What the musician's edits in NUV-Q.dll's editor leave in the programs the host keeps, driven by
// real window messages in a host window: a store waiting in the program list against loads from
// the host, a held space on a push switch, and control characters typed into a program name.

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostEditorFixture.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "core/ProgramData.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"
#include "support/EffectTypeValue.h"
#include "support/LayoutRows.h"
#include "toolkit/modal/ModalTestSupport.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::kProgListRows;
using nuvq_test::Row;
using nuvq_test::RowIn;

// The key data of a keyboard's message: repeat count 1, the key's scan code, bit 30 when the key
// was already down (a repeat), bits 30 and 31 on its release.
constexpr LPARAM kFirstPress = 1;
constexpr LPARAM kRepeat = 1 | (LPARAM{1} << 30);
constexpr LPARAM kRelease = static_cast<LPARAM>(0xC0000001u);
LPARAM WithScanCode(LPARAM data, UINT scan) { return data | static_cast<LPARAM>(scan << 16); }

class HostEdits : public HostEditorFixture
{
protected:
    // The host's loop turned until the editor's idle thread has run a few passes and what they
    // held for the host arrived.
    void Settle(DWORD milliseconds = 150)
    {
        const DWORD until = GetTickCount() + milliseconds;
        m_window->TurnUntil([&] { return GetTickCount() >= until; }, 2000);
    }
    // Opens the main menu by a click on the logo and picks the item `downs` presses down, from a
    // second thread (the menu's modal loop runs in this one).
    bool PickFromMainMenu(int downs)
    {
        const ControlRow& logo = Row("cswi", 0);
        HWND found = nullptr;
        {
            nuvq_test::CModalDriver driver(nuvq_test::PickFromMenu(GetCurrentThreadId(), downs, found));
            m_window->Click(logo);
        }
        Settle();
        return found != nullptr;
    }
    std::string ProgramName(int program)
    {
        char name[kVstMaxProgNameLen + 8] = {};
        m_host.Dispatch(effGetProgramNameIndexed, program, 0, name);
        return name;
    }
    // The window that holds the keyboard focus inside the editor, after a click gave it one.
    HWND KeyWindow()
    {
        HWND keys = nullptr;
        m_window->TurnUntil(
            [&]
            {
                keys = GetFocus();
                return keys != nullptr && IsChild(m_window->EditorWindow(), keys);
            },
            2000);
        return keys != nullptr && IsChild(m_window->EditorWindow(), keys) ? keys : nullptr;
    }
    static void SetName(char (&field)[kProgramNameSize], const char* name)
    {
        std::memset(field, 0, sizeof field);
        std::strncpy(field, name, sizeof field - 1);
    }
};

// The program list waits in write mode with program 5 chosen as the target when the host loads:
// a bank, a program chunk, or a program change (from the host or by MIDI, which write mode
// holds back). A load ends the write mode: Ok, pressed at once or after the editor has shown the
// load, writes nothing over the slot. A program change changes nothing, and Ok stores the edit
// buffer into the slot the musician chose.
TEST_F(HostEdits, AStoreWaitingInTheProgramListWritesOnlyOverTheSlotTheMusicianChose)
{
    enum class Load
    {
        kBank,
        kProgramChunk,
        kHostProgramChange,
        kMidiProgramChange,
    };
    const struct
    {
        const char* name;
        Load load;
        bool okAtOnce;  // Ok before the editor's idle pass has seen the load
        bool stored;
    } cases[] = {
        {"bank, Ok at once", Load::kBank, true, false},
        {"bank, Ok later", Load::kBank, false, false},
        {"program chunk, Ok at once", Load::kProgramChunk, true, false},
        {"program chunk, Ok later", Load::kProgramChunk, false, false},
        {"host program change", Load::kHostProgramChange, false, true},
        {"MIDI program change", Load::kMidiProgramChange, true, true},
    };
    // Every main-menu item is enabled with a program on the clipboard: Copy is the first,
    // Program List the third.
    ASSERT_TRUE(PickFromMainMenu(1));
    const ControlRow& write = RowIn(kProgListRows, "butt", 0);
    const ControlRow& ok = RowIn(kProgListRows, "butt", 2);
    const ControlRow& close = RowIn(kProgListRows, "butt", 8);
    const int row5 = 4 + 9 * 5 + 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A known bank with program 0 current and the edit buffer renamed, the list in browse mode.
        std::vector<uint8_t> bytes = m_host.GetChunk(false);
        ASSERT_EQ(bytes.size(), sizeof(BankChunk));
        auto bank = std::make_unique<BankChunk>();
        std::memcpy(bank.get(), bytes.data(), sizeof(BankChunk));
        bank->currentProgram = 0;
        bank->editBuffer = bank->savedProgram = bank->program[0];
        SetName(bank->program[5].name, "ChosenSlot5");
        SetName(bank->program[7].name, "Program7");
        std::memcpy(bytes.data(), bank.get(), sizeof(BankChunk));
        ASSERT_EQ(m_host.SetChunk(bytes, false), 1);
        char editName[] = "EditorEdit";
        m_host.Dispatch(effSetProgramName, 0, 0, editName);
        // A menu tracked while the editor takes in a load picks nothing: the load first.
        Settle();
        ASSERT_TRUE(PickFromMainMenu(3)) << "the program list";

        m_window->Click(write);
        m_window->Click(20, row5);
        Settle();
        // In write mode: the host's program change is held back.
        m_host.Dispatch(effSetProgram, 0, 1);
        ASSERT_EQ(m_host.Dispatch(effGetProgram), 0) << "the list waits in write mode";

        // The host's load, and what program 5 holds after it.
        std::string slot5 = "ChosenSlot5";
        switch (c.load)
        {
        case Load::kBank:
            SetName(bank->program[5].name, "FromHostBank5");
            SetName(bank->editBuffer.name, "HostEditBuf");
            std::memcpy(bytes.data(), bank.get(), sizeof(BankChunk));
            ASSERT_EQ(m_host.SetChunk(bytes, false), 1);
            slot5 = "FromHostBank5";
            break;
        case Load::kProgramChunk:
        {
            ProgramRecord program = bank->program[7];
            SetName(program.name, "HostEditBuf");
            std::vector<uint8_t> chunk(sizeof program);
            std::memcpy(chunk.data(), &program, sizeof program);
            ASSERT_EQ(m_host.SetChunk(chunk, true), 1);
            break;
        }
        case Load::kHostProgramChange:
            m_host.Dispatch(effSetProgram, 0, 7);
            break;
        case Load::kMidiProgramChange:
            m_host.SendProgramChange(7);
            break;
        }
        if (!c.okAtOnce)
            Settle();
        m_window->Click(ok);
        Settle();

        EXPECT_EQ(ProgramName(5), c.stored ? "EditorEdit" : slot5);
        EXPECT_EQ(ProgramName(7), "Program7");
        EXPECT_EQ(m_host.Dispatch(effGetProgram), c.stored ? 5 : 0);
        // Out of write mode either way: the host selects programs again.
        m_host.Dispatch(effSetProgram, 0, 9);
        EXPECT_EQ(m_host.Dispatch(effGetProgram), 9) << "the write mode ended";
        // Back in browse mode the list closes with its Close button.
        m_window->Click(close);
        Settle();
    }
}

// A held space on a focused push switch (the Compressor's Source, Detect and SC Filter, with
// focus on click) presses it once: the key-down steps it, the character made of the key and the
// keyboard's repeats step nothing, and the host hears one value between one begin and one end.
TEST_F(HostEdits, AHeldSpaceOnAFocusedPushSwitchStepsItOnce)
{
    std::vector<uint8_t> bank = m_host.GetChunk(false);
    ASSERT_EQ(bank.size(), sizeof(BankChunk));
    bank[offsetof(BankChunk, global) + offsetof(GlobalParamBlock, focusOnClick)] = 1;
    ASSERT_EQ(m_host.SetChunk(bank, false), 1);
    m_host.SetParameter(kParamFxType, nuvq_test::TypeValue(2));
    Settle();
    const UINT space = MapVirtualKeyA(VK_SPACE, MAPVK_VK_TO_VSC);
    for (int index = 0; index < 3; ++index)
    {
        const ControlRow& row = RowIn(nuvq::skins::kFx200Rows, "swit", index);
        SCOPED_TRACE(index);
        m_window->Click(row);  // the click steps it too, and gives it the focus
        Settle();
        const HWND keys = KeyWindow();
        ASSERT_NE(keys, nullptr) << "the switch holds the keyboard focus";
        // One press steps the switch to its next state (row.frames states, values spread over 0..1).
        const int last = row.frames - 1;
        const long state = std::lround(m_host.GetParameter(row.param) * static_cast<float>(last));
        const float stepped = static_cast<float>((state + 1) % row.frames) / static_cast<float>(last);
        m_host.ClearRecords();
        // As a keyboard sends a held key through a host's loop: each key-down and its character.
        // Six presses would bring neither a two- nor a four-state switch to the state one brings.
        SendMessageA(keys, WM_KEYDOWN, VK_SPACE, WithScanCode(kFirstPress, space));
        SendMessageA(keys, WM_CHAR, ' ', WithScanCode(kFirstPress, space));
        for (int i = 0; i < 5; ++i)
        {
            SendMessageA(keys, WM_KEYDOWN, VK_SPACE, WithScanCode(kRepeat, space));
            SendMessageA(keys, WM_CHAR, ' ', WithScanCode(kRepeat, space));
        }
        SendMessageA(keys, WM_KEYUP, VK_SPACE, WithScanCode(kRelease, space));
        Settle();
        std::vector<float> values;
        std::string heard;
        for (const VstTestHost::CallbackRecord& call : m_host.Sequence())
        {
            if (call.index != row.param)
                continue;
            if (call.opcode == audioMasterAutomate)
            {
                values.push_back(call.opt);
                heard += 'A';
            }
            heard += call.opcode == audioMasterBeginEdit ? "B" : call.opcode == audioMasterEndEdit ? "E" : "";
        }
        EXPECT_EQ(heard, "BAE") << "one gesture";
        EXPECT_FLOAT_EQ(m_host.GetParameter(row.param), stepped) << "one step";
        ASSERT_FALSE(values.empty());
        EXPECT_FLOAT_EQ(values.back(), stepped) << "what the host recorded";
    }
}

// Ctrl+Backspace in the program name makes the character DEL (127) besides the Backspace key;
// names take printable characters only, so the host's name holds none.
TEST_F(HostEdits, AProgramNameTakesPrintableCharactersOnly)
{
    const ControlRow& name = Row("cedt", 1);
    m_window->Click(name);
    m_window->DoubleClick(name);
    const HWND keys = KeyWindow();
    ASSERT_NE(keys, nullptr) << "the name is being edited";
    const struct
    {
        UINT message;
        WPARAM code;
    } typed[] = {{WM_CHAR, 'A'}, {WM_CHAR, 'B'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x7F}, {WM_CHAR, 0x1A},
        {WM_CHAR, 'C'}, {WM_KEYDOWN, VK_RETURN}};
    for (const auto& key : typed)
        SendMessageA(keys, key.message, key.code, kFirstPress);
    Settle();
    char text[kVstMaxProgNameLen + 8] = {};
    m_host.Dispatch(effGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "AC");
}

}  // namespace
