#pragma once
// What an editor may place between the plug-in's host calls and the host.
//
// A host may call back into the plug-in from inside any callback (a host answers an automate
// by reading the parameter's text, an updateDisplay by reading every program name), so UI code
// must never call the host while it holds a lock of its own. The calls UI code makes
// (automate, beginEdit, endEdit, updateDisplay, sizeWindow) therefore pass the gate, which may
// hold them back and deliver them later, in order, through AudioEffect::DeliverHostCall.
#include "vst/VstAbi.h"

class AudioEffect;

class HostCallGate
{
public:
    virtual ~HostCallGate() = default;
    // A deferrable call (IsDeferrableHostCall). True: the gate took it and delivers it later (or
    // drops it, for an unmatched endEdit); false: the caller makes it now.
    virtual bool Route(AudioEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) = 0;
    // Just before every call that reaches the host, on the calling thread.
    virtual void BeforeHostCall(VstInt32 opcode) = 0;
};

constexpr bool IsDeferrableHostCall(VstInt32 opcode)
{
    return opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ||
        opcode == audioMasterUpdateDisplay || opcode == audioMasterSizeWindow;
}

// Whether the calling thread is inside one of the plug-in's audio callbacks (process,
// processReplacing, processEvents): there no call may be held back or delivered, and no lock
// but the instance mutex taken.
bool IsInAudioCallback();

// Marks the calling thread as inside an audio callback for the scope: the entry points' mark,
// and a test's stand-in for a host's audio thread.
class AudioCallbackScope
{
public:
    AudioCallbackScope();
    ~AudioCallbackScope();
    AudioCallbackScope(const AudioCallbackScope&) = delete;
    AudioCallbackScope& operator=(const AudioCallbackScope&) = delete;
};
