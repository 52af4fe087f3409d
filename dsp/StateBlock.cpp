/*
 * Defines the two read-only templates of a StateBlock: the constants area, twelve four-lane
 * vectors, and the starting values of the common area.
 */
#include "dsp/StateBlock.h"

namespace
{
constexpr float k0777778 = 0.777778f;
}

// Rows fill the fields in declaration order; the two mask rows are bit patterns, not floats, and
// the last two rows are 2^31 and its reciprocal.
const StateBlockConstants kStateBlockConstants = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, -1.0f, -1.0f},
    {0.5f, 0.5f, 0.5f, 0.5f},
    {-0.5f, -0.5f, -0.5f, -0.5f},
    {2.0f, 2.0f, 2.0f, 2.0f},
    {-2.0f, -2.0f, -2.0f, -2.0f},
    {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},
    {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u},
    {0.01f, 0.01f, 0.01f, 0.01f},
    {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f},
    {0x1p-31f, 0x1p-31f, 0x1p-31f, 0x1p-31f},
};

// The unlabelled entries fill the meters, ZMod slots and effect smoothers in field order, each
// unused array zeroed by {}; the bypass target is 0 while its current value starts at 1.
const StateBlockCommon kStateBlockCommonDefaults = {
    {0.0f, 1.0f, k0777778, k0777778},  // targets
    {1.0f, 0.0f, 0.0f, 0.0f},          // current values
    {0.995f, 0.995f, 0.995f, 0.995f},  // coefficients
    {0.0f, 0.0f, 0.0f, 0.0f},          // increments
    48000.0f,                          // sample rate
    256,                               // block size
    0.0f,                              // dry/wet
    120.0f,                            // tempo
    {},
    {0.0f, 0.0f},
    {},
    {0, 0},
    {},
    {0.0f, 0.0f},
    {},
    {0, 0},
    {},
    0,
    0.5f,
    0.5f,
    0.0f,
    {0, 0, 0, 0},
    {0.5f, 0.5f, 0.5f, 0.5f},
    {0.5f, 0.5f, 0.5f, 0.5f},
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.995f, 0.995f, 0.995f, 0.995f},
    {0.0f, 0.0f, 0.0f, 0.0f},
};
