// The tempo and LCD panels in the plug-in's editor, opened in a host window: mouse drags on the
// rate and delay knobs in both Tempo Sync states reach the host as one begin / automate / end
// gesture; a click on an LCD opens its menu with the current value checked and sets the item
// picked (once through the real menu driven from a second thread, then for every item through
// the replaceable menu call); a menu still open when the effect changes picks nothing and the
// panel it came from lives until the menu has returned.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/EffectTypeTable.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvSystemCalls.h"
#include "tests/editor/EditorHostFixture.h"
#include "tests/editor/panels/PanelWindowFixture.h"
#include "tests/editor/panels/RowPanelCases.h"
#include "tests/support/MenuFake.h"
#include "tests/toolkit/modal/ModalTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"

namespace
{

using namespace nuvq::rowpaneltest;

constexpr int32_t kTalkingModulator = 8;
constexpr int32_t kFlanger = 10;
constexpr int32_t kPhaser = 11;
constexpr int32_t kCrossDelay = 14;
constexpr int32_t kLcrDelay = 15;

// The gesture letters the host heard, with the automated values of one parameter.
std::string Gesture(int32_t param, float* last = nullptr)
{
    return nuvq_test::GestureOf(nuvq_test::HostCallsHeard(), param, last);
}
void ForgetHost() { nuvq_test::TakeHostCalls(); }

class TempoPanelsWindowTest : public PanelWindowFixtureOf<>
{
protected:
    CFxRowControlLayer* Open(int32_t type)
    {
        m_plugin->setParameter(kParamFxType, StepToValue(type, kNumEffectTypes, 0));
        Pass();
        return dynamic_cast<CFxRowControlLayer*>(m_editor->GetControlLayer());
    }

    const DWORD m_uiThread = GetCurrentThreadId();
};

TEST_F(TempoPanelsWindowTest, ADragOnTheRateKnobMovesWhatTempoSyncSelects)
{
    const struct
    {
        const char* what;
        int32_t type;
        const char* kind;
        int index;
        int32_t sync;
        bool synced;
        int32_t param;
        float start;
        int dy;
        float expected;
    } drags[] = {
        {"Flanger LFO Freq: up 20 px is 200 of 1000", kFlanger, "akno", 0, CFx020Dsp::kTempoSync, false,
            CFx020Dsp::kLfoFreq, 0.5f, -20, 0.7f},
        {"Flanger LFO Times: down 20 px from 1 beat is 4 beats", kFlanger, "akno", 0, CFx020Dsp::kTempoSync, true,
            CFx020Dsp::kLfoTimes, 0.0f, 20, 0.2f},
        {"Phaser LFO Freq", kPhaser, "akno", 0, CFx023Dsp::kTempoSync, false, CFx023Dsp::kLfoFreq, 0.5f, -20, 0.7f},
        {"Phaser LFO Times", kPhaser, "akno", 0, CFx023Dsp::kTempoSync, true, CFx023Dsp::kLfoTimes, 0.0f, 20, 0.2f},
        {"Talking Modulator LFO Freq", kTalkingModulator, "akno", 1, CFx013Dsp::kTempoSync, false, CFx013Dsp::kLfoFreq,
            0.5f, -20, 0.7f},
        {"Talking Modulator LFO Times", kTalkingModulator, "akno", 1, CFx013Dsp::kTempoSync, true, CFx013Dsp::kLfoTimes,
            0.0f, 20, 0.2f},
        // 1360 positions over 0..680 ms: 680 + 200 is 440 ms.
        {"Stereo/Cross L Delay Time", kCrossDelay, "knob", 0, CFx044Dsp::kTempoSync, false, CFx044Dsp::kLeftDelayTime,
            0.5f, -20, 440.0f / 680.0f},
        // 200 of 1360 is in the third of 16 counts.
        {"Stereo/Cross L Times", kCrossDelay, "knob", 0, CFx044Dsp::kTempoSync, true, CFx044Dsp::kLeftTimes, 0.0f, -20,
            2.0f / 15.0f},
        {"LCR L Level", kLcrDelay, "knob", 0, -1, false, CFx049Dsp::kLeftLevel, 0.5f, -20, 0.7f},
    };
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.what);
        CFxRowControlLayer* panel = Open(d.type);
        ASSERT_NE(panel, nullptr);
        if (d.sync >= 0)
            m_plugin->setParameter(d.sync, d.synced ? 1.0f : 0.0f);
        m_plugin->setParameter(d.param, d.start);
        Pass();
        const ControlKind kind = nuvq::skins::Tag(*reinterpret_cast<const char(*)[5]>(d.kind));
        ASSERT_EQ(panel->GetControlParam(kind, d.index), d.param);
        COrvControl* control = std::string(d.kind) == "akno" ? static_cast<COrvControl*>(panel->GetAmtKnob(d.index))
                                                             : panel->GetKnob(d.index);
        ForgetHost();
        Drag(control->GetRect(), d.dy, 4);
        EXPECT_FLOAT_EQ(m_plugin->getParameter(d.param), d.expected);
        float automated = -1.0f;
        EXPECT_EQ(Gesture(d.param, &automated), "BAE") << "one gesture";
        m_plugin->setParameter(d.param, automated);
        EXPECT_FLOAT_EQ(m_plugin->getParameter(d.param), d.expected) << "what the host recorded plays back the same";
    }
}

