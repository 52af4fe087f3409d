// The effect change against the plug-in object itself: which effect object plays each frame of a
// change, when bypass is forced and released, which StateBlock the incoming effect gets, when a
// change requested inside a block happens, and that switching while audio runs allocates nothing
// and never lets a jump through at the hand-over.
//
// The object under test is built with a fake audioMaster whose time request, made once at the
// start of every block, can run code inside the block, as an editor thread or host callback would.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "support/CountingNew.h"
#include "support/EffectTypeValue.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/StateBlock.h"
#include "dsp/EffectParams.h"

namespace
{

VstTimeInfo g_timeInfo{};
// Runs inside the audio block: the plug-in asks for the host time right after marking the block.
std::function<void()> g_inBlock;

VstIntPtr VSTCALLBACK FakeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
    {
        if (g_inBlock)
            g_inBlock();
        return reinterpret_cast<VstIntPtr>(&g_timeInfo);
    }
    return 0;
}

constexpr int32_t kNoEffect = 0;
constexpr int32_t kFlanger = 10;
constexpr int32_t kPhaser = 11;

using nuvq_test::TypeValue;
int32_t CodeOf(int32_t type) { return CR4417FxVst::GetEffectCodeAt(type); }

float BypassTarget(CR4417FxDsp* dsp) { return dsp->GetParameter(kParamBypass); }

// Which effect objects ran a block: a processing object's input peak starts from what is stored
// and only ever rises to a magnitude, so a negative sentinel survives only where nothing ran.
void MarkUnrun(CR4417FxDsp* dsp) { dsp->GetStateBlock()->common.inputPeak[0] = -1.0f; }
bool Ran(CR4417FxDsp* dsp) { return dsp->GetStateBlock()->common.inputPeak[0] >= 0.0f; }

class Audio
{
public:
    explicit Audio(size_t frames) : m_inL(frames), m_inR(frames), m_outL(frames), m_outR(frames) {}

    // Frame `at` of one endless input, left or right.
    static float InputAt(int ch, size_t at)
    {
        const float t = static_cast<float>(at % 100000u);
        return ch == 0 ? 0.5f * std::sin(0.0627f * t) : 0.5f * std::cos(0.0291f * t);
    }

    // One block starting at frame `at` of the input, into the output buffers.
    void Run(CR4417FxVst& plugin, VstInt32 frames, size_t at = 0, bool replacing = true)
    {
        for (VstInt32 i = 0; i < frames; ++i)
        {
            m_inL[static_cast<size_t>(i)] = InputAt(0, at + static_cast<size_t>(i));
            m_inR[static_cast<size_t>(i)] = InputAt(1, at + static_cast<size_t>(i));
        }
        float* in[2] = {m_inL.data(), m_inR.data()};
        float* out[2] = {m_outL.data(), m_outR.data()};
        m_at = at;
        if (replacing)
        {
            plugin.processReplacing(in, out, frames);
        }
        else
        {
            std::memset(m_outL.data(), 0, sizeof(float) * static_cast<size_t>(frames));
            std::memset(m_outR.data(), 0, sizeof(float) * static_cast<size_t>(frames));
            plugin.process(in, out, frames);
        }
    }

    float In(int ch, size_t i) const { return (ch == 0 ? m_inL : m_inR)[i]; }
    // Frame i of the last block's input as an effect whose dry path lags `delay` frames plays it.
    float InLate(int ch, size_t i, size_t delay) const
    {
        return delay > m_at + i ? 0.0f : InputAt(ch, m_at + i - delay);
    }
    float Out(int ch, size_t i) const { return (ch == 0 ? m_outL : m_outR)[i]; }

private:
    std::vector<float> m_inL, m_inR, m_outL, m_outR;
    size_t m_at = 0;
};

class EffectSwitching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_timeInfo = VstTimeInfo{};
        g_timeInfo.tempo = 120.0;
        g_timeInfo.flags = kVstTempoValid;
        g_inBlock = nullptr;
    }
    void TearDown() override { g_inBlock = nullptr; }

    // A resumed instance; the resume's own change of No Effect to itself has run its course in
    // the pre-roll, so nothing is fading.
    static std::unique_ptr<CR4417FxVst> Make(float rate)
    {
        auto plugin = std::make_unique<CR4417FxVst>(FakeHost);
        plugin->setSampleRate(rate);
        plugin->setBlockSize(256);
        plugin->resume();
        return plugin;
    }

    static void RunFrames(CR4417FxVst& plugin, Audio& audio, int frames, VstInt32 block)
    {
        for (int done = 0; done < frames; done += block)
            audio.Run(plugin, block, static_cast<size_t>(done));
    }

    Audio m_audio{1 << 15};
};

