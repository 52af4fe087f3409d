#pragma once
// The audio-thread half of CR4417FxEffect, included only by an effect's own source file, where
// its Stage is complete; that file then instantiates the skeleton explicitly.

#include "dsp/CR4417FxEffect.h"
#include "dsp/DspFrame.h"

// A stage that steps effect smoothers runs without the steps while they rest.
template <class Derived, class Record>
template <bool kReplacing>
void CR4417FxEffect<Derived, Record>::Run(float** inputs, float** outputs, int32_t frames)
{
    if constexpr (StepsEffectSmoothers<Derived>::value)
    {
        if (EffectSmoothersSettled(Derived::kNumEffectSmoothers, Derived::kEffectSmootherBias))
            Self().template RunStage<kReplacing, false>(inputs, outputs, frames);
        else
            Self().template RunStage<kReplacing, true>(inputs, outputs, frames);
    }
    else
    {
        RunStageOf<kReplacing, typename Derived::Stage>(inputs, outputs, frames);
    }
}

// Flattened, as RunStageOf is, so that the frame and the stage form one loop.
template <class Derived, class Record>
template <bool kReplacing, bool kSmoothing>
__attribute__((flatten)) void CR4417FxEffect<Derived, Record>::RunStage(float** inputs, float** outputs, int32_t frames)
{
    RunStageOf<kReplacing, typename Derived::template Stage<kSmoothing>>(inputs, outputs, frames);
}

// Flattened: with the frame inlined the stage is a local whose running values stay in registers
// from frame to frame, instead of a round trip through memory on every recursion.
template <class Derived, class Record>
template <bool kReplacing, class Stage>
__attribute__((flatten)) void CR4417FxEffect<Derived, Record>::RunStageOf(
    float** inputs, float** outputs, int32_t frames)
{
    Stage stage(Self());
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
