#pragma once
// What the sixteen row panels owe, written out control by control: the parameter each control
// moves (and the one it moves while Tempo Sync is on), its positions, its curve with the ends of a
// log taper and the value at its middle position, its key steps, the ZMod slot of an amount knob
// and where its pop-up opens. The panel tests, the window tests and the family tests all read it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dsp/effects/CFx002Dsp.h"
#include "dsp/effects/CFx011Dsp.h"
#include "dsp/effects/CFx013Dsp.h"
#include "dsp/effects/CFx014Dsp.h"
#include "dsp/effects/CFx020Dsp.h"
#include "dsp/effects/CFx023Dsp.h"
#include "dsp/effects/CFx044Dsp.h"
#include "dsp/effects/CFx049Dsp.h"
#include "dsp/effects/CFx091Dsp.h"
#include "dsp/effects/CFx200Dsp.h"
#include "dsp/effects/CFx201Dsp.h"
#include "dsp/effects/CFx999Dsp.h"
#include "dsp/effects/CFxReverbDsp.h"
#include "editor/skins/BitmapIds.h"

namespace nuvq::rowpaneltest
{

enum class Curve
{
    kLinear,
    kLog,       // lo * (hi / lo)^t, normalised over lo..hi
    kStepped,   // the parameter has fewer steps than the knob positions: a position snaps to its step
    kToggle,    // a press flips the parameter; lit while on
    kInverted,  // lit while off
    kStates,    // presses step through max + 1 states
    kSlide,     // a slide switch of two positions
    kNote,      // an LCD of base notes
    kTimes,     // an LCD of counts
};

struct RowControl
{
    const char* kind;
    int index;
    int32_t param;
    Curve curve;
    int32_t max;    // last position (knobs) or last state (switches)
    double lo, hi;  // kLog
    double mid;     // value at position max / 2 (kLinear, kLog)
    int32_t coarseKey, fineKey;
    int zmodSlot = -1;       // amount knobs: the slot whose ring it shows
    int32_t popupX = -1;     // amount knobs: where a double click opens the ZMod pop-up
    bool noAmount = false;   // the slot has no amount: the ring spans the knob
    int32_t synced = -1;     // the parameter while Tempo Sync is on (-1: param in both states)
    double snapAbove = 1.0;  // a log taper: values set above this become 1

    int32_t SyncedParam() const { return synced >= 0 ? synced : param; }
    bool IsKnob() const { return std::string(kind) == "knob" || std::string(kind) == "akno"; }
    bool IsAmountKnob() const { return std::string(kind) == "akno"; }
    bool HasCurve() const { return curve == Curve::kLinear || curve == Curve::kLog; }
};

// Table entries by what they are.
inline RowControl Knob(int index, int32_t param, int32_t max, int32_t coarseKey = 10, int32_t fineKey = 1)
{
    return {"knob", index, param, Curve::kLinear, max, 0, 0, 0.5, coarseKey, fineKey};
}
inline RowControl LogKnob(int index, int32_t param, double lo, double hi, double mid)
{
    return {"knob", index, param, Curve::kLog, 1000, lo, hi, mid, 10, 1};
}
inline RowControl SteppedKnob(int index, int32_t param, int32_t max, int32_t coarseKey = 10, int32_t fineKey = 1)
{
    return {"knob", index, param, Curve::kStepped, max, 0, 0, 0, coarseKey, fineKey};
}
inline RowControl Amount(int index, int32_t param, int slot, int32_t popupX)
{
    return {"akno", index, param, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1, slot, popupX};
}
inline RowControl Led(int index, int32_t param, Curve curve = Curve::kToggle)
{
    return {"led ", index, param, curve, 1, 0, 0, 0, 0, 0};
}
inline RowControl PushSwitch(int index, int32_t param, int32_t lastState)
{
    return {"swit", index, param, Curve::kStates, lastState, 0, 0, 0, 0, 0};
}
inline RowControl SlideSwitch(int32_t param) { return {"slsw", 0, param, Curve::kSlide, 1, 0, 0, 0, 0, 0}; }
inline RowControl Lcd(int index, int32_t param, Curve curve) { return {"lcd ", index, param, curve, 0, 0, 0, 0, 0, 0}; }
// An amount knob whose slot has no amount.
inline RowControl NoAmount(RowControl c)
{
    c.noAmount = true;
    return c;
}
// A knob that moves `synced` while Tempo Sync is on.
inline RowControl Synced(RowControl c, int32_t synced)
{
    c.synced = synced;
    return c;
}
inline RowControl WithLog(RowControl c, double lo, double hi, double mid, double snapAbove = 1.0)
{
    c.curve = Curve::kLog;
    c.lo = lo;
    c.hi = hi;
    c.mid = mid;
    c.snapAbove = snapAbove;
    return c;
}

// How a screenshot sets the panel away from its defaults (each family was recorded its own way).
enum class Pose
{
    kAfterOpen,  // knobs at 0.7 and switches at 0.4 once the panel is open, meters ticked
    kSpread,     // own parameters spread over 0.15..0.85, amount knobs modulated, before opening
    kThirds,     // own parameters from 0.3 up by index, Tempo Sync on in the dark skins, before opening
};

struct RowPanel
{
    const char* name;  // screenshot name
    int32_t type;      // effect type
    int32_t firstBackground;
    int32_t sync;             // the Tempo Sync parameter, -1 none
    bool revertsOnCtrlClick;  // every own control, not only the common ones
    Pose pose;
    std::vector<RowControl> controls;