// One row: the frame at which the incoming effect starts to play and the frame from which it has
// the program's bypass, for a change at frame 0 at a rate, in host blocks of a size. N is
// (int)(rate x 0.02) rounded down to a multiple of 16; both ends fall on the first block end at
// or after N and 2N counted from the hand-over.
struct TimelineRow
{
    float rate;
    VstInt32 block;
    int handOver;
    int release;
};

TEST_F(EffectSwitching, NoEffectToFlangerPlaysOldThenNewBypassedThenTheProgramsBypass)
{
    const TimelineRow rows[] = {
        {44100.0f, 16, 880, 1760},
        {48000.0f, 16, 960, 1920},
        {96000.0f, 16, 1920, 3840},
        {8000.0f, 16, 160, 320},
        {22050.0f, 16, 432, 864},
        {44100.0f, 100, 900, 1800},
        // A host block longer than N ends each fade in that one block.
        {44100.0f, 4096, 4096, 8192},
    };
    for (const TimelineRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, blocks of " << row.block);
        auto plugin = Make(row.rate);
        CR4417FxDsp* oldFx = plugin->GetDsp(kNoEffect);
        CR4417FxDsp* newFx = plugin->GetDsp(kFlanger);
        ASSERT_EQ(plugin->GetCurrentDsp(), oldFx);
        ASSERT_EQ(plugin->GetPreviousDsp(), nullptr);

        plugin->setParameter(kParamFxType, TypeValue(kFlanger));
        // The incoming effect is ready at once, on the block the outgoing one does not use.
        EXPECT_EQ(plugin->GetCurrentDsp(), newFx);
        EXPECT_EQ(plugin->GetPreviousDsp(), oldFx);
        EXPECT_NE(newFx->GetStateBlock(), oldFx->GetStateBlock());
        EXPECT_EQ(plugin->GetEditBuffer().effectCode, CodeOf(kFlanger));
        EXPECT_FLOAT_EQ(plugin->getParameter(kParamFxType), TypeValue(kFlanger));
        EXPECT_EQ(BypassTarget(oldFx), 1.0f);
        EXPECT_EQ(BypassTarget(newFx), 1.0f);

        int handOver = -1, release = -1;
        for (int end = row.block; end <= row.release + 2 * row.block; end += row.block)
        {
            MarkUnrun(oldFx);
            MarkUnrun(newFx);
            m_audio.Run(*plugin, row.block, static_cast<size_t>(end - row.block));
            ASSERT_NE(Ran(oldFx), Ran(newFx)) << "block ending at " << end;
            if (Ran(oldFx))
            {
                ASSERT_EQ(handOver, -1) << "the outgoing effect played again at " << end;
                EXPECT_EQ(BypassTarget(oldFx), 1.0f) << end;
            }
            else if (handOver == -1)
            {
                handOver = end - row.block;
            }
            if (release == -1 && BypassTarget(newFx) == 0.0f)
                release = end;
            if (release == -1)
            {
                EXPECT_EQ(BypassTarget(newFx), 1.0f) << end;
            }
        }
        EXPECT_EQ(handOver, row.handOver);
        EXPECT_EQ(release, row.release);
        EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
    }
}

// The user's bypass during the fade is stored, but the incoming effect stays bypassed until the
// fade-in ends, and then takes the last stored value either way.
TEST_F(EffectSwitching, BypassSetDuringTheFadeWaitsForItsEnd)
{
    for (float last : {0.0f, 1.0f})
    {
        auto plugin = Make(44100.0f);
        CR4417FxDsp* fx = plugin->GetDsp(kFlanger);
        plugin->setParameter(kParamFxType, TypeValue(kFlanger));
        RunFrames(*plugin, m_audio, 1200, 16);  // into the fade-in
        plugin->setParameter(kParamBypass, 1.0f - last);
        plugin->setParameter(kParamBypass, last);
        EXPECT_EQ(plugin->getParameter(kParamBypass), last);
        EXPECT_EQ(BypassTarget(fx), 1.0f);
        RunFrames(*plugin, m_audio, 560, 16);  // to 1760, the end of the fade-in
        EXPECT_EQ(BypassTarget(fx), last);
        plugin->setParameter(kParamBypass, 1.0f - last);  // no longer forced: reaches the effect
        EXPECT_EQ(BypassTarget(fx), 1.0f - last);
    }
}