TEST_F(TempoPanelsWindowTest, AClickOnABaseNoteLcdAndAPickFromItsRealMenuSetTheNote)
{
    CFxRowControlLayer* panel = Open(kFlanger);
    ASSERT_NE(panel, nullptr);
    m_plugin->setParameter(CFx020Dsp::kBaseNote, StepToValue(1, 8, 0));  // 1/8T
    Pass();
    ForgetHost();
    HWND found = nullptr;
    {
        nuvq_test::CModalDriver driver(
            [&]
            {
                found = nuvq_test::WaitForModalWindow("#32768", nullptr, m_uiThread);
                for (int i = 0; i < 5; ++i)
                    nuvq_test::PostKey(found, VK_DOWN);
                nuvq_test::PostKey(found, VK_RETURN);
            });
        Click(panel->GetLcd(0)->GetRect());
    }
    ASSERT_NE(found, nullptr) << "the menu never showed";
    EXPECT_FLOAT_EQ(m_plugin->getParameter(CFx020Dsp::kBaseNote), StepToValue(4, 8, 0)) << "the fifth item, 1/4";
    EXPECT_EQ(Gesture(CFx020Dsp::kBaseNote), "BAE");
    Pass();
    EXPECT_STREQ(panel->GetLcd(0)->GetText(), "1/4 ");
}

TEST_F(TempoPanelsWindowTest, EveryLcdMenuChecksTheValueShownAndSetsEveryItem)
{
    nuvq_test::MenuFake& fake = nuvq_test::InstallMenuFake();
    const char* const notes[] = {"1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  "};
    struct LcdCase
    {
        int32_t type;
        int lcd;
        int32_t param;
        int items;
    };
    // Every LCD of the row panels: base notes or counts.
    std::vector<LcdCase> lcds;
    for (const RowPanel& p : RowPanels())
        for (const RowControl& c : p.controls)
            if (c.curve == Curve::kNote || c.curve == Curve::kTimes)
                lcds.push_back({p.type, c.index, c.param, c.curve == Curve::kNote ? 8 : 16});
    ASSERT_EQ(lcds.size(), 10u);
    for (const auto& l : lcds)
    {
        SCOPED_TRACE("effect " + std::to_string(l.type) + " LCD " + std::to_string(l.lcd));
        CFxRowControlLayer* panel = Open(l.type);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < l.items; ++k)
        {
            m_plugin->setParameter(l.param, StepToValue(k, l.items, 0));
            Pass();
            const int pick = (k + 3) % l.items;
            fake.pick = pick;
            ForgetHost();
            Click(panel->GetLcd(l.lcd)->GetRect());
            ASSERT_EQ(fake.texts.size(), static_cast<size_t>(l.items));
            EXPECT_EQ(fake.checked, std::vector<int>{k}) << "the value shown is checked";
            char expected[8];
            if (l.items == 16)
                std::snprintf(expected, sizeof expected, "%3d ", pick + 1);
            EXPECT_EQ(fake.texts[pick], l.items == 16 ? std::string(expected) : std::string(notes[pick]));
            EXPECT_FLOAT_EQ(m_plugin->getParameter(l.param), StepToValue(pick, l.items, 0)) << "item " << pick;
            EXPECT_EQ(Gesture(l.param), "BAE");
        }
        // Nothing picked: nothing changes, nothing reaches the host.
        fake.pick = -1;
        const float before = m_plugin->getParameter(l.param);
        ForgetHost();
        Click(panel->GetLcd(l.lcd)->GetRect());
        EXPECT_EQ(m_plugin->getParameter(l.param), before);
        EXPECT_EQ(Gesture(l.param), "");
    }
}

