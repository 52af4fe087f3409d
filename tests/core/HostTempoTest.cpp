// The host tempo reaches the current effect's StateBlock tempo word once per change, and again
// after every effect change; tempos that are not finite and above 0 are never passed.

#include <gtest/gtest.h>

#include <limits>

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/StateBlock.h"
#include "dsp/EffectParams.h"
#include "support/EffectTypeValue.h"

namespace
{
VstTimeInfo g_tempoTime{};
bool g_tempoAnswers = true;

VstIntPtr VSTCALLBACK TempoHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return g_tempoAnswers ? reinterpret_cast<VstIntPtr>(&g_tempoTime) : 0;
    return 0;
}

// A word no host tempo in these tests equals: it stays only when nothing is passed.
constexpr float kUntouched = 7.0f;

struct TempoPlugin
{
    // What the core tells an editor, in place of the editor's own mailbox.
    CR4417FxEditorMailbox changes;
    CR4417FxVst plugin{TempoHost};
    float buffer[2][64] = {};

    explicit TempoPlugin(double tempo)
    {
        g_tempoAnswers = true;
        g_tempoTime = VstTimeInfo{};
        g_tempoTime.tempo = tempo;
        g_tempoTime.flags = kVstTempoValid;
        plugin.SetEditorMailbox(&changes);
        plugin.setSampleRate(48000.0f);
        plugin.resume();
    }
    ~TempoPlugin() { plugin.suspend(); }

    float& Word() { return plugin.GetCurrentDsp()->GetStateBlock()->common.tempo; }
    bool TakeEditorFlag() { return (changes.TakeChanges().kinds & CR4417FxEditorMailbox::kChangedTempo) != 0; }
    void Block()
    {
        float* channels[2] = {buffer[0], buffer[1]};
        plugin.processReplacing(channels, channels, 64);
    }
};
}  // namespace

TEST(HostTempo, EachValidChangeIsPassedOnce)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    TempoPlugin t(133.0);
    EXPECT_FLOAT_EQ(t.Word(), 133.0f) << "the first blocks pass the tempo";
    EXPECT_FLOAT_EQ(t.plugin.GetHostTempo(), 133.0f);

    // Applied in order to the same instance; "passed" means the tempo word was written.
    const struct
    {
        const char* name;
        double tempo;
        VstInt32 flags;
        bool answers;
        bool passed;
        float hostTempo;  // what the plug-in holds afterwards
    } steps[] = {
        {"the same tempo", 133.0, kVstTempoValid, true, false, 133.0f},
        {"a new tempo", 90.0, kVstTempoValid, true, true, 90.0f},
        {"that tempo again", 90.0, kVstTempoValid, true, false, 90.0f},
        {"0", 0.0, kVstTempoValid, true, false, 90.0f},
        {"negative", -120.0, kVstTempoValid, true, false, 90.0f},
        {"NaN", kNaN, kVstTempoValid, true, false, 90.0f},
        {"infinite", kInf, kVstTempoValid, true, false, 90.0f},
        {"beyond float", 1e300, kVstTempoValid, true, false, 90.0f},
        {"without kVstTempoValid", 100.0, kVstTransportChanged, true, false, 90.0f},
        {"no time info", 100.0, kVstTempoValid, false, false, 90.0f},
        {"a fractional tempo", 100.5, kVstTempoValid, true, true, 100.5f},
        {"19", 19.0, kVstTempoValid, true, true, 19.0f},
        {"19 again", 19.0, kVstTempoValid, true, false, 19.0f},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        g_tempoTime.tempo = s.tempo;
        g_tempoTime.flags = s.flags;
        g_tempoAnswers = s.answers;
        t.Word() = kUntouched;
        t.TakeEditorFlag();
        t.Block();
        EXPECT_FLOAT_EQ(t.Word(), s.passed ? static_cast<float>(s.tempo) : kUntouched);
        EXPECT_EQ(t.TakeEditorFlag(), s.passed);
        EXPECT_FLOAT_EQ(t.plugin.GetHostTempo(), s.hostTempo);
    }
}

// The notifications go to the mailbox of the editor attached; once another editor (or none) is
// set, the old mailbox hears nothing more, so an editor that is gone is never written.
TEST(HostTempo, TheNotificationLeavesWithItsEditor)
{
    TempoPlugin t(133.0);
    g_tempoTime.tempo = 90.0;
    t.Block();
    ASSERT_TRUE(t.TakeEditorFlag()) << "attached: the change is told";
    AEffEditor* own = t.plugin.getEditor();
    t.plugin.setEditor(nullptr);
    g_tempoTime.tempo = 100.0;
    t.Block();
    EXPECT_FLOAT_EQ(t.Word(), 100.0f) << "the effect still gets the tempo";
    EXPECT_FALSE(t.TakeEditorFlag());
    delete own;
}

// The incoming effect starts from the common defaults (120 BPM), so the unchanged host tempo is
// passed again, 19 BPM included; so is it when the same effect is applied again.
TEST(HostTempo, PassedAgainAfterAnEffectChange)
{
    TempoPlugin t(19.0);
    ASSERT_FLOAT_EQ(t.Word(), 19.0f);
    t.Block();

    t.plugin.setParameter(kParamFxType, nuvq_test::TypeValue(1));  // another effect, on the other StateBlock
    ASSERT_FLOAT_EQ(t.Word(), 120.0f);
    t.Block();
    EXPECT_FLOAT_EQ(t.Word(), 19.0f);
    for (int i = 0; i < 40; ++i)
        t.Block();  // past the fade-out and the fade-in

    // Re-applying the edit buffer clears the same effect at the end of its fade-out; the tempo
    // follows once more.
    t.Word() = kUntouched;
    t.plugin.suspend();
    t.plugin.resume();
    EXPECT_FLOAT_EQ(t.Word(), 19.0f);
    t.Word() = kUntouched;
    t.Block();
    EXPECT_FLOAT_EQ(t.Word(), kUntouched) << "and then not again";
}

// A newly selected effect starts from its own default tempo. When the host gives no usable
// tempo in the blocks after the change, the effect still gets the last one the host gave, and
// keeps it through the fade.
TEST(HostTempo, ANewEffectGetsTheLastHostTempoWhenTheBlockBringsNone)
{
    const struct
    {
        const char* name;
        double tempo;
        VstInt32 flags;
        bool answers;
    } rows[] = {
        {"no time info", 150.0, kVstTempoValid, false},
        {"without kVstTempoValid", 150.0, kVstTransportChanged, true},
        {"a tempo of 0", 0.0, kVstTempoValid, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        TempoPlugin t(90.0);
        ASSERT_FLOAT_EQ(t.Word(), 90.0f);
        g_tempoTime.tempo = row.tempo;
        g_tempoTime.flags = row.flags;
        g_tempoAnswers = row.answers;
        t.plugin.setParameter(kParamFxType, nuvq_test::TypeValue(10));  // the Flanger, with its synced LFO
        ASSERT_FLOAT_EQ(t.Word(), 120.0f) << "its own default until the next block";
        for (int i = 0; i < 40; ++i)
        {
            t.Block();
            ASSERT_FLOAT_EQ(t.Word(), 90.0f) << "block " << i;
        }
        EXPECT_FLOAT_EQ(t.plugin.GetHostTempo(), 90.0f);
    }
}
