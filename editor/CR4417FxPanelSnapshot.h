#pragma once
// CR4417FxPanelSnapshot: what the editor's panels and pop-ups show of the plug-in, copied from it
// while the instance lock is held. The audio thread writes the edit buffer, switches the current
// effect and moves its meters and display coefficients; the panels draw without the lock, so
// they read this copy, never the plug-in's live objects. A fixed-size value: taking it allocates
// nothing.
//
// CR4417FxPanelPass marks the part of the editor's idle pass that updates and draws the panels
// (after its one try-locked step has taken the snapshot). Inside it, a read of the plug-in's live
// accessors without the instance lock is a broken thread rule (core/LiveReadCheck.h).
#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/EffectParams.h"
#include "dsp/common/FilterCoefs.h"
#include "vst/VstAbi.h"

class CR4417FxVst;

struct CR4417FxPanelSnapshot
{
    static constexpr int kNumMeters = 4;

    float params[kNumParams] = {};  // the edit buffer's values, as getParameter gives them
    float meters[kNumMeters] = {};  // input left, right, output left, right
    int32_t program = 0;
    int32_t effectCode = 0;   // the edit buffer's effect
    int32_t runningCode = 0;  // the effect that runs now (an effect change fades the old one out first)
    float sampleRate = 0.0f;
    char programName[kVstMaxProgNameLen + 1] = {};
    // The running effect's response-curve sections and their count (CR4417FxDsp::GetDisplayBands;
    // 0 for an effect without a curve).
    FilterCoefs eqBands[CR4417FxDsp::kMaxDisplayBands] = {};
    int32_t eqBandCount = 0;

    // A parameter's value; 0 outside 0..63.
    float Param(int32_t index) const { return index >= 0 && index < kNumParams ? params[index] : 0.0f; }
    // Instance lock held by the caller. Everything but the meters: the plug-in counts a meter
    // read as taken (the audio thread starts its next peak from zero), so only the pass that
    // shows them reads them (TakeMeters).
    void TakeValues(CR4417FxVst& plugin);
    void TakeMeters(CR4417FxVst& plugin);
};

class CR4417FxPanelPass
{
public:
    CR4417FxPanelPass();
    ~CR4417FxPanelPass();
    CR4417FxPanelPass(const CR4417FxPanelPass&) = delete;
    CR4417FxPanelPass& operator=(const CR4417FxPanelPass&) = delete;
    // Whether the calling thread is inside a panel pass.
    static bool IsRunning();
    // The check the editor installs into the plug-in's live accessors: inside a panel pass, only
    // with the instance lock held by the same thread.
    static void CheckLiveRead(const char* what);
};
