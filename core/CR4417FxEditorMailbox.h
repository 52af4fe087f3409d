#pragma once
// CR4417FxEditorMailbox: what the plug-in core tells its editor, kept until the editor's idle pass
// takes it. The editor object is a mailbox (it derives from this class and attaches itself with
// CR4417FxVst::SetEditorMailbox), so the core writes here without knowing the editor.
//
// Threads. The plug-in core notifies from any thread, the audio thread included and usually
// with the instance mutex held; the real editor takes the UI lock before the instance lock, so a
// notification that waited for the UI would invert that order. Notifications therefore only
// store atomic flags and pending values. The UI thread takes them (TakeChangeKinds,
// TakeChangedParams, TakeChanges) on its idle pass and updates what is visible from there.

#include <atomic>
#include <cstdint>
#include <limits>

#include "dsp/EffectParams.h"

class CR4417FxEditorMailbox
{
public:
    // What a notification raised.
    enum : uint32_t
    {
        kChangedParams = 1u << 0,
        kChangedProgram = 1u << 1,
        kChangedProgramName = 1u << 2,
        kChangedEffect = 1u << 8,
        kChangedSampleRate = 1u << 9,
        kChangedLayers = 1u << 10,  // everything visible is to be read again
        kChangedModified = 1u << 11,
        kChangedGlobals = 1u << 12,
        kChangedFocusOnClick = 1u << 13,
        kChangedTempo = 1u << 14,
    };

    // What the notifications raised since the last take, with the latest pending values.
    struct CChanges
    {
        uint32_t kinds;
        uint64_t params;  // bit i: parameter i
        int32_t program;
        int32_t effectCode;
        float sampleRate;
        bool modified;
        bool focusOnClick;
    };
    static_assert(kNumParams <= std::numeric_limits<uint64_t>::digits, "the params mask has a bit for every parameter");

    CR4417FxEditorMailbox();
    virtual ~CR4417FxEditorMailbox();

    // ---- Notifications from the core: any thread, atomics only ----
    // They take no lock, allocate nothing, call no host callback and touch no window.

    // Indexes outside 0..63 are ignored.
    virtual void OnParameterChanged(int32_t index, float value);
    // A program change also ends a running drag, as a chunk does.
    virtual void OnProgramChanged(int32_t program);
    // The UI reads the name from the core under the instance mutex.
    virtual void OnProgramNameChanged();
    virtual void OnModifiedChanged(bool modified);
    // A drag running now ends before the window's next message (its edit closed), so that it
    // does not write over what the chunk loads; the chunk's end has everything read again.
    virtual void OnSetChunkBegin(bool isPreset);
    virtual void OnSetChunkEnd(bool isPreset);
    void OnGlobalParamChanged(int32_t index, int32_t value);
    void OnFocusOnClickChanged(bool enabled);
    void OnSampleRateChanged(float rate);
    void OnTempoChanged();
    // An effect change also ends a running drag, as a chunk does.
    void ChangeControlLayer(int32_t effectCode, bool redraw);
    void RefreshLayers(bool redraw);

    // ---- UI thread (idle pass, UI lock held) ----
    // Takes and clears the kinds raised since the last call. Acquire order: values stored before
    // a kind was raised are visible once the kind is taken.
    uint32_t TakeChangeKinds() { return m_nChanges.exchange(0, std::memory_order_acquire); }
    // Takes and clears the parameters changed since the last call, bit i for parameter i.
    uint64_t TakeChangedParams() { return m_nChangedParams.exchange(0, std::memory_order_acquire); }
    // The latest program a notification named.
    int32_t GetPendingProgram() const { return m_nPendingProgram.load(std::memory_order_relaxed); }
    // Takes and clears what the notifications raised.
    CChanges TakeChanges();
    // Counts what makes a tracked menu's pick obsolete: program changes, effect changes and
    // chunks applied. Any thread.
    uint32_t GetStateSerial() const { return m_nStateSerial.load(); }

protected:
    // Any thread: publishes the pending values stored before it.
    void RaiseChange(uint32_t kinds) { m_nChanges.fetch_or(kinds, std::memory_order_release); }
    // Any thread, atomics only: a drag running in the editor's window ends before the window's
    // next message. Nothing without a window.
    virtual void EndDragSoon() {}

private:
    std::atomic<uint32_t> m_nChanges{0};
    std::atomic<uint64_t> m_nChangedParams{0};
    std::atomic<int32_t> m_nPendingProgram{0};
    std::atomic<int32_t> m_nPendingEffectCode;
    std::atomic<uint32_t> m_nStateSerial{0};
    std::atomic<float> m_fPendingSampleRate{0.0f};
    std::atomic<bool> m_bPendingModified{false};
    std::atomic<bool> m_bPendingFocusOnClick{false};
};
