// MIDI input and the thirteen ZMod sources: the receive filter, the dispatch by message kind,
// the controller state, and the writes of a source value into every slot that follows it.
//
// Everything here runs inside processEvents on the host's audio thread with the instance mutex
// held (the mutex is recursive, so a program change may select the program in place). Nothing
// allocates, and what reaches the editor only sets flags.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"

namespace
{
enum ZModSourceIndex : int32_t
{
    kSourceOff = 0,
    kSourceGate1 = 1,
    kSourceGate1Damper = 2,
    kSourceGate2 = 3,
    kSourceGate2Damper = 4,
    kSourceNoteNumber = 5,
    kSourceVelocity = 6,
    kSourceAfterTouch = 7,
    kSourcePitchBend = 8,
    kSourceCC1 = kFirstCCZModSource,
};

constexpr float kGateOn = 1.0f;
// 0.5 is "no modulation": the effects use value x 2 - 1.
constexpr float kNoModulation = 0.5f;
constexpr int32_t kDamperDown = 64;
constexpr int32_t kCCDamper = 64;

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;

// The first nine sources as the menus and the ZMod layer show them; CC1-CC4 show the name of
// their controller instead.
const char* const kZModSourceShortNames[kSourceCC1] = {
    "Off",
    "Gate 1",
    "Gate 1 + Dmp",
    "Gate 2",
    "Gate 2 + Dmp",
    "Note No.",
    "Velocity",
    "After T.",
    "Pitch Bend",
};

struct ControllerName
{
    int32_t cc;
    const char* name;
};

// Controllers 0-95 read "CC" and their number; these add a name after a colon.
constexpr ControllerName kControllerNames[] = {
    {0, "Bank Select"},
    {1, "Modulation"},
    {2, "Breath"},
    {4, "Foot Ctrl"},
    {5, "Porta Time"},
    {6, "Data Entry"},
    {7, "Volume"},
    {10, "Pan"},
    {11, "Expression"},
    {12, "FX 1 Ctrl"},
    {13, "FX 2 Ctrl"},
    {64, "Damper Pedal"},
    {65, "Porta Switch"},
    {66, "Sostenuto Pedal"},
    {67, "Soft Pedal"},
    {91, "FX 1 Depth"},
    {92, "FX 2 Depth"},
    {93, "FX 3 Depth"},
    {94, "FX 4 Depth"},
    {95, "FX 5 Depth"},
};

const char* ControllerNameOf(int32_t cc)
{
    for (const ControllerName& entry : kControllerNames)
        if (entry.cc == cc)
            return entry.name;
    return nullptr;
}

// A 7-bit MIDI value 0..127 as 0..1, with 0 and 1 both at the bottom.
float SevenBitToValue(int32_t value) { return StepToValue(value - 1, 127, 0); }
}  // namespace

// ---- Dispatch (plug-in object base) ----------------------------------------------------------

void CR4417VstBase::OnMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames)
{
    if (!FilterMidiMessage(status))
        DispatchMidiMessage(status, data1, data2, deltaFrames);
}

void CR4417VstBase::DispatchMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames)
{
    // Internal callers bypass processEvents, so the data bytes are masked here as well.
    data1 &= 0x7F;
    data2 &= 0x7F;
    switch (status & 0xF0)
    {
    case kNoteOff:
        OnNoteOff(status, data1, data2);
        break;
    case kNoteOn:
        if (data2 != 0)
            OnNoteOn(status, data1, data2);
        else
            OnNoteOff(status, data1, 0);
        break;
    case kControlChange:
        OnControlChange(status, data1, data2, deltaFrames);
        break;
    case kProgramChange:
        OnProgramChange(status, data1);
        break;
    case kChannelPressure:
        OnChannelPressure(status, data1);
        break;
    case kPitchBend:
        OnPitchBend(status, data1, data2);
        break;
    default:
        break;  // polyphonic pressure, system messages and stray data bytes
    }
}

void CR4417VstBase::OnControlChange(uint8_t status, uint8_t cc, uint8_t value, VstInt32 deltaFrames)
{
    switch (cc)
    {
    case 6:
        OnDataEntry(status, value);
        break;
    case 98:
        OnNrpnLsb(status, value);
        break;
    case 99:
        OnNrpnMsb(status, value);
        break;
    case 100:
        OnRpnLsb(status, value);
        break;
    case 101:
        OnRpnMsb(status, value);
        break;
    case 120:
        OnAllSoundOff(status, value);
        break;
    case 121:
        OnResetAllControllers(status, value);
        break;
    case 122:
        OnLocalControl(status, value);
        break;
    case 123:
        OnAllNotesOff(status, value);
        break;
    case 124:
        OnOmniOff(status, value);
        break;
    case 125:
        OnOmniOn(status, value);
        break;
    case 126:
        OnMonoOn(status, value);
        break;
    case 127:
        OnPolyOn(status, value);
        break;
    default:
        OnController(status, cc, value, deltaFrames);
        break;
    }
}

