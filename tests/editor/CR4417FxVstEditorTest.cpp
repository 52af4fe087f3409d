// The editor's notifications: what the plug-in core raises reaches the UI side's take, once,
// and a notification never waits, not even while another thread holds the instance mutex.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/CR4417FxVst.h"
#include "core/UnitPlugin.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "dsp/EffectParams.h"

namespace
{
using nuvq_test::UnitHost;
using Editor = CR4417FxVstEditor;

constexpr int32_t kFlanger = 10;

// The plug-in with its instance mutex in reach of the test.
class CLockablePlugin : public CR4417FxVst
{
public:
    CLockablePlugin() : CR4417FxVst(UnitHost) {}
    CInstanceMutex* InstanceMutex() { return m_pMutex; }
};

// The editor's UI side with what it applied on record.
class CRecordingEditor : public Editor
{
public:
    explicit CRecordingEditor(CR4417FxVst* plugin) : Editor(plugin) {}
    Editor::CChanges applied{};
    int applyCount = 0;
    uint32_t lastElapsed = 0;

protected:
    void OnIdleElapsed(uint32_t elapsedMs) override { lastElapsed = elapsedMs; }
    void ApplyChanges(const CChanges& changes, const char*) override
    {
        applied = changes;
        ++applyCount;
    }
};

// Another thread holds the instance mutex from construction to Release, as the audio thread does
// for a whole block.
class CMutexHolder
{
public:
    explicit CMutexHolder(CLockablePlugin& plugin)
        : m_thread(
              [this, &plugin]
              {
                  plugin.InstanceMutex()->Lock();
                  m_stage = 1;
                  while (m_stage.load() != 2)
                      std::this_thread::yield();
                  plugin.InstanceMutex()->Unlock();
              })
    {
        while (m_stage.load() != 1)
            std::this_thread::yield();
    }
    ~CMutexHolder() { Release(); }
    void Release()
    {
        m_stage = 2;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<int> m_stage{0};
    std::thread m_thread;
};

class EditorNotifications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recording editor takes the place of the plug-in's own.
        AEffEditor* own = plugin_.getEditor();
        plugin_.setEditor(nullptr);
        delete own;
        editor_ = new CRecordingEditor(&plugin_);  // owned by the plug-in from here
        plugin_.setSampleRate(48000.0f);
        plugin_.resume();
        editor_->TakeChanges();
    }
    void TearDown() override { plugin_.suspend(); }

    CLockablePlugin plugin_;
    CRecordingEditor* editor_ = nullptr;
};

