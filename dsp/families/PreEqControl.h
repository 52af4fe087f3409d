#pragma once
// The parameter side of the two-shelf pre-equaliser (PreEqShelves) that an effect runs in front of
// its own processing: the shelves' corners at the rate and the gains the effect stores, turned into
// coefficients that the effect's queue stores between frames.
//
// Threading: under the instance mutex, like the effect's parameter and rate operations.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/FilterCoefs.h"

class PreEqControl
{
public:
    // The stores of one shelf's coefficients (three words, both channels), which land together.
    static constexpr int32_t kStoresPerShelf = 6;

    // One shelf's coefficients for its stored gain in dB.
    void SetGain(CR4417FxDsp& fx, PreEqShelves& eq, bool high, float db, int32_t sampleOffset) const
    {
        fx.ReserveEvents(kStoresPerShelf, sampleOffset);
        FilterCoefs c;
        CalcShelfCoefs(DecibelsToGain(db), high ? m_fHighK : m_fLowK, high, c);
        eq.StoreBand(high, c, [&](float* word, float value) { fx.QueueFloatStore(sampleOffset, word, value); });
    }

    // The corners at `rate`, then both bands' coefficients at once for their stored gains.
    void SetRate(CR4417FxDsp& fx, PreEqShelves& eq, float rate, float lowDb, float highDb)
    {
        m_fLowK = PreEqShelves::BandK(false, rate);
        m_fHighK = PreEqShelves::BandK(true, rate);
        SetGain(fx, eq, false, lowDb, 0);
        SetGain(fx, eq, true, highDb, 0);
    }

private:
    // The corners' prewarped k at the rate: derived once per rate, not per gain change.
    float m_fLowK = 0.0f;
    float m_fHighK = 0.0f;
};