// SetProgram takes the instance mutex again (it is recursive) and tells the editor only
// through flags, so the program changes in place on the audio thread; the host hears of it
// when processEvents has let the mutex go.
void CR4417VstBase::OnProgramChange(uint8_t, uint8_t program)
{
    SetProgram(program);
    m_bMidiProgramChanged = true;
}

// ---- Receive switches and controller state -----------------------------------------------------

bool CR4417FxVst::FilterMidiMessage(uint8_t status)
{
    const uint8_t* receive = m_Bank.global.receive;
    switch (status & 0xF0)
    {
    case kControlChange:
        return receive[0] == 0;
    case kProgramChange:
        return receive[1] == 0;
    case kChannelPressure:
        return receive[2] == 0;
    default:
        return false;
    }
}

void CR4417FxVst::OnNoteOn(uint8_t, uint8_t note, uint8_t velocity)
{
    if (m_nHeldNotes < INT32_MAX)
        ++m_nHeldNotes;
    if (m_nHeldNotes == 1)
    {
        SetZModSourceValue(kSourceGate1, kGateOn);
        SetZModSourceValue(kSourceGate1Damper, kGateOn);
    }
    // Gate 2 drops and rises again on every note, so an effect that watches it sees a retrigger.
    SetZModSourceValue(kSourceGate2, kNoModulation);
    SetZModSourceValue(kSourceGate2, kGateOn);
    SetZModSourceValue(kSourceGate2Damper, kNoModulation);
    SetZModSourceValue(kSourceGate2Damper, kGateOn);
    SetZModSourceValue(kSourceNoteNumber, SevenBitToValue(note & 0x7F));
    SetZModSourceValue(kSourceVelocity, SevenBitToValue(velocity & 0x7F));
}

void CR4417FxVst::OnNoteOff(uint8_t, uint8_t, uint8_t)
{
    if (m_nHeldNotes > 0)
        --m_nHeldNotes;
    if (m_nHeldNotes != 0)
        return;
    const bool damperUp = m_nDamper < kDamperDown;
    SetZModSourceValue(kSourceGate1, kNoModulation);
    if (damperUp)
        SetZModSourceValue(kSourceGate1Damper, kNoModulation);
    SetZModSourceValue(kSourceGate2, kNoModulation);
    if (damperUp)
        SetZModSourceValue(kSourceGate2Damper, kNoModulation);
}

void CR4417FxVst::OnController(uint8_t, uint8_t cc, uint8_t value, VstInt32 deltaFrames)
{
    cc &= 0x7F;
    value &= 0x7F;
    m_abCCValue[cc] = value;
    if (cc == kCCDamper)
    {
        // Releasing the pedal ends the damper gates once no key holds them; pressing it changes
        // no gate.
        const int32_t old = m_nDamper;
        m_nDamper = value;
        if (old >= kDamperDown && value < kDamperDown && m_nHeldNotes == 0)
        {
            SetZModSourceValue(kSourceGate1Damper, kNoModulation);
            SetZModSourceValue(kSourceGate2Damper, kNoModulation);
        }
    }
    UpdateCCSources(cc, value, deltaFrames);
}

void CR4417FxVst::OnChannelPressure(uint8_t, uint8_t pressure)
{
    m_nChannelPressure = pressure & 0x7F;
    SetZModSourceValue(kSourceAfterTouch, SevenBitToValue(m_nChannelPressure) * 0.5f + 0.5f);
}

void CR4417FxVst::OnPitchBend(uint8_t, uint8_t lsb, uint8_t msb)
{
    m_nPitchBend = (lsb & 0x7F) | ((msb & 0x7F) << 7);
    // 14 bits with 0 and 1 both at the bottom, so the centre 8192 lands exactly on 0.5.
    SetZModSourceValue(kSourcePitchBend, StepToValue(m_nPitchBend - 1, 16383, 0));
}

// The gate sources keep their values until the next note event.
void CR4417FxVst::OnAllSoundOff(uint8_t, uint8_t) { m_nHeldNotes = 0; }

void CR4417FxVst::OnAllNotesOff(uint8_t, uint8_t) { m_nHeldNotes = 0; }

void CR4417FxVst::OnResetAllControllers(uint8_t, uint8_t) { ResetControllers(); }

void CR4417FxVst::ResetControllers()
{
    std::memset(m_abCCValue, 0, sizeof m_abCCValue);
    // Each assigned CC source back to "no modulation" (64 bipolar, 0 unipolar). This goes to the
    // controller hook itself: through the channel-mode switch a source assigned to CC 121 would
    // reset again without end, and one on CC 120 or 123 would drop the held notes.
    for (int32_t i = 0; i < kNumCCSources; ++i)
    {
        const uint8_t assigned = m_Bank.global.ccAssign[i];
        const uint8_t cc = assigned & 0x7F;
        if (cc != kCCNone)
            OnController(kControlChange, cc, (assigned & kCCBipolar) ? 64 : 0, 0);
    }
    // Past the receive filter: a reset must reach the state whatever is received.
    DispatchMidiMessage(kControlChange, kCCDamper, 0, 0);
    DispatchMidiMessage(kPitchBend, 0, 64, 0);
    DispatchMidiMessage(kChannelPressure, 0, 0, 0);
    // The neutral values just written are no controller positions.
    for (bool& live : m_abCCSourceLive)
        live = false;
}

