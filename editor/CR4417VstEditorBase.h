#pragma once
// CR4417VstEditorBase: the editor base of the plug-in: idle ticks with elapsed time, the change
// notifications, and the idle thread's suspension points around audio blocks.

#include <cstdint>

#include "vst/AEffEditor.h"

class CR4417VstEditorBase : public AEffEditor
{
public:
    explicit CR4417VstEditorBase(AudioEffect* effect);
    ~CR4417VstEditorBase() override;

    // Called by the audio road around every block, under the instance mutex. They never suspend
    // an OS thread: a thread stopped inside the heap, loader or GDI lock would deadlock the audio
    // thread. The idle pass keeps away from a running block by a try-lock on the instance mutex.
    void SuspendIdleThread() {}
    void ResumeIdleThread() {}

    virtual void OnIdleElapsed(uint32_t elapsedMs);
    virtual void OnParameterChanged(int32_t index, float value) { OnParameterChanged(index, value, true); }
    virtual void OnProgramChanged(int32_t program) { OnProgramChanged(program, true); }
    virtual void OnProgramNameChanged(const char* name) { OnProgramNameChanged(name, true); }
    virtual void OnParameterChanged(int32_t, float, bool) {}
    virtual void OnProgramChanged(int32_t, bool) {}
    virtual void OnProgramNameChanged(const char*, bool) {}

protected:
    uint32_t m_nLatestTick;
    uint32_t m_nPreviousTick;
};
