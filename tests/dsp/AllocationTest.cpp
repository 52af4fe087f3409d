// The audio road allocates nothing: count every operator new while blocks are processed.

#include <gtest/gtest.h>


#include "DspTestSupport.h"
#include "support/CountingNew.h"
#include "dsp/effects/CFx000Dsp.h"

TEST(AudioRoad, ProcessingAllocatesNothing)
{
    auto dsp = MakeEffect<CFx000Dsp>(48000.0f);
    StereoBuffer in(4096, 0.25f), out(4096);
    const long before = AllocationCount().load();
    for (int32_t frames : {1, 17, 256, 4096})
        for (int b = 0; b < 20; ++b)
        {
            dsp->ClearReadMeters();
            dsp->ProcessReplacing(in.Channels(), out.Channels(), frames);
            dsp->Process(in.Channels(), out.Channels(), frames);
            dsp->ResetEventQueue();
            dsp->SetParameter(1, 0.5f, b * 3);  // queued stores are part of the road too
        }
    EXPECT_EQ(AllocationCount().load() - before, 0);
}