    bool HasAmountKnob() const
    {
        for (const RowControl& c : controls)
            if (c.IsAmountKnob())
                return true;
        return false;
    }
};

// A panel by its screenshot name in gtest's messages.
inline void PrintTo(const RowPanel& panel, std::ostream* os) { *os << panel.name; }

// The value a knob position gives, worked out in double precision.
inline double ExpectedValue(const RowControl& c, int32_t position)
{
    const double t = static_cast<double>(position) / c.max;
    if (c.curve != Curve::kLog)
        return t;
    const double value = (c.lo * std::pow(c.hi / c.lo, t) - c.lo) / (c.hi - c.lo);
    return value > c.snapAbove ? 1.0 : value;
}

// The middle of 20 Hz .. 20001 Hz, 1 Hz .. 5300 Hz and 0.1 s .. 10 s: the geometric means.
constexpr double kHighDampMid = 0.030653;
constexpr double kLowDampMid = 0.013550;
constexpr double kReverbTimeMid = 0.9 / 9.9;

inline std::vector<RowControl> ReverbControls()
{
    using R = CFxReverbDsp;
    return {Knob(0, R::kPreDelay, 1000), Knob(1, R::kPreDelayThru, 1000), Knob(2, R::kTrim, 1200),
        Knob(3, R::kHighGain, 1500), Knob(4, R::kLowGain, 1500), LogKnob(5, R::kHighDamp, 20, 20001, kHighDampMid),
        LogKnob(6, R::kReverbTime, 0.1, 10, kReverbTimeMid)};
}

// An LFO panel's own knobs, then what every LFO panel has: the rate amount knob (turning over to
// LFO Times while Tempo Sync is on), the slide switch, the Tempo Sync LED and the base-note LCD.
template <class Dsp>
std::vector<RowControl> LfoControls(std::vector<RowControl> own, const RowControl& rate, int32_t slideParam)
{
    own.push_back(Synced(rate, Dsp::kLfoTimes));
    own.push_back(SlideSwitch(slideParam));
    own.push_back(Led(0, Dsp::kTempoSync));
    own.push_back(Lcd(0, Dsp::kBaseNote, Curve::kNote));
    return own;
}

inline const std::vector<RowPanel>& RowPanels()
{
    using namespace nuvq::skins;
    static const std::vector<RowPanel> panels = {
        {"dyna-compressor", 1, kFx002BackMainLeft, -1, true, Pose::kAfterOpen,
            {Knob(0, CFx002Dsp::kTrim, 1200, 5), Knob(1, CFx002Dsp::kHighGain, 1500, 5),
                Knob(2, CFx002Dsp::kLowGain, 1500, 5),
                // 1..500 ms: the middle is sqrt(500) ms.
                LogKnob(3, CFx002Dsp::kAttack, 1, 500, 0.0428), Knob(4, CFx002Dsp::kSensitivity, 990),
                Amount(0, CFx002Dsp::kOutputLevel, 0, 241), Led(0, CFx002Dsp::kLink, Curve::kInverted)}},
        {"compressor", 2, kFx200BackMainLeft, -1, true, Pose::kAfterOpen,
            {LogKnob(0, CFx200Dsp::kSidechainFreq, 20, 12001, 0.0392), Knob(1, CFx200Dsp::kSidechainQ, 1900),
                Knob(2, CFx200Dsp::kThreshold, 1000), Knob(3, CFx200Dsp::kRatio, 1000),
                LogKnob(4, CFx200Dsp::kAttack, 0.1, 500, 0.01394), LogKnob(5, CFx200Dsp::kRelease, 1, 5000, 0.013945),
                Knob(6, CFx200Dsp::kKneeWidth, 1500), Knob(7, CFx200Dsp::kOutputGain, 1000),
                Led(0, CFx200Dsp::kSidechain), Led(1, CFx200Dsp::kLookahead), Led(2, CFx200Dsp::kTriggerMonitor),
                PushSwitch(0, CFx200Dsp::kEnvelopeSource, 3), PushSwitch(1, CFx200Dsp::kEnvelopeDetect, 1),
                PushSwitch(2, CFx200Dsp::kSidechainType, 3)}},
        {"multi-band-limiter", 3, kFx091BackMainLeft, -1, true, Pose::kAfterOpen,
            {Knob(0, CFx091Dsp::kRatio, 1000), Knob(1, CFx091Dsp::kThreshold, 1000),
                // 0.1..500 ms: the middle is about 7.07 ms.
                LogKnob(2, CFx091Dsp::kAttack, 0.1, 500, 0.0139), LogKnob(3, CFx091Dsp::kRelease, 1, 5000, 0.013945),
                Knob(4, CFx091Dsp::kLowOffset, 1000), Knob(5, CFx091Dsp::kMidOffset, 1000),
                Knob(6, CFx091Dsp::kHighOffset, 1000), Amount(0, CFx091Dsp::kGainAdjust, 0, 246)}},
        {"mastering-limiter", 4, kFx201BackMainLeft, -1, true, Pose::kAfterOpen,
            {Knob(0, CFx201Dsp::kThreshold, 1500), Knob(1, CFx201Dsp::kCeiling, 1500),
                // 0.01..1000 ms: the middle is about 3.16 ms.
                LogKnob(2, CFx201Dsp::kRelease, 0.01, 1000, 0.00315)}},
        {"exciter", 7, kFx011BackMainLeft, -1, true, Pose::kSpread,
            {Knob(0, CFx011Dsp::kTrim, 1200), Knob(1, CFx011Dsp::kLowGain, 1500), Knob(2, CFx011Dsp::kHighGain, 1500),
                Knob(3, CFx011Dsp::kDelayLeft, 1000), Knob(4, CFx011Dsp::kDelayRight, 1000),
                Amount(0, CFx011Dsp::kBlend, 0, 147), Amount(1, CFx011Dsp::kPoint, 1, 147),
                Amount(2, CFx011Dsp::kDepth, 2, 245)}},
        {"decimator", 9, kFx014BackMainLeft, -1, true, Pose::kSpread,
            {LogKnob(0, CFx014Dsp::kHighDamp, 20, 20001, kHighDampMid), SteppedKnob(1, CFx014Dsp::kResolution, 1000),
                // 1000..48010 Hz, the top zone from 0.96 the full 48 kHz.
                WithLog(Amount(0, CFx014Dsp::kSampleRate, 0, 119), 1000, 48010, 0.12612, 0.96),
                Amount(1, CFx014Dsp::kOutputLevel, 1, 229), Amount(2, CFx014Dsp::kLfoFreq, 2, 173),
                Amount(3, CFx014Dsp::kLfoDepth, 3, 173), Led(0, CFx014Dsp::kPreLpf)}},
        {"ensemble", 12, kFx999BackMainLeft, -1, false, Pose::kSpread,
            {LogKnob(0, CFx999Dsp::kHighDamp, 20, 20001, kHighDampMid), Knob(1, CFx999Dsp::kStereo, 1000),
                Amount(0, CFx999Dsp::kIntensity, 1, 215)}},
        {"reverb-hall", 16, kFx052BackMainLeft, -1, true, Pose::kSpread, ReverbControls()},
        {"reverb-smooth-hall", 17, kFx052BackMainLeft, -1, true, Pose::kSpread, ReverbControls()},
        {"reverb-wet-plate", 18, kFx052BackMainLeft, -1, true, Pose::kSpread, ReverbControls()},
        {"reverb-dry-plate", 19, kFx052BackMainLeft, -1, true, Pose::kSpread, ReverbControls()},
        {"talking-modulator", 8, kFx013BackMainLeft, CFx013Dsp::kTempoSync, false, Pose::kThirds,
            LfoControls<CFx013Dsp>(
                {SteppedKnob(0, CFx013Dsp::kVoiceTop, 1000, 250, 250),
                    SteppedKnob(1, CFx013Dsp::kVoiceCenter, 1000, 250, 250),
                    SteppedKnob(2, CFx013Dsp::kVoiceBottom, 1000, 250, 250),
                    Knob(3, CFx013Dsp::kFormantShift, 1000, 5, 1), Knob(4, CFx013Dsp::kResonance, 1000),
                    NoAmount(Amount(0, CFx013Dsp::kManualVoice, 0, 149))},
                Amount(1, CFx013Dsp::kLfoFreq, 1, 105), CFx013Dsp::kSweepMode)},
        {"flanger", 10, kFx020BackMainLeft, CFx020Dsp::kTempoSync, false, Pose::kThirds,
            LfoControls<CFx020Dsp>(
                {Knob(0, CFx020Dsp::kLfoShape, 1000), Knob(1, CFx020Dsp::kLfoPhase, 1800),
                    Knob(2, CFx020Dsp::kDelayTime, 1000), Knob(3, CFx020Dsp::kDepth, 1000),
                    Knob(4, CFx020Dsp::kFeedback, 1000), LogKnob(5, CFx020Dsp::kHighDamp, 20, 20001, kHighDampMid)},
                Amount(0, CFx020Dsp::kLfoFreq, 0, 149), CFx020Dsp::kLfoWaveform)},
        {"phaser", 11, kFx023BackMainLeft, CFx023Dsp::kTempoSync, false, Pose::kThirds,
            LfoControls<CFx023Dsp>(
                {Knob(0, CFx023Dsp::kLfoShape, 1000), Knob(1, CFx023Dsp::kLfoPhase, 1800),
                    Knob(2, CFx023Dsp::kManual, 1000), Knob(3, CFx023Dsp::kResonance, 1000),
                    LogKnob(4, CFx023Dsp::kHighDamp, 20, 20001, kHighDampMid), Amount(1, CFx023Dsp::kDepth, 1, 199)},
                Amount(0, CFx023Dsp::kLfoFreq, 0, 149), CFx023Dsp::kLfoWaveform)},
        {"stereo-cross-delay", 14, kFx044BackMainLeft, CFx044Dsp::kTempoSync, true, Pose::kThirds,
            {Synced(SteppedKnob(0, CFx044Dsp::kLeftDelayTime, 1360), CFx044Dsp::kLeftTimes),
                Synced(SteppedKnob(1, CFx044Dsp::kRightDelayTime, 1360), CFx044Dsp::kRightTimes),
                LogKnob(2, CFx044Dsp::kHighDamp, 20, 20001, kHighDampMid),
                LogKnob(3, CFx044Dsp::kLowDamp, 1, 5300, kLowDampMid), Knob(4, CFx044Dsp::kSpread, 1000),
                Amount(0, CFx044Dsp::kLeftFeedback, 0, 100), Amount(1, CFx044Dsp::kRightFeedback, 1, 281),
                Amount(2, CFx044Dsp::kInputTrim, 2, 184), SlideSwitch(CFx044Dsp::kMode), Led(0, CFx044Dsp::kTempoSync),
                Lcd(0, CFx044Dsp::kBaseNote, Curve::kNote)}},
        {"lcr-bpm-delay", 15, kFx049BackMainLeft, -1, true, Pose::kThirds,
            {Knob(0, CFx049Dsp::kLeftLevel, 1000), Knob(1, CFx049Dsp::kLeftLevel + 3, 1000),
                Knob(2, CFx049Dsp::kRightLevel, 1000), Knob(3, CFx049Dsp::kSpread, 1000),
                LogKnob(4, CFx049Dsp::kHighDamp, 20, 20001, kHighDampMid),
                LogKnob(5, CFx049Dsp::kLowDamp, 1, 5300, kLowDampMid), Amount(0, CFx049Dsp::kInputTrim, 1, 190),
                Amount(1, CFx049Dsp::kFeedback, 0, 213), Lcd(0, CFx049Dsp::kLeftNote, Curve::kNote),
                Lcd(1, CFx049Dsp::kLeftTimes, Curve::kTimes), Lcd(2, CFx049Dsp::kLeftNote + 3, Curve::kNote),
                Lcd(3, CFx049Dsp::kLeftTimes + 3, Curve::kTimes), Lcd(4, CFx049Dsp::kLeftNote + 6, Curve::kNote),
                Lcd(5, CFx049Dsp::kLeftTimes + 6, Curve::kTimes)}},
    };
    return panels;
}

// The panel of an effect type.
inline const RowPanel& RowPanelOf(int32_t type)
{
    for (const RowPanel& p : RowPanels())
        if (p.type == type)
            return p;
    ADD_FAILURE() << "no row panel for effect type " << type;
    return RowPanels()[0];
}

inline uint32_t KindOf(const char* kind)
{
    uint32_t tag = 0;
    for (int i = 0; i < 4; ++i)
        tag = tag << 8 | static_cast<uint8_t>(kind[i]);
    return tag;
}

inline std::string Name(const RowControl& c) { return std::string(c.kind) + std::to_string(c.index); }

// A test's name for a panel: its screenshot name in gtest's spelling.
inline std::string CaseName(const ::testing::TestParamInfo<RowPanel>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}

}  // namespace nuvq::rowpaneltest
