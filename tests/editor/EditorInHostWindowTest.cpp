// The plug-in's editor in a host window, driven by the idle pass and by mouse messages: every way
// the host or MIDI changes the effect switches the panel within two passes; the panel shows the
// help of the control under the pointer and gives the program texts back when the pointer leaves;
// open/close cycles keep no GUI object or memory, and closing while audio runs does not hang.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/EditorHostFixture.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/skins/BitmapIds.h"
#include "editor/skins/SharedBitmapTable.h"
#include "support/ProcessMemory.h"
#include "toolkit/drawing/DrawingTestSupport.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr int32_t kFlanger = 10;

std::string TextOf(COrvCtrlCharEditText* text)
{
    const char* data = text != nullptr ? static_cast<const char*>(text->GetData()) : nullptr;
    return data != nullptr ? std::string(data, strnlen(data, 64)) : std::string();
}

class EditorInHostWindow : public EditorHostFixture
{
protected:
    void OpenWithPanel()
    {
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
        ASSERT_NE(m_editor->GetControlLayer(), nullptr);
    }
    // A mouse message as Windows sends it to the editor window, at editor client coordinates.
    void Send(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageA(m_editor->GetHandle(), message, keys, MAKELPARAM(x, y));
    }
    static OrvPoint CentreOf(const COrvControl* control)
    {
        const OrvRect& r = control->GetRect();
        return OrvPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Puts the real pointer at editor client coordinates; Wine moves the X pointer
    // asynchronously, so this waits until the position reads back.
    void PointerAt(int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(m_editor->GetHandle(), &p);
        ASSERT_TRUE(SetCursorPos(p.x, p.y));
        POINT now{};
        for (int tries = 0; tries < 100000 && (GetCursorPos(&now), now.x != p.x || now.y != p.y); ++tries)
            PumpMessages();
        ASSERT_EQ(now.x, p.x);
        ASSERT_EQ(now.y, p.y);
    }
    // Whether the pointer is outside the editor now.
    bool IsOut() const
    {
        POINT now{};
        GetCursorPos(&now);
        ScreenToClient(m_editor->GetHandle(), &now);
        return now.x >= CR4417FxVstEditor::kWidth || now.y >= CR4417FxVstEditor::kHeight;
    }
};

TEST_F(EditorInHostWindow, EveryEffectChangeFromTheHostOrMidiSwitchesThePanelWithinTwoPasses)
{
    struct Case
    {
        const char* what;
        std::function<void(CR4417FxVst&)> change;
    };
    // A bank whose program 5 holds another effect than program 0.
    constexpr int otherProgram = 5;
    const auto bank = []
    {
        auto probe = nuvq_test::MakePlugin();
        probe->setParameter(kParamFxType, StepToValue(kFlanger + 4, kNumEffectTypes, 0));
        probe->StoreProgram(otherProgram);
        probe->setProgram(0);
        return nuvq_test::ChunkOf(*probe, false);
    }();
    auto flangerPreset = []
    {
        auto probe = nuvq_test::MakePlugin();
        probe->setParameter(kParamFxType, StepToValue(kFlanger, kNumEffectTypes, 0));
        return nuvq_test::ChunkOf(*probe, true);
    }();
    ASSERT_FALSE(flangerPreset.empty());
    const Case cases[] = {
        {"effSetProgram", [&](CR4417FxVst& p) { p.setProgram(otherProgram); }},
        {"the effect-type parameter",
            [](CR4417FxVst& p) { p.setParameter(kParamFxType, StepToValue(kFlanger + 2, kNumEffectTypes, 0)); }},
        {"a preset chunk",
            [&](CR4417FxVst& p)
            { p.setChunk(flangerPreset.data(), static_cast<VstInt32>(flangerPreset.size()), true); }},
        {"a MIDI program change", [&](CR4417FxVst& p) { nuvq_test::SendProgramChange(p, otherProgram); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_plugin = nuvq_test::MakePlugin();
        m_editor = static_cast<CR4417FxVstEditor*>(m_plugin->getEditor());
        m_plugin->setChunk(const_cast<uint8_t*>(bank.data()), static_cast<VstInt32>(bank.size()), false);
        OpenWithPanel();
        const int32_t before = m_editor->GetPanelCode();
        c.change(*m_plugin);
        const int32_t after = m_plugin->GetEffectCode();
        ASSERT_NE(after, before) << "the change picks another effect";
        Pass();
        Pass();
        EXPECT_EQ(m_editor->GetPanelCode(), after);
        ASSERT_NE(m_editor->GetControlLayer(), nullptr);
        char longName[40] = {};
        CR4417FxVst::GetEffectLongName(after, longName);
        char shown[64] = {};
        std::snprintf(shown, sizeof shown, "Alg:%-16.16s", longName);
        EXPECT_EQ(TextOf(m_editor->GetControlLayer()->GetText(nuvq::skins::kEffectNameText)), shown)
            << "the effect name follows";
        m_editor->close();
    }
}

TEST_F(EditorInHostWindow, MovesShowTheHelpOfTheControlUnderThePointerAndTheBackgroundEndsIt)
{
    OpenWithPanel();
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    const std::string programName = TextOf(panel->GetText(nuvq::skins::kProgramNameText));
    struct Case
    {
        const char* what;
        COrvControl* control;
        int32_t param;
    };
    const Case cases[] = {
        {"Dry/Wet", panel->GetDryWetKnob(), 1},
        {"input gain", panel->GetGainFader(0), 2},
        {"output gain", panel->GetGainFader(1), 3},
        {"bypass", panel->GetBypassLed(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const OrvPoint at = CentreOf(c.control);
        Send(WM_MOUSEMOVE, at.x, at.y);
        EXPECT_EQ(panel->GetHoveredParam(), c.param);
        char name[64] = {};
        m_plugin->getParameterName(c.param, name);
        EXPECT_EQ(TextOf(panel->GetText(nuvq::skins::kProgramNumberText)), std::string(name).substr(0, 4));

        Send(WM_MOUSEMOVE, 250, 5);  // bare background
        EXPECT_EQ(panel->GetHoveredParam(), -1);
        EXPECT_EQ(TextOf(panel->GetText(nuvq::skins::kProgramNameText)), programName) << "the program texts come back";
    }
    // Controls without a parameter end the help too.
    const OrvPoint knob = CentreOf(panel->GetDryWetKnob());
    Send(WM_MOUSEMOVE, knob.x, knob.y);
    const OrvPoint logo = CentreOf(panel->GetLogo());
    Send(WM_MOUSEMOVE, logo.x, logo.y);
    EXPECT_EQ(panel->GetHoveredParam(), -1);
}

TEST_F(EditorInHostWindow, APointerThatLeftTheWindowEndsTheHelpAtTheNextPassUnlessADragHoldsIt)
{
    OpenWithPanel();
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    const OrvPoint knob = CentreOf(panel->GetDryWetKnob());

    PointerAt(knob.x, knob.y);
    Send(WM_MOUSEMOVE, knob.x, knob.y);
    Pass();
    EXPECT_EQ(panel->GetHoveredParam(), 1) << "the pointer is still over the knob";

    // A drag holds the help wherever the pointer goes.
    Send(WM_LBUTTONDOWN, knob.x, knob.y, MK_LBUTTON);
    PointerAt(CR4417FxVstEditor::kWidth + 40, CR4417FxVstEditor::kHeight + 40);
    Pass();
    EXPECT_EQ(panel->GetHoveredParam(), 1);
    Send(WM_LBUTTONUP, knob.x, knob.y);
    // The knob puts the pointer back where its drag began: it leaves again. Under load the
    // display server may deliver the knob's move after ours; the pass counts only with the
    // pointer still out.
    for (int tries = 0; tries < 5; ++tries)
    {
        PointerAt(CR4417FxVstEditor::kWidth + 40, CR4417FxVstEditor::kHeight + 40);
        Pass();
        if (IsOut())
            break;
    }
    EXPECT_EQ(panel->GetHoveredParam(), -1) << "the pointer left without a move over the background";
    EXPECT_EQ(TextOf(panel->GetText(nuvq::skins::kProgramNumberText)).substr(0, 3), "000");
}

TEST_F(EditorInHostWindow, APressOnTheBackgroundHoldsTheMouseUntilItsRelease)
{
    OpenWithPanel();
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    Send(WM_LBUTTONDOWN, 250, 5, MK_LBUTTON);
    ASSERT_NE(g_pOrvMouse, nullptr);
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), static_cast<COrvMouseListener*>(panel));
    // Dragged over the knob: the knob does not react.
    const OrvPoint knob = CentreOf(panel->GetDryWetKnob());
    const int32_t value = panel->GetDryWetKnob()->GetValue();
    Send(WM_MOUSEMOVE, knob.x, knob.y - 20, MK_LBUTTON);
    EXPECT_EQ(panel->GetDryWetKnob()->GetValue(), value);
    Send(WM_LBUTTONUP, knob.x, knob.y);
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
}

TEST_F(EditorInHostWindow, RevertOnCtrlClickRevertsEveryParameterControlAndConsumesTheOthers)
{
    OpenWithPanel();
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    struct Case
    {
        COrvControl* control;
        int32_t param;
    };
    const Case cases[] = {{panel->GetBypassLed(), 0}, {panel->GetDryWetKnob(), 1}, {panel->GetGainFader(1), 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        const float stored = m_plugin->GetParameter(m_plugin->getProgram(), c.param);
        m_plugin->setParameter(c.param, stored > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE(panel->RevertOnCtrlClick(c.control, g_pOrvMouse, 0, 0, kModifierCtrl));
        EXPECT_FLOAT_EQ(m_plugin->getParameter(c.param), stored);
        EXPECT_EQ(panel->GetHoveredParam(), c.param);
    }
    EXPECT_TRUE(panel->RevertOnCtrlClick(panel->GetLogo(), g_pOrvMouse, 0, 0, kModifierCtrl));
    EXPECT_EQ(panel->GetHoveredParam(), -1) << "a control without a parameter ends the help";
    EXPECT_FALSE(panel->RevertOnCtrlClick(panel->GetBypassLed(), g_pOrvMouse, 0, 0, 0)) << "without Ctrl";
}

TEST_F(EditorInHostWindow, CtrlClickOnBypassRevertsAndOnTheLogoOpensNothingOnEveryKindOfPanel)
{
    // A row panel and the three graph panels (OverDrive, 4 Band EQ, Multitap), through the press
    // they install. (No Effect keeps the base's press, which does not revert Bypass.)
    OpenWithPanel();
    for (int32_t type : {1, 5, 6, 13})
    {
        SCOPED_TRACE(type);
        ChangeEffect(type);
        Pass();
        CR4417FxControlLayer* panel = m_editor->GetControlLayer();
        ASSERT_NE(panel, nullptr);
        const float stored = m_plugin->GetParameter(m_plugin->getProgram(), 0);
        m_plugin->setParameter(kParamBypass, stored > 0.5f ? 0.0f : 1.0f);
        COrvUiLock hold;
        EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetBypassLed(), g_pOrvMouse, 0, 0, kModifierCtrl));
        EXPECT_FLOAT_EQ(m_plugin->getParameter(kParamBypass), stored) << "Bypass goes back to the stored program";
        EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetLogo(), g_pOrvMouse, 0, 0, kModifierCtrl))
            << "consumed: the logo's own press (the main menu) does not follow";
    }
}

TEST_F(EditorInHostWindow, APanelThatFailsToBuildLeavesTheCommonControlsTheTextsAndTheMenus)
{
    OpenWithPanel();
    // One strip of the Compressor's panel missing from the look in force.
    COrvBmp** table = const_cast<COrvBmp**>(nuvq::skins::SharedBitmaps());
    COrvBmp empty;
    const int32_t strip = nuvq::skins::kFx200EnvSrcMainLeft;
    COrvBmp* const kept = table[strip];
    table[strip] = &empty;
    ChangeEffect(2);
    Pass();
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    table[strip] = kept;
    ASSERT_NE(panel, nullptr) << "the editor is not left blank";
    EXPECT_NE(panel->GetDryWetKnob(), nullptr);
    EXPECT_NE(panel->GetBypassLed(), nullptr);
    EXPECT_NE(panel->GetText(nuvq::skins::kProgramNameText), nullptr);
    EXPECT_NE(panel->GetLogo(), nullptr) << "the way to the menus";
    EXPECT_EQ(m_editor->GetPanelCode(), m_plugin->GetEffectCode());
    Pass();
    EXPECT_EQ(m_editor->GetControlLayer(), panel) << "not built again every pass";
}

// The panel checked is the one shown after the change, read anew: a program of another effect
// replaces the panel (the old one is deleted), one of the same effect keeps it.
TEST_F(EditorInHostWindow, AHostProgramChangeCancelsANameBeingTyped)
{
    constexpr int32_t kSameEffect = 3, kOtherEffect = 5;
    m_plugin->StoreProgram(kSameEffect);
    m_plugin->setParameter(kParamFxType, StepToValue(kFlanger, kNumEffectTypes, 0));
    m_plugin->StoreProgram(kOtherEffect);
    m_plugin->setProgram(0);
    OpenWithPanel();
    for (const int32_t program : {kSameEffect, kOtherEffect})
    {
        SCOPED_TRACE(program);
        m_plugin->setProgram(0);
        Pass();
        Pass();
        CR4417FxControlLayer* panel = m_editor->GetControlLayer();
        ASSERT_NE(panel, nullptr);
        char before[kVstMaxProgNameLen + 1] = {};
        m_plugin->getProgramNameIndexed(0, 0, before);
        const OrvPoint name = CentreOf(panel->GetText(nuvq::skins::kProgramNameText));
        Send(WM_LBUTTONDOWN, name.x, name.y, MK_LBUTTON);
        Send(WM_LBUTTONUP, name.x, name.y);
        Send(WM_LBUTTONDBLCLK, name.x, name.y, MK_LBUTTON);
        Send(WM_LBUTTONUP, name.x, name.y);
        ASSERT_TRUE(panel->IsEditingName());

        const int32_t effectBefore = m_plugin->GetEffectCode();
        m_plugin->setProgram(program);
        Pass();
        CR4417FxControlLayer* current = m_editor->GetControlLayer();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(m_editor->GetPanelCode(), m_plugin->GetEffectCode());
        EXPECT_EQ(m_plugin->GetEffectCode() == effectBefore, program == kSameEffect) << "the bank is as meant";
        EXPECT_FALSE(current->IsEditingName()) << "the edit is cancelled, not left over the new program";
        char shown[kVstMaxProgNameLen + 1] = {};
        m_plugin->getProgramName(shown);
        EXPECT_EQ(TextOf(current->GetText(nuvq::skins::kProgramNameText)).substr(0, strnlen(shown, 16)),
            std::string(shown, strnlen(shown, 16)));
        char after[kVstMaxProgNameLen + 1] = {};
        m_plugin->getProgramNameIndexed(0, 0, after);
        EXPECT_STREQ(after, before) << "the old program keeps its name";
    }
}

TEST_F(EditorInHostWindow, OpenCloseCyclesKeepNoGuiObjectOrMemory)
{
    auto cycle = [this]
    {
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
        m_editor->idle();  // the idle thread starts as under a host
        Pass();
        ASSERT_NE(m_editor->GetControlLayer(), nullptr);
        m_editor->close();
        PumpMessages();
    };
    // The first cycles fill the caches of GDI+, Wine and the heap.
    for (int i = 0; i < 10; ++i)
        cycle();
    const GuiCounts guiBefore = CountGuiObjects();
    const MemoryUse memoryBefore = CurrentMemoryUse();
    for (int i = 0; i < 200; ++i)
        cycle();
    ExpectNoGuiGrowth(guiBefore, CountGuiObjects());
    const MemoryUse memoryAfter = CurrentMemoryUse();
    // One cycle builds a panel with its buffers, a window and an idle thread: a leak of any of
    // them per cycle grows the process by megabytes over 200 cycles.
    EXPECT_LT(memoryAfter.committedMiB - memoryBefore.committedMiB, 1.0);
    EXPECT_LT(memoryAfter.counterMiB - memoryBefore.counterMiB, 1.0);
}

TEST_F(EditorInHostWindow, ClosingWhileAudioRunsNeverHangs)
{
    const DeadlockWatchdog watchdog("ClosingWhileAudioRunsNeverHangs", 60000);
    nuvq_test::AudioLoop audio(*m_plugin, 0.3f,
        [this](int n)
        {
            if (n % 8 == 0)
                ChangeEffect(n / 8 % kNumEffectTypes);
        });
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(m_editor->open(m_host)) << i;
        m_editor->idle();
        const int target = audio.Blocks() + 4;
        while (audio.Blocks() < target)
            PumpMessages();
        m_editor->close();
    }
    audio.Stop();
    EXPECT_GT(audio.Blocks(), 100);
}
}  // namespace