// The same effect again (a program selection, resume or chunk load re-applying the edit buffer)
// fades out and in as well, but the effect keeps its StateBlock and is cleared, not
// re-initialised, at the end of the fade-out; only then does it get the parameters. Automation
// replaying the current type through parameter 15 does nothing at all.
TEST_F(EffectSwitching, ReChoosingTheCurrentEffectClearsItAtTheEndOfTheFadeOut)
{
    auto plugin = Make(44100.0f);
    CR4417FxDsp* fx = plugin->GetDsp(kFlanger);
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    RunFrames(*plugin, m_audio, 2000, 16);
    ASSERT_EQ(plugin->GetPreviousDsp(), nullptr);
    StateBlock* const block = fx->GetStateBlock();
    plugin->setParameter(kParamDryWet, 0.3f);
    ASSERT_EQ(fx->GetParameter(kParamDryWet), 0.3f);

    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
    EXPECT_LE(plugin->GetFadeCount(), -880);

    plugin->ApplyEditBuffer();
    EXPECT_EQ(plugin->GetPreviousDsp(), fx);
    EXPECT_EQ(plugin->GetCurrentDsp(), fx);
    EXPECT_EQ(plugin->GetFadeCount(), 880);
    EXPECT_EQ(fx->GetStateBlock(), block);
    EXPECT_EQ(BypassTarget(fx), 1.0f);

    plugin->setParameter(kParamDryWet, 0.6f);  // stored now, passed on when the fade-out ends
    EXPECT_EQ(plugin->getParameter(kParamDryWet), 0.6f);
    RunFrames(*plugin, m_audio, 864, 16);
    EXPECT_EQ(plugin->GetPreviousDsp(), fx);
    EXPECT_EQ(fx->GetParameter(kParamDryWet), 0.3f);

    m_audio.Run(*plugin, 16, 864);  // the block that ends the fade-out, with a non-zero input
    const StateBlockCommon& cm = block->common;
    EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
    EXPECT_EQ(fx->GetStateBlock(), block);
    EXPECT_EQ(fx->GetParameter(kParamDryWet), 0.6f);
    // Cleared: meters zero although the block just played, smoothers restarted from bypass.
    EXPECT_EQ(cm.inputPeak[0], 0.0f);
    EXPECT_EQ(cm.outputPeak[0], 0.0f);
    EXPECT_EQ(cm.current[kSmoothBypass], 1.0f);
    EXPECT_EQ(cm.current[kSmoothInputGain], 0.0f);
    EXPECT_EQ(BypassTarget(fx), 1.0f);

    // The block index did not move, so the next effect gets the other block.
    plugin->setParameter(kParamFxType, TypeValue(kPhaser));
    EXPECT_NE(plugin->GetDsp(kPhaser)->GetStateBlock(), block);
}

