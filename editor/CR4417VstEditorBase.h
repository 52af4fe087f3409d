#pragma once
// CR4417VstEditorBase: the editor base of the plug-in: idle ticks with elapsed time and the change
// notifications. Nothing suspends the idle thread around audio blocks (a thread stopped inside the
// heap, loader or GDI lock would deadlock the audio thread): the idle pass keeps away from a
// running block by a short try-lock of the instance mutex and draws without it.
//
// Threads. The plug-in core notifies from any thread, the audio thread included and usually
// with the instance mutex held; the real editor takes the UI lock before the instance lock, so a
// notification that waited for the UI would invert that order. Notifications therefore only
// store atomic flags and pending values. The UI thread takes them (TakeChangeKinds,
// TakeChangedParams) on its idle pass and updates what is visible from there.

#include <atomic>
#include <cstdint>

// The frame of the editor, chosen here once per build: on Windows the toolkit's window editor
// (window, layers, idle thread); in the native core build the bare VST editor interface, so that
// the core and its tests stay free of <windows.h> while the notifications stay the same code.
#ifdef _WIN32
#include "editor/COrvVstEditor.h"
using CR4417EditorFrame = COrvVstEditor;
#else
#include "vst/AEffEditor.h"
using CR4417EditorFrame = AEffEditor;
#endif

class CR4417VstEditorBase : public CR4417EditorFrame
{
public:
    // What a notification raised; the editor class adds its own kinds above these.
    enum : uint32_t
    {
        kChangedParams = 1u << 0,
        kChangedProgram = 1u << 1,
        kChangedProgramName = 1u << 2,
    };

    explicit CR4417VstEditorBase(AudioEffect* effect);
    ~CR4417VstEditorBase() override;

    // ---- Notifications from the core: any thread, atomics only ----
    // They take no lock, allocate nothing, call no host callback and touch no window.

    // Any thread, atomics only. Indexes outside 0..63 are ignored.
    virtual void OnParameterChanged(int32_t index, float value);
    // Any thread, atomics only.
    virtual void OnProgramChanged(int32_t program);
    // Any thread, atomics only. The UI reads the name from the core under the instance mutex.
    virtual void OnProgramNameChanged();

    // ---- UI thread (idle pass, UI lock held) ----
    // Takes and clears the kinds raised since the last call. Acquire order: values stored before
    // a kind was raised are visible once the kind is taken.
    uint32_t TakeChangeKinds() { return m_nChanges.exchange(0, std::memory_order_acquire); }
    // Takes and clears the parameters changed since the last call, bit i for parameter i.
    uint64_t TakeChangedParams() { return m_nChangedParams.exchange(0, std::memory_order_acquire); }
    // The latest program a notification named.
    int32_t GetPendingProgram() const { return m_nPendingProgram.load(std::memory_order_relaxed); }
    // The idle pass (on Windows the toolkit's idle thread, UI lock held): notes the tick and
    // hands the time since the previous pass to OnIdleElapsed.
    virtual void OnIdle();
    // UI thread, the idle pass: the time since the previous pass.
    virtual void OnIdleElapsed(uint32_t elapsedMs);

protected:
    // Any thread: publishes the pending values stored before it.
    void RaiseChange(uint32_t kinds) { m_nChanges.fetch_or(kinds, std::memory_order_release); }

    uint32_t m_nLatestTick;
    uint32_t m_nPreviousTick;

private:
    std::atomic<uint32_t> m_nChanges{0};
    std::atomic<uint64_t> m_nChangedParams{0};
    std::atomic<int32_t> m_nPendingProgram{0};
};
