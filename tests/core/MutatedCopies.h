#pragma once
// The loop every seeded-mutation test runs: which record a case starts from, and stopping at the
// first fatal failure as a plain loop would.
#include <gtest/gtest.h>

#include "ChunkFixture.h"

namespace nuvq_test
{
// Case n of `cases` starts from a copy of the preset when n is a multiple of presetEvery and of
// the bank otherwise; mutate(n, preset, bytes) spoils the copy and checks what the plug-in makes
// of it.
template <class Mutate>
void ForEachMutatedCopy(int cases, int presetEvery, const Bytes& preset, const Bytes& bank, Mutate mutate)
{
    for (int n = 0; n < cases && !::testing::Test::HasFatalFailure(); ++n)
    {
        const bool isPreset = (n % presetEvery) == 0;
        Bytes b = isPreset ? preset : bank;
        mutate(n, isPreset, b);
    }
}
}  // namespace nuvq_test