// X -> Y, and Y -> Z during X's fade-out: X keeps fading out on its own schedule, Z takes the
// block Y had been given, and Z is what plays after the hand-over.
TEST_F(EffectSwitching, ASecondChangeDuringTheFadeOutReusesTheIncomingBlock)
{
    auto plugin = Make(44100.0f);
    CR4417FxDsp* x = plugin->GetDsp(kNoEffect);
    CR4417FxDsp* y = plugin->GetDsp(kFlanger);
    CR4417FxDsp* z = plugin->GetDsp(kPhaser);
    StateBlock* const blockOfX = x->GetStateBlock();

    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    StateBlock* const blockOfY = y->GetStateBlock();
    ASSERT_NE(blockOfY, blockOfX);
    RunFrames(*plugin, m_audio, 480, 16);

    plugin->setParameter(kParamFxType, TypeValue(kPhaser));
    EXPECT_EQ(plugin->GetPreviousDsp(), x);
    EXPECT_EQ(plugin->GetCurrentDsp(), z);
    EXPECT_EQ(z->GetStateBlock(), blockOfY);
    EXPECT_EQ(x->GetStateBlock(), blockOfX);
    EXPECT_EQ(plugin->GetFadeCount(), 400) << "the fade-out goes on, it does not restart";
    EXPECT_EQ(BypassTarget(z), 1.0f);

    RunFrames(*plugin, m_audio, 384, 16);
    MarkUnrun(x);
    MarkUnrun(z);
    m_audio.Run(*plugin, 16);  // frames 864-879: the last of the fade-out
    EXPECT_TRUE(Ran(x));
    EXPECT_FALSE(Ran(z));
    MarkUnrun(x);
    MarkUnrun(z);
    m_audio.Run(*plugin, 16);
    EXPECT_FALSE(Ran(x));
    EXPECT_TRUE(Ran(z));
    EXPECT_EQ(plugin->GetEditBuffer().effectCode, CodeOf(kPhaser));
}

// Changes requested inside a block (from the host through parameter 15, or from the editor)
// wait for the block's end, and the last request of the block is the one carried out.
TEST_F(EffectSwitching, AChangeRequestedInsideABlockHappensAtItsEndAndTheLastRequestWins)
{
    struct Row
    {
        const char* what;
        bool editor;  // requested as the editor does, else as host automation of parameter 15
        std::vector<int32_t> requests;
        int32_t expected;  // the type playing after the block; No Effect means no change at all
    };
    const Row rows[] = {
        {"two host requests", false, {kFlanger, kPhaser}, kPhaser},
        {"a host request taken back", false, {kFlanger, kNoEffect}, kNoEffect},
        {"the same request twice", false, {kFlanger, kFlanger}, kFlanger},
        {"back and forth", false, {kPhaser, kFlanger, kPhaser}, kPhaser},
        {"two editor picks", true, {kFlanger, kPhaser}, kPhaser},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto plugin = Make(44100.0f);
        CR4417FxDsp* noFx = plugin->GetDsp(kNoEffect);
        StateBlock* const blockOfNoFx = noFx->GetStateBlock();
        bool ran = false;
        g_inBlock = [&]()
        {
            if (ran)
                return;
            ran = true;
            for (int32_t type : row.requests)
            {
                if (row.editor)
                    plugin->ChangeEffect(CodeOf(type), true);
                else
                    plugin->setParameter(kParamFxType, TypeValue(type));
                EXPECT_EQ(plugin->GetCurrentDsp(), noFx);
                EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
                EXPECT_EQ(plugin->GetEditBuffer().effectCode, CodeOf(kNoEffect));
            }
        };
        m_audio.Run(*plugin, 64);
        g_inBlock = nullptr;
        ASSERT_TRUE(ran);

        EXPECT_EQ(plugin->GetEditBuffer().effectCode, CodeOf(row.expected));
        EXPECT_EQ(plugin->GetCurrentDsp(), plugin->GetDsp(row.expected));
        if (row.expected == kNoEffect)
        {
            EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
            EXPECT_LE(plugin->GetFadeCount(), -880);
        }
        else
        {
            EXPECT_EQ(plugin->GetPreviousDsp(), noFx);
            EXPECT_EQ(plugin->GetFadeCount(), 880) << "the fade starts after the block";
        }
        // A request that was replaced never reached its effect: it still sits on the block every
        // effect object is built on.
        for (int32_t type : row.requests)
        {
            if (type == row.expected)
                continue;
            EXPECT_EQ(plugin->GetDsp(type)->GetStateBlock(), blockOfNoFx) << "type " << type;
        }
    }
}