void CR4417FxVst::NoteCCAssignment(int32_t slot, uint8_t assigned)
{
    // A source given another controller has received nothing of it yet.
    if (slot >= 0 && slot < kNumCCSources && (m_Bank.global.ccAssign[slot] & 0x7F) != (assigned & 0x7F))
        m_abCCSourceLive[slot] = false;
}

void CR4417FxVst::ResendControllerState()
{
    // A new effect starts from its program's ZMod values; the controllers still stand where
    // they were, so their sources are written again. Gates, note number and velocity are not.
    // A source whose controller has not been received since its assignment or the last reset
    // keeps the program's value: the stored position would be stale, or no position at all.
    // Writing a standing position again is no edit (the controller did not move, and a store
    // keeps the ZMod values as "no modulation" anyway): it leaves the modified flag to whoever
    // filled the edit buffer, so a loaded bank is marked the same whichever effect played before.
    const bool resending = m_bResendingControllers;
    m_bResendingControllers = true;
    for (int32_t i = 0; i < kNumCCSources; ++i)
    {
        if (!m_abCCSourceLive[i])
            continue;
        const uint8_t cc = m_Bank.global.ccAssign[i] & 0x7F;
        UpdateCCSources(cc, m_abCCValue[cc], 0);
    }
    OnChannelPressure(kChannelPressure, static_cast<uint8_t>(m_nChannelPressure));
    OnPitchBend(
        kPitchBend, static_cast<uint8_t>(m_nPitchBend & 0x7F), static_cast<uint8_t>((m_nPitchBend >> 7) & 0x7F));
    m_bResendingControllers = resending;
}

// ---- Source values -----------------------------------------------------------------------------

void CR4417FxVst::UpdateCCSources(int32_t cc, int32_t value, VstInt32)
{
    // An unassigned source (controller number 0x7F) matches nothing: otherwise sending the state
    // of "controller 127" would push its value into every slot following that source.
    for (int32_t i = 0; i < kNumCCSources; ++i)
    {
        const uint8_t assigned = m_Bank.global.ccAssign[i];
        const int32_t number = assigned & 0x7F;
        if (number == kCCNone || number != cc)
            continue;
        float v = SevenBitToValue(value);
        if (!(assigned & kCCBipolar))
            v = v * 0.5f + 0.5f;
        m_abCCSourceLive[i] = true;
        SetZModSourceValue(kSourceCC1 + i, v);
        return;
    }
}

void CR4417FxVst::SetZModSourceValue(int32_t source, float value)
{
    if (source <= kSourceOff || source >= kNumZModSources || !CurDsp())
        return;
    // Sample offset 0: a source change takes effect from the start of the block being processed,
    // and each write is an ordinary parameter change (edit buffer, modified flag, editor flag).
    if (ValueToStep(m_EditBuffer.param[kParamDryWetZModSource], kNumZModSources, 0) == source)
    {
        SetParameter(kParamDryWetZModValue, value, 0);
        RequestDisplayUpdate(false);
    }
    for (int32_t n = 0; n < kNumZModSlots; ++n)
    {
        if (ValueToStep(m_EditBuffer.param[ZModSourceParam(n)], kNumZModSources, 0) == source)
        {
            SetParameter(ZModValueParam(n), value, 0);
            RequestDisplayUpdate(false);
        }
    }
}

// ---- Names -------------------------------------------------------------------------------------

void CR4417FxVst::GetCCName(int32_t cc, char* text, int32_t maxLen)
{
    if (!text || maxLen <= 0)
        return;
    const size_t size = static_cast<size_t>(maxLen);
    if (cc < 0 || cc >= kNamedControllers)
    {
        std::snprintf(text, size, "%s", "CC None");
        return;
    }
    if (const char* name = ControllerNameOf(cc))
        std::snprintf(text, size, "CC%2d:%s", static_cast<int>(cc), name);
    else
        std::snprintf(text, size, "CC%2d", static_cast<int>(cc));
}

// text holds at least 24 bytes.
void CR4417FxVst::GetZModSourceName(int32_t source, char* text)
{
    if (!text)
        return;
    // No lock, as GetGlobalParam: the editor's idle pass reads the names.
    if (source >= kSourceCC1 && source < kNumZModSources)
        GetCCName(GetGlobalParam(kGlobalFirstCCAssign + source - kSourceCC1) & 0x7F, text, kZModSourceNameBytes);
    else if (source >= kSourceOff && source < kSourceCC1)
        std::snprintf(text, kZModSourceNameBytes, "%s", kZModSourceShortNames[source]);
}
