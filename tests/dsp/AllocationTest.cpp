// The audio road allocates nothing: count every operator new while blocks are processed, for
// each of the twenty effects.

#include <gtest/gtest.h>

#include <memory>

#include "DspTestSupport.h"
#include "support/CountingNew.h"
#include "core/EffectTypeTable.h"
#include "dsp/EffectParams.h"

TEST(AudioRoad, ProcessingAllocatesNothing)
{
    for (const EffectTypeInfo& info : EffectTypeTable)
    {
        std::unique_ptr<CR4417FxDsp> dsp(info.create(nullptr, 4));
        PrepareEffect(*dsp, 48000.0f);
        StereoBuffer in(4096, 0.25f), out(4096);
        const long before = AllocationCount().load();
        for (int32_t frames : {1, 17, 256, 4096})
            for (int b = 0; b < 20; ++b)
            {
                dsp->ClearReadMeters();
                dsp->ProcessReplacing(in.Channels(), out.Channels(), frames);
                dsp->Process(in.Channels(), out.Channels(), frames);
                dsp->ResetEventQueue();
                // Queued stores are part of the road too: Dry/Wet and an own parameter.
                dsp->SetParameter(kParamDryWet, 0.5f, b * 3);
                dsp->SetParameter(kFirstEffectParam + b % 8, (b % 5) * 0.25f, b);
            }
        EXPECT_EQ(AllocationCount().load() - before, 0) << info.longName;
    }
}