// A code from damaged data keeps the effect that was current, never indexes a table with it,
// and is still recorded, with parameter 15 at 0 and empty texts for 10 and 15.
TEST_F(EffectSwitching, ACodeNotInTheTableKeepsTheCurrentEffect)
{
    const int32_t bogus = FourCC('z', 'z', 'z', '9');
    EXPECT_EQ(CR4417FxVst::GetEffectIndex(bogus), -1);
    EXPECT_EQ(CR4417FxVst::GetEffectCodeAt(-1), -1);
    EXPECT_EQ(CR4417FxVst::GetEffectCodeAt(20), -1);
    char text[32];
    std::memset(text, 'q', sizeof text);
    EXPECT_FALSE(CR4417FxVst::GetEffectLongName(bogus, text));
    CR4417FxVst::GetEffectShortName(bogus, text);
    EXPECT_EQ(text[0], 'q');
    EXPECT_EQ(text[31], 'q');

    auto plugin = Make(44100.0f);
    CR4417FxDsp* flanger = plugin->GetDsp(kFlanger);
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    RunFrames(*plugin, m_audio, 2000, 16);

    // Idle, and during the fade-out of another change: the effect current before it stays.
    plugin->ChangeEffect(bogus, false);
    EXPECT_EQ(plugin->GetCurrentDsp(), flanger);
    plugin->setParameter(kParamFxType, TypeValue(kPhaser));
    plugin->ChangeEffect(bogus, false);
    EXPECT_EQ(plugin->GetCurrentDsp(), flanger);
    EXPECT_EQ(plugin->GetPreviousDsp(), flanger);
    RunFrames(*plugin, m_audio, 2000, 16);
    EXPECT_EQ(plugin->GetCurrentDsp(), flanger);
    EXPECT_EQ(plugin->GetPreviousDsp(), nullptr);
    EXPECT_EQ(BypassTarget(flanger), 0.0f);

    EXPECT_EQ(plugin->GetEditBuffer().effectCode, bogus);
    EXPECT_EQ(plugin->getParameter(kParamFxType), 0.0f);
    char display[kDspTextSize];
    for (VstInt32 index : {10, 15})
    {
        std::memset(display, 'q', sizeof display);
        plugin->getParameterDisplay(index, display);
        EXPECT_STREQ(display, "") << index;
    }
    plugin->getParameterDisplay(kParamProcessorType, display);
    EXPECT_STREQ(display, "Generic PPC");

    // Any real type differs from the recorded code, so parameter 15 changes again.
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    EXPECT_EQ(plugin->GetEditBuffer().effectCode, CodeOf(kFlanger));
    EXPECT_EQ(plugin->GetPreviousDsp(), flanger);
}

// After a change the next block hands the host tempo to the new effect even when it has not
// changed, including a host tempo of exactly 19 BPM; without a change an unchanged tempo is not
// sent again.
TEST_F(EffectSwitching, TheHostTempoReachesTheNewEffectAfterAChangeEvenAt19Bpm)
{
    g_timeInfo.tempo = 19.0;
    auto plugin = Make(44100.0f);
    EXPECT_EQ(plugin->GetCurrentDsp()->GetStateBlock()->common.tempo, 19.0f);

    CR4417FxDsp* flanger = plugin->GetDsp(kFlanger);
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    EXPECT_EQ(flanger->GetStateBlock()->common.tempo, 120.0f) << "a fresh block's tempo";
    m_audio.Run(*plugin, 16);
    EXPECT_EQ(flanger->GetStateBlock()->common.tempo, 19.0f);

    // Once sent, an unchanged host tempo is left alone (77 is a marker written by the test).
    RunFrames(*plugin, m_audio, 2000, 16);
    float& tempo = flanger->GetStateBlock()->common.tempo;
    tempo = 77.0f;
    RunFrames(*plugin, m_audio, 64, 16);
    EXPECT_EQ(tempo, 77.0f);
    g_timeInfo.tempo = 140.0;
    m_audio.Run(*plugin, 16);
    EXPECT_EQ(tempo, 140.0f);

    // Re-applying the same effect sends it again once the parameters are pushed.
    tempo = 77.0f;
    plugin->ApplyEditBuffer();
    RunFrames(*plugin, m_audio, 880, 16);
    EXPECT_EQ(tempo, 77.0f) << "the tempo goes with the parameters, at the end of the fade-out";
    m_audio.Run(*plugin, 16);
    EXPECT_EQ(tempo, 140.0f);
}

