#pragma once
// The audio-thread half of CR4417FxEffect, included only by an effect's own source file, where
// its Stage is complete; that file then instantiates the skeleton explicitly.

#include "dsp/CR4417FxEffect.h"
#include "dsp/DspFrame.h"

// Flattened so that the frame and the stage form one loop and the stage's state stays in
// registers.
template <class Derived, class Record>
template <bool kReplacing>
__attribute__((flatten)) void CR4417FxEffect<Derived, Record>::Run(float** inputs, float** outputs, int32_t frames)
{
    typename Derived::Stage stage(Self());
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    stage.Save();
}

template <class Derived, class Record>
void CR4417FxEffect<Derived, Record>::Process(float** inputs, float** outputs, int32_t frames)
{
    Self().template Run<false>(inputs, outputs, frames);
}

template <class Derived, class Record>
void CR4417FxEffect<Derived, Record>::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Self().template Run<true>(inputs, outputs, frames);
}
