#pragma once
// CR4417VstEditorBase: the editor base of the plug-in: the toolkit's window editor (window,
// layers, idle thread) with idle ticks and elapsed time, and the mailbox of the core's change
// notifications (core/CR4417FxEditorMailbox.h). Nothing suspends the idle thread around audio
// blocks (a thread stopped inside the heap, loader or GDI lock would deadlock the audio thread):
// the idle pass keeps away from a running block by a short try-lock of the instance mutex and
// draws without it.

#include <cstdint>

#include "core/CR4417FxEditorMailbox.h"
#include "editor/COrvVstEditor.h"

class CR4417VstEditorBase : public COrvVstEditor, public CR4417FxEditorMailbox
{
public:
    explicit CR4417VstEditorBase(AudioEffect* effect);
    ~CR4417VstEditorBase() override;

    // ---- UI thread (idle pass, UI lock held) ----
    // The idle pass (the toolkit's idle thread, UI lock held): notes the tick and hands the time
    // since the previous pass to OnIdleElapsed.
    void OnIdle() override;
    // UI thread, the idle pass: the time since the previous pass.
    virtual void OnIdleElapsed(uint32_t elapsedMs);

protected:
    uint32_t m_nLatestTick;
    uint32_t m_nPreviousTick;
};