// A sample-rate change in the middle of a change (a host may send one without suspending) must
// not strand the incoming effect in its forced bypass.
TEST_F(EffectSwitching, ARateChangeDuringTheFadeInStillReleasesTheBypass)
{
    auto plugin = Make(96000.0f);
    CR4417FxDsp* fx = plugin->GetDsp(kFlanger);
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    RunFrames(*plugin, m_audio, 1920 + 1008, 16);  // past the 96 kHz fade-out and 44.1 kHz's N
    ASSERT_EQ(plugin->GetPreviousDsp(), nullptr);
    ASSERT_EQ(BypassTarget(fx), 1.0f);
    plugin->setSampleRate(44100.0f);
    RunFrames(*plugin, m_audio, 2000, 16);
    EXPECT_EQ(BypassTarget(fx), 0.0f);
    plugin->setParameter(kParamBypass, 1.0f);
    plugin->setParameter(kParamBypass, 0.0f);
    EXPECT_EQ(BypassTarget(fx), 0.0f);
}

// No sample rate makes the fade length undefined or unbounded.
TEST_F(EffectSwitching, AnAbsurdSampleRateStillGivesABoundedFade)
{
    auto plugin = std::make_unique<CR4417FxVst>(FakeHost);
    plugin->setSampleRate(3.0e38f);
    plugin->setParameter(kParamFxType, TypeValue(kFlanger));
    const int32_t n = plugin->GetFadeCount();
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 1 << 24);
    EXPECT_EQ(n % 16, 0);
}

// Revert sets the value back to the saved copy's and tells the host, but the program stays
// marked modified until the next store, select or save.
TEST_F(EffectSwitching, RevertRestoresTheSavedValueAndKeepsTheModifiedFlag)
{
    auto plugin = Make(44100.0f);
    const float saved = plugin->GetSavedProgram().param[1];
    plugin->setParameter(kParamDryWet, 0.3f);
    ASSERT_TRUE(plugin->IsModified());
    plugin->RevertParameter(1);
    EXPECT_EQ(plugin->getParameter(kParamDryWet), saved);
    EXPECT_TRUE(plugin->IsModified());
}

// Every type to every type, on a running tone: from the last frames of the fade-out, across the
// hand-over and on into the incoming effect's first frames (both effects fully bypassed there),
// the output is the input as late as the outgoing effect delays it, then moves to the input as
// late as the incoming one does: between the two, never beyond them, with no jump (the peak
// second difference at most 3 times the tone's own) and no run of exact zeros. Choosing the
// playing effect again is a row too: it is cleared at the hand-over and must play on.
TEST_F(EffectSwitching, EveryTypeToEveryTypeHandsOverWithoutAJumpOrAHole)
{
    constexpr VstInt32 kStep = 64;
    constexpr int kFade = 960;  // N at 48 kHz
    constexpr int kLead = 64, kTrail = 512;
    // The input's own peak second difference per channel: 0.5 x w^2 of its two sines.
    const float toneCurvature[2] = {0.5f * 0.0627f * 0.0627f, 0.5f * 0.0291f * 0.0291f};
    auto plugin = Make(48000.0f);
    size_t at = 0;
    for (int32_t from = 0; from < kNumEffectTypes; ++from)
    {
        for (int32_t to = 0; to < kNumEffectTypes; ++to)
        {
            SCOPED_TRACE(testing::Message() << "type " << from << " -> " << to);
            // The input repeats every 100000 frames: no pair straddles its seam.
            if (at % 100000u > 90000u)
                at += 100000u - at % 100000u;
            plugin->ChangeEffect(CodeOf(from), true);
            for (int done = 0; done < 3 * kFade; done += kStep, at += kStep)
                m_audio.Run(*plugin, kStep, at);
            ASSERT_EQ(plugin->GetPreviousDsp(), nullptr);
            ASSERT_EQ(plugin->GetCurrentDsp(), plugin->GetDsp(from));
            const size_t oldDelay = static_cast<size_t>(plugin->GetDsp(from)->GetWetDelay());

            plugin->ChangeEffect(CodeOf(to), true);
            // Output, the input as late as each effect plays it, from kLead frames before the
            // hand-over to kTrail frames after.
            std::vector<float> out[2], early[2], late[2];
            size_t newDelay = 0;
            for (int done = 0; done < kFade + kTrail; done += kStep, at += kStep)
            {
                m_audio.Run(*plugin, kStep, at);
                if (done + kStep == kFade)
                {
                    ASSERT_EQ(plugin->GetPreviousDsp(), nullptr) << "the hand-over falls at N";
                    newDelay = static_cast<size_t>(plugin->GetCurrentDsp()->GetWetDelay());
                }
                if (done + kStep <= kFade - kLead)
                    continue;
                for (int ch = 0; ch < 2; ++ch)
                    for (VstInt32 i = 0; i < kStep; ++i)
                    {
                        out[ch].push_back(m_audio.Out(ch, static_cast<size_t>(i)));
                        early[ch].push_back(m_audio.InLate(ch, static_cast<size_t>(i), oldDelay));
                        late[ch].push_back(0.0f);
                    }
            }
            // The incoming delay is known once the hand-over has set the effect up.
            for (int ch = 0; ch < 2; ++ch)
                for (size_t k = 0; k < out[ch].size(); ++k)
                    late[ch][k] = Audio::InputAt(ch, at - out[ch].size() + k - newDelay);

            for (int ch = 0; ch < 2; ++ch)
            {
                float worstJump = 0.0f, worstOutside = 0.0f;
                size_t zeros = 0, longestZeros = 0;
                for (size_t k = 0; k < out[ch].size(); ++k)
                {
                    const float y = out[ch][k];
                    zeros = y == 0.0f ? zeros + 1 : 0;
                    longestZeros = std::max(longestZeros, zeros);
                    if (k >= 1 && k + 1 < out[ch].size())
                        worstJump = std::max(worstJump, std::fabs(out[ch][k + 1] - 2.0f * y + out[ch][k - 1]));
                    const float lo = std::min(early[ch][k], late[ch][k]), hi = std::max(early[ch][k], late[ch][k]);
                    worstOutside = std::max(worstOutside, std::max(lo - y, y - hi));
                    if (k < static_cast<size_t>(kLead))
                    {
                        EXPECT_NEAR(y, early[ch][k], 1.0e-4f) << "channel " << ch << ", " << k << " before the end";
                    }
                    if (k + 16 >= out[ch].size())
                    {
                        EXPECT_NEAR(y, late[ch][k], 1.0e-4f) << "channel " << ch << ", by the end";
                    }
                }
                EXPECT_LE(longestZeros, 1u) << "channel " << ch;
                EXPECT_LE(worstJump, 3.0f * toneCurvature[ch]) << "channel " << ch;
                EXPECT_LT(worstOutside, 1.0e-4f) << "channel " << ch;
            }
        }
    }
}