TEST_F(EditorNotifications, CoreChangesAreAppliedOnceByTheIdlePass)
{
    const struct
    {
        const char* name;
        void (*change)(CLockablePlugin&);
        uint32_t kinds;  // raised at least
        uint64_t params;
    } cases[] = {
        {"parameter", [](CLockablePlugin& p) { p.setParameter(kParamDryWetZModAmount, 0.25f); }, Editor::kChangedParams,
            uint64_t{1} << kParamDryWetZModAmount},
        {"bypass", [](CLockablePlugin& p) { p.setParameter(kParamBypass, 1.0f); }, Editor::kChangedParams, uint64_t{1}},
        {"program", [](CLockablePlugin& p) { p.setProgram(3); }, Editor::kChangedProgram, 0},
        {"program name", [](CLockablePlugin& p) { p.SetEditBufferName("Name"); }, Editor::kChangedProgramName, 0},
        {"sample rate", [](CLockablePlugin& p) { p.setSampleRate(96000.0f); }, Editor::kChangedSampleRate, 0},
        {"effect", [](CLockablePlugin& p) { p.setParameter(kParamFxType, StepToValue(kFlanger, kNumEffectTypes, 0)); },
            Editor::kChangedEffect | Editor::kChangedLayers, 0},
        {"focus on click", [](CLockablePlugin& p) { p.SetGlobalParam(8, 1); },
            Editor::kChangedGlobals | Editor::kChangedFocusOnClick, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change(plugin_);
        const int before = editor_->applyCount;
        editor_->OnIdle();
        ASSERT_EQ(editor_->applyCount, before + 1);
        EXPECT_EQ(editor_->applied.kinds & c.kinds, c.kinds);
        EXPECT_EQ(editor_->applied.params & c.params, c.params);
        editor_->OnIdle();
        EXPECT_EQ(editor_->applied.kinds, 0u) << "a change is applied once";
        EXPECT_EQ(editor_->applied.params, 0u);
    }
}

TEST_F(EditorNotifications, PendingValuesAreTheLatest)
{
    plugin_.setProgram(3);
    plugin_.setProgram(7);
    plugin_.setSampleRate(44100.0f);
    plugin_.setParameter(kParamFxType, StepToValue(kFlanger, kNumEffectTypes, 0));
    plugin_.SetGlobalParam(8, 1);
    plugin_.setParameter(ZModSourceParam(1), 0.5f);  // a change of the edit buffer after the program load
    const Editor::CChanges changes = editor_->TakeChanges();
    EXPECT_EQ(changes.program, 7);
    EXPECT_EQ(changes.sampleRate, 44100.0f);
    EXPECT_EQ(changes.effectCode, CR4417FxVst::GetEffectCodeAt(kFlanger));
    EXPECT_TRUE(changes.focusOnClick);
    EXPECT_TRUE(changes.kinds & Editor::kChangedModified);
    EXPECT_TRUE(changes.modified);
}

TEST_F(EditorNotifications, NotificationsDoNotWaitForTheInstanceMutex)
{
    // Another thread holds the instance mutex, as the audio thread does for a whole block. The
    // notifications, called from a third thread, must come back while it is still held.
    CMutexHolder holder(plugin_);

    std::atomic<bool> returned{false};
    std::thread notifier(
        [&]
        {
            editor_->OnParameterChanged(9, 0.5f);
            editor_->OnProgramChanged(4);
            editor_->OnProgramNameChanged();
            editor_->OnModifiedChanged(true);
            editor_->OnSetChunkBegin(false);
            editor_->OnSetChunkEnd(false);
            editor_->OnGlobalParamChanged(4, 1);
            editor_->OnFocusOnClickChanged(true);
            editor_->OnSampleRateChanged(88200.0f);
            editor_->OnTempoChanged();
            editor_->ChangeControlLayer(CR4417FxVst::GetEffectCodeAt(kFlanger), true);
            editor_->RefreshLayers(true);
            returned = true;
        });
    // Bounded: a notification that waited for the mutex would never return while it is held.
    for (int i = 0; i < 10000000 && !returned.load(); ++i)
        std::this_thread::yield();
    const bool returnedWhileHeld = returned.load();
    holder.Release();
    notifier.join();
    ASSERT_TRUE(returnedWhileHeld);

    editor_->OnIdle();
    const uint32_t all = Editor::kChangedParams | Editor::kChangedProgram | Editor::kChangedProgramName |
        Editor::kChangedModified | Editor::kChangedLayers | Editor::kChangedGlobals | Editor::kChangedFocusOnClick |
        Editor::kChangedSampleRate | Editor::kChangedTempo | Editor::kChangedEffect;
    EXPECT_EQ(editor_->applied.kinds, all);
    EXPECT_EQ(editor_->applied.params, uint64_t{1} << 9);
    EXPECT_EQ(editor_->applied.program, 4);
    EXPECT_EQ(editor_->applied.sampleRate, 88200.0f);
}

TEST_F(EditorNotifications, TheIdlePassNeverWaitsForABlockAndKeepsItsChangesForTheNext)
{
    CMutexHolder holder(plugin_);
    editor_->OnParameterChanged(7, 0.5f);
    const int before = editor_->applyCount;
    editor_->OnIdle();  // returns although the mutex is held
    const int appliedWhileHeld = editor_->applyCount - before;
    holder.Release();
    EXPECT_EQ(appliedWhileHeld, 0) << "nothing is applied while a block runs";

    editor_->OnIdle();
    EXPECT_EQ(editor_->applyCount, before + 1);
    EXPECT_EQ(editor_->applied.params, uint64_t{1} << 7) << "the skipped pass left the change raised";
}

TEST_F(EditorNotifications, ASkippedPassLeavesItsElapsedTimeToTheNext)
{
    // Meter release, caret and key repeat run on the elapsed time: passes skipped under audio
    // load must not slow them down.
    editor_->OnIdle();
    {
        CMutexHolder holder(plugin_);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        editor_->OnIdle();
    }
    editor_->OnIdle();
    EXPECT_GE(editor_->lastElapsed, 50u);
}

TEST_F(EditorNotifications, ChangesRaisedWhileTheUiTakesThemAreNeverLost)
{
    // One thread notifies every parameter and a rising program number while the UI side keeps
    // applying: every parameter is seen, and the last program number is the one that stays.
    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::thread notifier(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
                for (int32_t index = 0; index < 64; ++index)
                {
                    editor_->OnParameterChanged(index, 0.5f);
                    editor_->OnProgramChanged(round * 64 + index);
                }
            done = true;
        });
    uint64_t seen = 0;
    int32_t lastProgram = -1;
    bool programWentBack = false;
    auto applyOnce = [&]
    {
        editor_->OnIdle();
        seen |= editor_->applied.params;
        if (editor_->applied.kinds & Editor::kChangedProgram)
        {
            programWentBack |= editor_->applied.program < lastProgram;
            lastProgram = editor_->applied.program;
        }
    };
    while (!done.load())
        applyOnce();
    notifier.join();
    applyOnce();
    EXPECT_EQ(seen, ~uint64_t{0});
    EXPECT_FALSE(programWentBack);
    EXPECT_EQ(lastProgram, kRounds * 64 - 1);
}
}  // namespace
