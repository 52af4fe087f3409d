/*
 * Stores the LFO rate group's five members, turns them into a rate in hertz, gives the texts that
 * the rows leave to code, and converts a rate or an L-R angle into the unsigned 32-bit phase words
 * the stages add up. Set takes each member's value in its row's unit, and RateHz then reads the
 * stored members with the host tempo and the rate slot's ZMod values.
 */
#include "dsp/families/LfoRateGroup.h"

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

void LfoRateGroup::Reset(float defaultFreqKnob)
{
    m_bTempoSync = IsSwitchOn(kLfoTempoSyncRow.defaultValue);
    m_fTempo = kLfoTempoRow.defaultValue;
    m_nNoteIndex = static_cast<int>(LfoBaseNoteRow().defaultValue);
    m_nTimes = static_cast<int>(kLfoTimesRow.defaultValue);
    m_fFreqKnob = defaultFreqKnob;
}

// Stepped members are truncated to int. An unknown member is ignored.
void LfoRateGroup::Set(Member member, float physical)
{
    switch (member)
    {
    case kFreq:
        m_fFreqKnob = physical;
        return;
    case kTempoSync:
        m_bTempoSync = physical != 0.0f;
        return;
    case kTempo:
        m_fTempo = physical;
        return;
    case kBaseNote:
        m_nNoteIndex = static_cast<int>(physical);
        return;
    case kTimes:
        m_nTimes = static_cast<int>(physical);
        return;
    default:
        return;
    }
}

float LfoRateGroup::RateHz(float hostBpm, float zmodAmount, float zmodBipolar) const
{
    if (m_bTempoSync)
    {
        // The row's default of 19 BPM lies below kLfoHostTempoBelow, so a fresh group follows the
        // host tempo.
        const float bpm = m_fTempo >= kLfoHostTempoBelow ? m_fTempo : hostBpm;
        // Answers 0 for a tempo of 0 or a non-finite one: the LFO then stands still.
        return NoteLengthToRate(bpm, m_nNoteIndex, static_cast<float>(m_nTimes));
    }
    // The amount spans -115 .. 115 at full modulation. The bipolar value scales it, and its offset
    // curve is added to the knob's rate.
    const float a = DenormalizeRange(zmodAmount, -115.0f, 115.0f);
    float rate = LfoRateCurve(m_fFreqKnob) + LfoRateOffsetCurve(a * zmodBipolar);
    // NaN lands on the lower bound.
    rate = rate > kLfoMinRateHz ? rate : kLfoMinRateHz;
    return rate < kLfoMaxRateHz ? rate : kLfoMaxRateHz;
}

void LfoRateGroup::Display(Member member, float value, char* text)
{
    switch (member)
    {
    case kFreq:
        FormatFix2d3(LfoRateCurve(DenormalizeRange(value, kLfoFreqKnobMin, kLfoFreqKnobMax)), text);
        return;
    case kTempo:
        FormatBpm(DenormalizeRange(value, kLfoTempoRow.minimum, kLfoTempoRow.maximum), text);
        return;
    case kBaseNote:
        FormatNoteShort(value, text);
        return;
    default:
        text[0] = '\0';
        return;
    }
}

float LfoRateGroup::ZModRateOffsetHz(float amountValue)
{
    return LfoRateOffsetCurve(DenormalizeRange(amountValue, -115.0f, 115.0f));
}

uint32_t LfoPhaseIncrement(float rateHz, float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 0;
    // At 48 kHz and 1 Hz this gives 2^31 / 24000 = 89478.5, truncated to 89478, so 48000 samples
    // make about 2^32, which is one wrap.
    float inc = 2147483648.0f / (sampleRate * 0.5f) * rateHz;
    // NaN and negative products land on 0; the upper bound is the largest float below 2^31.
    inc = inc > 0.0f ? inc : 0.0f;
    inc = inc < 2147483520.0f ? inc : 2147483520.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(inc));
}

uint32_t LfoPhaseOffset(float degrees)
{
    // At 90 degrees this is -2^30, which wraps to 3 x 2^30, a quarter cycle behind.
    float units = degrees * -0.0055555557f * 2147483648.0f;
    // Bounds that int64 holds; NaN reads as no offset. Inside +-180 degrees nothing is clamped.
    constexpr float kLimit = 4611686018427387904.0f;  // 2^62
    units = units == units ? units : 0.0f;
    units = units < kLimit ? units : kLimit;
    units = units > -kLimit ? units : -kLimit;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(units)));
}
