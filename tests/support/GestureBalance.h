#pragma once
// What every host relies on in the edits it hears: per parameter, beginEdit and endEdit alternate
// from a begin, and every gesture ends. Optionally also, by the Automation rule: a parameter once
// begun is automated only inside a gesture (a plain click, never begun, may automate on its own),
// or every automation lies inside an open gesture on its own parameter.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <vector>

#include "vst/VstAbi.h"

namespace nuvq_test
{
enum class Automation
{
    kAnywhere,
    kNotAfterItsEnd,
    kOnlyInItsGesture,
};

// Call: any record of a host call with its opcode and parameter index.
template <typename Call>
::testing::AssertionResult GesturesBalanced(const std::vector<Call>& calls, Automation rule)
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
        else if (c.opcode == audioMasterAutomate && open[c.index] == 0 &&
            (rule == Automation::kOnlyInItsGesture || (rule == Automation::kNotAfterItsEnd && begun[c.index])))
        {
            return ::testing::AssertionFailure()
                << "call " << i << ": automation of " << c.index << " outside a gesture on it";
        }
    }
    for (const auto& p : open)
        if (p.second != 0)
            return ::testing::AssertionFailure() << "the gesture of " << p.first << " never ended";
    return ::testing::AssertionSuccess();
}

template <typename Call>
::testing::AssertionResult GesturesBalanced(const std::vector<Call>& calls, bool automationInGesturesOnly = false)
{
    return GesturesBalanced(calls, automationInGesturesOnly ? Automation::kNotAfterItsEnd : Automation::kAnywhere);
}
}  // namespace nuvq_test
