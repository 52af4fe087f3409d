#pragma once
// The parameter side of the two-shelf pre-equaliser (PreEqShelves) that an effect runs in front of
// its own processing: the shelves' corners at the rate and their gains, turned into coefficients
// that the effect's queue stores between frames.
//
// Threading: under the instance mutex, like the effect's parameter and rate operations.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/FilterCoefs.h"

class PreEqControl
{
public:
    // Both shelves flat again, as after a fresh start; the corners stay those of the rate.
    void ResetGains()
    {
        m_fLowGain = 1.0f;
        m_fHighGain = 1.0f;
    }

    void SetGain(CR4417FxDsp& fx, PreEqShelves& eq, bool high, float db, int32_t sampleOffset)
    {
        (high ? m_fHighGain : m_fLowGain) = DecibelsToGain(db);
        StoreBand(fx, eq, high, sampleOffset);
    }

    // The corners at `rate`, then both bands' coefficients at once.
    void SetRate(CR4417FxDsp& fx, PreEqShelves& eq, float rate)
    {
        m_fLowK = PreEqShelves::BandK(false, rate);
        m_fHighK = PreEqShelves::BandK(true, rate);
        StoreBand(fx, eq, false, 0);
        StoreBand(fx, eq, true, 0);
    }

private:
    void StoreBand(CR4417FxDsp& fx, PreEqShelves& eq, bool high, int32_t sampleOffset) const
    {
        FilterCoefs c;
        CalcShelfCoefs(high ? m_fHighGain : m_fLowGain, high ? m_fHighK : m_fLowK, high, c);
        eq.StoreBand(high, c, [&](float* word, float value) { fx.QueueFloatStore(sampleOffset, word, value); });
    }

    float m_fLowK = 0.0f;
    float m_fHighK = 0.0f;
    float m_fLowGain = 1.0f;  // linear
    float m_fHighGain = 1.0f;
};
