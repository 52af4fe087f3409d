// The editor's thread rules, asserted where they are written: panels are built, drawn, composed
// and presented without the instance lock; UI code's host calls wait until the UI lock is let go
// and reach the host in order; the host sees every gesture closed once. The checks themselves are
// shown to trip on a broken rule (with the abort of test runs turned off for that moment).

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/CR4417FxHostPort.h"
#include "editor/CR4417FxInstanceLock.h"
#include "editor/CR4417FxPanelSnapshot.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "toolkit/OrvThreadRules.h"
#include "vst/HostCallGate.h"
#include "dsp/EffectParams.h"

namespace
{
using Call = nuvq_test::HostCall;
using nuvq_test::TakeHostCalls;

// A broken rule is counted instead of ending the process, for the scope.
class CountedBreaks
{
public:
    CountedBreaks() : m_before(OrvThreadRuleBreaks()) { OrvSetThreadRuleAbort(false); }
    ~CountedBreaks() { OrvSetThreadRuleAbort(std::getenv("NUVQ_CHECK_THREADS") != nullptr); }
    uint32_t Count() const { return OrvThreadRuleBreaks() - m_before; }

private:
    uint32_t m_before;
};

using ThreadRules = RecordedEditorFixture;

TEST_F(ThreadRules, PanelsAndPopupsAreBuiltDrawnAndPresentedWithoutTheInstanceLock)
{
    const CountedBreaks breaks;
    const uint32_t checksBefore = OrvDrawingChecks();
    ASSERT_TRUE(m_editor->open(m_host));
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
    {
        ChangeEffect(type);
        Pass();
        ASSERT_EQ(m_editor->GetPanelCode(), m_plugin->GetEffectCode()) << type;
        {
            COrvUiLock hold;
            m_editor->m_bAboutWanted = type % 4 == 0;
            m_editor->m_bGlobalWanted = type % 4 == 1;
            m_editor->m_bProgListWanted = type % 4 == 2;
            if (type % 4 == 3)
                m_editor->ShowZModLayer(40, 0);
        }
        Pass();
        m_editor->PresentRect(nullptr);
    }
    EXPECT_GT(OrvDrawingChecks() - checksBefore, 200u) << "the check runs at every build, draw and present";
    EXPECT_EQ(breaks.Count(), 0u);

    // The check itself: a panel drawn with the instance lock held is a broken rule.
    const uint32_t held = breaks.Count();
    {
        COrvUiLock hold;
        const CR4417FxInstanceLock instance(m_plugin.get(), CR4417FxInstanceLock::kWait);
        m_editor->GetControlLayer()->RequestRefresh(true);
    }
    EXPECT_GT(breaks.Count(), held);
}

TEST_F(ThreadRules, APanelPassReadsItsSnapshotAndNoLivePluginState)
{
    const CountedBreaks breaks;
    ASSERT_TRUE(m_editor->open(m_host));
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
    {
        ChangeEffect(type);
        Pass();
        // Every parameter changes, so that every panel and pop-up reads every value it shows.
        for (int32_t index = kFirstEffectParam; index < kNumParams; ++index)
            m_plugin->setParameter(index, 0.25f);
        m_plugin->setParameter(kParamDryWet, 0.75f);
        {
            COrvUiLock hold;
            m_editor->m_bProgListWanted = type % 2 == 0;
            m_editor->ShowZModLayer(40, 0);
            m_editor->GetControlLayer()->RequestRefresh(false);
        }
        Pass();
        Pass();
        ASSERT_EQ(m_editor->GetPanelCode(), m_plugin->GetEffectCode()) << type;
        {
            COrvUiLock hold;
            m_editor->m_bProgListWanted = false;
            m_editor->m_bZModWanted = false;
        }
    }
    EXPECT_EQ(breaks.Count(), 0u);
}

TEST_F(ThreadRules, ALiveReadInsideAPanelPassIsABrokenRuleUnlessTheInstanceLockIsHeld)
{
    const CountedBreaks breaks;
    char text[kDspTextSize] = {};
    CR4417FxVst* plugin = m_plugin.get();
    const struct
    {
        const char* accessor;
        std::function<void()> read;
    } reads[] = {
        {"getParameter", [&] { (void)plugin->getParameter(kParamDryWet); }},
        {"GetEffectCode", [&] { (void)plugin->GetEffectCode(); }},
        {"GetCurrentDsp", [&] { (void)plugin->GetCurrentDsp(); }},
        {"GetEditBuffer", [&] { (void)plugin->GetEditBuffer(); }},
        {"getParameterDisplay", [&] { plugin->getParameterDisplay(kParamDryWet, text); }},
        {"getParameterName", [&] { plugin->getParameterName(kParamDryWet, text); }},
        {"getParameterLabel", [&] { plugin->getParameterLabel(kParamDryWet, text); }},
    };
    for (const auto& read : reads)
    {
        uint32_t before = breaks.Count();
        read.read();
        EXPECT_EQ(breaks.Count(), before) << read.accessor << ": outside a panel pass";
        {
            const CR4417FxPanelPass pass;
            {
                const CR4417FxInstanceLock instance(plugin, CR4417FxInstanceLock::kWait);
                read.read();
            }
            EXPECT_EQ(breaks.Count(), before) << read.accessor << ": in a panel pass, the instance lock held";
            read.read();
        }
        EXPECT_EQ(breaks.Count(), before + 1) << read.accessor << ": in a panel pass without the lock";
    }
}

TEST_F(ThreadRules, AControlHandlerReadsTheValueInForceAndAPassShowsTheValueItTook)
{
    ASSERT_TRUE(m_editor->open(m_host));
    m_plugin->setParameter(kParamDryWet, 0.25f);
    Pass();
    m_plugin->setParameter(kParamDryWet, 0.75f);
    COrvUiLock hold;
    {
        const CR4417FxPanelPass pass;
        EXPECT_EQ(m_editor->GetShownState().Param(kParamDryWet), 0.25f) << "the pass shows what it took";
    }
    EXPECT_EQ(m_editor->GetShownState().Param(kParamDryWet), 0.75f) << "a handler reads the plug-in anew";
}

TEST_F(ThreadRules, HostCallsMadeUnderTheUiLockArriveInOrderOnceItIsLetGo)
{
    TakeHostCalls();
    // As in one of the editor's window messages.
    const COrvModalOwner::Current message(m_editor);
    {
        COrvUiLock hold;
        m_plugin->beginEdit(kParamDryWet);
        m_plugin->setParameterAutomated(kParamDryWet, 0.25f);
        m_plugin->setParameterAutomated(kParamDryWet, 0.5f);
        m_plugin->beginEdit(kParamDryWet);  // already open: the host hears one begin
        m_plugin->endEdit(kParamDryWet);
        m_plugin->endEdit(kParamDryWet);  // not open any more
        m_plugin->endEdit(7);             // never begun
        EXPECT_TRUE(TakeHostCalls().empty()) << "nothing reaches the host while the UI lock is held";
        EXPECT_EQ(m_editor->GetHostPort().GetHeldCount(), 3) << "the drag's automations merge into the latest";
        EXPECT_FLOAT_EQ(m_plugin->getParameter(kParamDryWet), 0.5f) << "the plug-in takes the value at once";
    }
    EXPECT_EQ(TakeHostCalls(),
        (std::vector<Call>{{audioMasterBeginEdit, kParamDryWet}, {audioMasterAutomate, kParamDryWet},
            {audioMasterEndEdit, kParamDryWet}}));
    EXPECT_EQ(m_editor->GetHostPort().GetOpenGestures(), 0u);
}

// Another thread's call (a host thread's display update, an audio thread's after a MIDI program
// change) goes straight to the host: the calls this editor held back stay for its UI thread.
TEST_F(ThreadRules, AnotherThreadsCallGoesStraightAndLeavesTheHeldCallsToTheUiThread)
{
    TakeHostCalls();
    const COrvModalOwner::Current message(m_editor);
    {
        COrvUiLock hold;
        m_plugin->beginEdit(kParamDryWet);
        std::thread([this] { m_plugin->updateDisplay(); }).join();
        EXPECT_TRUE(TakeHostCalls().empty()) << "nothing of the editor's was delivered on that thread";
        EXPECT_EQ(m_editor->GetHostPort().GetHeldCount(), 1) << "the gesture waits for the UI thread";
    }
    EXPECT_EQ(TakeHostCalls(), (std::vector<Call>{{audioMasterBeginEdit, kParamDryWet}}));
    m_plugin->endEdit(kParamDryWet);
    EXPECT_EQ(TakeHostCalls(), (std::vector<Call>{{audioMasterEndEdit, kParamDryWet}}));
}

// Only the editor whose message or loop lets go of the lock delivers: another editor's release
// on the same thread leaves this one's calls where they are.
TEST_F(ThreadRules, AnotherEditorsReleaseDeliversNothingOfThisOne)
{
    TakeHostCalls();
    COrvModalOwner other;
    {
        const COrvModalOwner::Current message(&other);
        COrvUiLock hold;
        m_plugin->beginEdit(kParamDryWet);
    }
    EXPECT_TRUE(TakeHostCalls().empty());
    EXPECT_EQ(m_editor->GetHostPort().GetHeldCount(), 1);
    m_editor->idle();  // the host's idle call for this editor
    EXPECT_EQ(TakeHostCalls(), (std::vector<Call>{{audioMasterBeginEdit, kParamDryWet}}));
    m_plugin->endEdit(kParamDryWet);
    TakeHostCalls();
}

// A test run's only word on a broken rule is what the ending process leaves on stderr: the rule,
// the call and the thread.
TEST(ThreadRuleReport, ABrokenRuleThatEndsTheProcessNamesTheRuleTheCallAndTheThread)
{
    EXPECT_DEATH(
        {
            OrvSetThreadRuleAbort(true);
            OrvThreadRuleBroken("host call with the UI lock held", "endEdit(3)");
        },
        "thread rule broken: host call with the UI lock held; call: endEdit\\(3\\); thread \\d+");
}

TEST_F(ThreadRules, AHostCallMadeAroundThePortWithTheUiLockHeldIsABrokenRule)
{
    const CountedBreaks breaks;
    {
        COrvUiLock hold;
        m_plugin->getTimeInfo(0);
    }
    EXPECT_EQ(breaks.Count(), 1u);
    m_plugin->getTimeInfo(0);
    EXPECT_EQ(breaks.Count(), 1u) << "without the UI lock the call is allowed";
}

// An audio block takes its instance's mutex and no other lock: the UI lock or a port's queue
// taken inside an audio callback is a broken rule, the same outside one is not.
TEST_F(ThreadRules, AnAudioCallbackTakesNoLockButTheInstanceMutex)
{
    struct Case
    {
        const char* lock;
        std::function<void()> take;
        uint32_t breaksInAudio;
    };
    const Case cases[] = {
        {"UI lock", [] { const COrvUiLock hold; }, 1},
        {"UI lock tried",
            []
            {
                if (COrvUiLock::TryEnter())
                    COrvUiLock::Leave();
            },
            1},
        // A port's last act takes its queue.
        {"host port's queue", [] { const CR4417FxHostPort port(nullptr, nullptr); }, 1},
        {"instance mutex", [this] { const CR4417FxInstanceLock hold(m_plugin.get(), CR4417FxInstanceLock::kWait); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lock);
        const CountedBreaks breaks;
        c.take();
        EXPECT_EQ(breaks.Count(), 0u) << "outside an audio callback";
        {
            const AudioCallbackScope audio;
            c.take();
        }
        EXPECT_EQ(breaks.Count(), c.breaksInAudio) << "inside an audio callback";
    }
}

TEST_F(ThreadRules, ClosingTheEditorEndsTheGesturesItLeftOpen)
{
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    TakeHostCalls();
    {
        COrvUiLock hold;
        m_plugin->beginEdit(kParamInputGain);
        m_plugin->beginEdit(40);
    }
    m_editor->close();
    const std::vector<Call> calls = TakeHostCalls();
    EXPECT_EQ(calls,
        (std::vector<Call>{{audioMasterBeginEdit, kParamInputGain}, {audioMasterBeginEdit, 40},
            {audioMasterEndEdit, kParamInputGain}, {audioMasterEndEdit, 40}}));
}

TEST_F(ThreadRules, ACloseFromAnotherThreadLeavesTheWindowNoEditor)
{
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    HWND window = m_editor->GetHandle();
    ASSERT_NE(window, nullptr);
    std::thread([this] { m_editor->close(); }).join();
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0) << "no pointer to the editor stays in its window";
    PumpMessages();
    EXPECT_FALSE(IsWindow(window)) << "the window's own thread destroyed it";
}

TEST_F(ThreadRules, AFailedOpenGivesBackWhatItTook)
{
    EXPECT_TRUE(m_editor->open(nullptr));
    EXPECT_EQ(g_pOrvMouse, nullptr);
    EXPECT_EQ(g_pOrvKey, nullptr);
    EXPECT_FALSE(m_editor->isOpen());
    ASSERT_TRUE(m_editor->open(m_host));
    m_editor->close();
    EXPECT_EQ(g_pOrvMouse, nullptr) << "one open, one close: nothing of the process's left";
}
}  // namespace
