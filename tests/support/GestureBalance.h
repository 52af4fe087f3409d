#pragma once
// What every host relies on in the edits it hears: per parameter, beginEdit and endEdit alternate
// from a begin, and every gesture ends. Optionally also: a parameter once begun is automated only
// inside a gesture (a plain click, never begun, may automate on its own).
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <vector>

#include "vst/VstAbi.h"

namespace nuvq_test
{
// Call: any record of a host call with its opcode and parameter index.
template <typename Call>
::testing::AssertionResult GesturesBalanced(const std::vector<Call>& calls, bool automationInGesturesOnly = false)
{
    std::map<VstInt32, int> open;
    std::map<VstInt32, bool> begun;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const Call& c = calls[i];
        if (c.opcode == audioMasterBeginEdit)
        {
            if (open[c.index] != 0)
                return ::testing::AssertionFailure() << "call " << i << ": a second beginEdit of " << c.index;
            open[c.index] = 1;
            begun[c.index] = true;
        }
        else if (c.opcode == audioMasterEndEdit)
        {
            if (open[c.index] != 1)
                return ::testing::AssertionFailure()
                    << "call " << i << ": an endEdit of " << c.index << " without begin";
            open[c.index] = 0;
        }
        else if (automationInGesturesOnly && c.opcode == audioMasterAutomate && begun[c.index] && open[c.index] == 0)
        {
            return ::testing::AssertionFailure() << "call " << i << ": automation of " << c.index << " after its end";
        }
    }
    for (const auto& p : open)
        if (p.second != 0)
            return ::testing::AssertionFailure() << "the gesture of " << p.first << " never ended";
    return ::testing::AssertionSuccess();
}
}  // namespace nuvq_test