TEST_F(TempoPanelsWindowTest, AMenuOpenWhenTheEffectChangesPicksNothingAndItsPanelOutlivesIt)
{
    CFxRowControlLayer* panel = Open(kFlanger);
    ASSERT_NE(panel, nullptr);
    m_plugin->setParameter(CFx020Dsp::kBaseNote, 0.0f);
    Pass();

    // The real menu: the host changes the effect while it is open; the idle pass (here the
    // second thread, which gets the UI lock the modal loop released) cancels it, and holds the
    // panel switch back while the menu's loop is on the stack.
    ForgetHost();
    HWND found = nullptr;
    bool switchedMeanwhile = false;
    {
        nuvq_test::CModalDriver driver(
            [&]
            {
                found = nuvq_test::WaitForModalWindow("#32768", nullptr, m_uiThread);
                nuvq_test::PostKey(found, VK_DOWN);
                nuvq_test::PostKey(found, VK_DOWN);
                m_plugin->setParameter(kParamFxType, StepToValue(kPhaser, kNumEffectTypes, 0));
                nuvq_test::WaitUntil(
                    [&]
                    {
                        if (!COrvUiLock::TryEnter())
                            return false;
                        m_editor->OnIdle();
                        switchedMeanwhile = switchedMeanwhile || m_editor->GetControlLayer() != panel;
                        COrvUiLock::Leave();
                        return nuvq_test::FindModalWindow("#32768", nullptr, m_uiThread) == nullptr;
                    });
            });
        Click(panel->GetLcd(0)->GetRect());
    }
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(switchedMeanwhile) << "the panel stayed while its menu ran";
    EXPECT_EQ(Gesture(CFx020Dsp::kBaseNote), "") << "no pick reached the new effect";
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kPhaser));
    EXPECT_EQ(m_plugin->getParameter(CFx023Dsp::kLfoTimes), 0.0f) << "the Phaser's LFO Times at its default, 1";

    // A pick that races the change (made before any idle pass could cancel the menu) is
    // dropped too: it belongs to the effect that went.
    panel = Open(kFlanger);
    ASSERT_NE(panel, nullptr);
    nuvq_test::MenuFake& fake = nuvq_test::InstallMenuFake();
    fake.pick = 4;
    fake.during = [&] { m_plugin->setParameter(kParamFxType, StepToValue(kPhaser, kNumEffectTypes, 0)); };
    ForgetHost();
    Click(panel->GetLcd(0)->GetRect());
    EXPECT_EQ(Gesture(CFx020Dsp::kBaseNote), "");
    EXPECT_EQ(m_plugin->getParameter(CFx023Dsp::kLfoTimes), 0.0f) << "the Phaser's LFO Times at its default, 1";
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kPhaser));
}

// A program change of the same effect that lands while the base-note or times menu is open (the
// host's or MIDI's, before any idle pass) makes the pick obsolete: it is dropped, as the editor's
// own menus drop theirs.
TEST_F(TempoPanelsWindowTest, APickMadeAcrossAProgramChangeIsDropped)
{
    constexpr int32_t otherProgram = 5;
    const struct
    {
        int32_t type;
        int lcd;
        int32_t param;
    } lcds[] = {{kFlanger, 0, CFx020Dsp::kBaseNote}, {kLcrDelay, 1, CFx049Dsp::kLeftTimes}};
    for (const auto& l : lcds)
    {
        SCOPED_TRACE("effect " + std::to_string(l.type));
        CFxRowControlLayer* panel = Open(l.type);
        ASSERT_NE(panel, nullptr);
        m_plugin->setParameter(l.param, 0.0f);
        const int32_t current = m_plugin->getProgram();
        ASSERT_TRUE(m_plugin->StoreProgram(otherProgram));
        ASSERT_TRUE(m_plugin->StoreProgram(current));
        Pass();
        nuvq_test::MenuFake& fake = nuvq_test::InstallMenuFake();
        fake.pick = 4;
        fake.during = [&] { m_plugin->setProgram(otherProgram); };
        ForgetHost();
        Click(panel->GetLcd(l.lcd)->GetRect());
        ASSERT_FALSE(fake.texts.empty()) << "the menu ran";
        ASSERT_EQ(m_plugin->getProgram(), otherProgram);
        EXPECT_EQ(m_plugin->getParameter(l.param), 0.0f) << "the pick did not reach the new program";
        EXPECT_EQ(Gesture(l.param), "");
        Pass();
        m_plugin->setProgram(current);
        Pass();
    }
}

}  // namespace