// All twenty types in turn while audio runs, with changes between blocks and inside them, during
// fade-outs, fade-ins and idle stretches, replacing and accumulating: nothing is allocated, the
// output stays finite and within the clip range, and at every hand-over from one effect object
// to the next (both fully bypassed then) the output is the input as late as the outgoing effect
// plays its dry path, whatever the two effects do. A bypassed program plays the input as late as
// the effect playing it delays its dry path, from the first frame of its fade-in on: the incoming
// effect starts from the input it would have heard, also when it was cleared in the middle of
// the change, chosen again or chosen late. Only in the first 5 ms after a hand-over between two
// delays does the output move from the one to the other, and never beyond either.
TEST_F(EffectSwitching, SwitchingThroughAllTypesWhileAudioRunsIsCleanAndAllocatesNothing)
{
    for (bool programBypass : {false, true})
    {
        SCOPED_TRACE(programBypass ? "program bypassed" : "program active");
        auto plugin = Make(48000.0f);
        if (programBypass)
        {
            plugin->setParameter(kParamBypass, 1.0f);
            RunFrames(*plugin, m_audio, 4800, 480);
        }
        int32_t nextType = 1;
        bool changeInBlock = false;
        g_inBlock = [&]()
        {
            if (!changeInBlock)
                return;
            changeInBlock = false;
            plugin->setParameter(kParamFxType, TypeValue(nextType));
            nextType = (nextType + 7) % 20;
        };

        static const VstInt32 kBlocks[] = {16, 1, 333, 64, 4096, 7, 960, 256};
        float worstMagnitude = 0.0f, worstAtHandOver = 0.0f, worstWhileBypassed = 0.0f;
        bool allFinite = true;
        int handOvers = 0;
        // The frames after the last hand-over that may still move from the delay it left.
        constexpr size_t kMoveFrames = 240;  // 5 ms at 48 kHz
        size_t movesUntil = 0, movesFromDelay = 0;
        size_t at = 0;
        // Frames of input each effect object has heard since it was last set up for a change.
        std::vector<std::pair<const CR4417FxDsp*, size_t>> heard;
        auto heardBy = [&heard](const CR4417FxDsp* dsp) -> size_t&
        {
            for (auto& h : heard)
                if (h.first == dsp)
                    return h.second;
            heard.emplace_back(dsp, 0);
            return heard.back().second;
        };
        heard.reserve(32);
        const CR4417FxDsp* lastCurrent = plugin->GetCurrentDsp();
        const long before = AllocationCount().load();
        for (int step = 0; step < 240; ++step)
        {
            const VstInt32 frames = kBlocks[step % 8];
            if (step % 5 == 0)
            {
                plugin->setParameter(kParamFxType, TypeValue(nextType));
                if (programBypass)
                    plugin->setParameter(kParamBypass, 1.0f);
                nextType = (nextType + 7) % 20;
            }
            changeInBlock = step % 11 == 3;
            CR4417FxDsp* const outgoing = plugin->GetPreviousDsp();
            const bool fadingOut = outgoing != nullptr;
            CR4417FxDsp* const playing = fadingOut ? outgoing : plugin->GetCurrentDsp();
            if (plugin->GetCurrentDsp() != lastCurrent || plugin->GetCurrentDsp() == outgoing)
                heardBy(plugin->GetCurrentDsp()) = 0;
            lastCurrent = plugin->GetCurrentDsp();
            const size_t delay = static_cast<size_t>(playing->GetWetDelay());
            const size_t heardBefore = heardBy(playing);
            m_audio.Run(*plugin, frames, at, step % 3 != 0);
            heardBy(playing) += static_cast<size_t>(frames);
            if (fadingOut && plugin->GetCurrentDsp() != outgoing)
                heardBy(plugin->GetCurrentDsp()) += static_cast<size_t>(frames);
            // The outgoing effect is dropped at the end of its fade-out; a change requested inside
            // that block starts the next fade-out at once, with the incoming effect outgoing.
            const bool handOver = fadingOut && plugin->GetPreviousDsp() != outgoing;
            handOvers += handOver ? 1 : 0;
            for (VstInt32 i = 0; i < frames; ++i)
            {
                const size_t frame = static_cast<size_t>(i);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float y = m_audio.Out(ch, frame);
                    allFinite = allFinite && std::isfinite(y);
                    worstMagnitude = std::max(worstMagnitude, std::fabs(y));
                    const float now = m_audio.InLate(ch, frame, delay);
                    const float left = at + frame < movesUntil ? m_audio.InLate(ch, frame, movesFromDelay) : now;
                    // The distance from the span between the two (a point once the move is over).
                    const float error = std::max({std::min(now, left) - y, y - std::max(now, left), 0.0f});
                    // The last frames before the hand-over: the outgoing effect after 20 ms of
                    // its bypass ramp.
                    if (handOver && i >= frames - 16)
                        worstAtHandOver = std::max(worstAtHandOver, error);
                    if (programBypass && (heardBefore + frame >= delay || handOvers > 0))
                        worstWhileBypassed = std::max(worstWhileBypassed, error);
                }
            }
            at += static_cast<size_t>(frames);
            if (handOver)
            {
                movesUntil = at + kMoveFrames;
                movesFromDelay = delay;
            }
            // A type chosen by parameter 15 brings its default bypass (off): the program's
            // bypass is set again before the next block, while the incoming effect is still
            // forced into bypass.
            if (programBypass)
                plugin->setParameter(kParamBypass, 1.0f);
        }
        const long allocations = AllocationCount().load() - before;
        g_inBlock = nullptr;
        EXPECT_EQ(allocations, 0);
        EXPECT_TRUE(allFinite);
        EXPECT_LE(worstMagnitude, 1.0f + 1.0e-6f);
        EXPECT_GE(handOvers, 30);
        EXPECT_LT(worstAtHandOver, 1.0e-4f);
        // With the program bypassed no effect is ever heard, however the changes fall.
        if (programBypass)
        {
            EXPECT_LT(worstWhileBypassed, 1.0e-4f);
        }
    }
}
}  // namespace
