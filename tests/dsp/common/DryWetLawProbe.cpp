/*
 * Instantiates the effect frame for both dry/wet law probe types.
 */
#include "DryWetLawProbe.h"

#include "dsp/CR4417FxEffectRun.h"

template class CR4417FxEffect<FlushedProbe, EmptyRecord>;
template class CR4417FxEffect<SubtractedProbe, EmptyRecord>;
