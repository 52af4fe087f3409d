#include "dsp/common/TempoDelay.h"

#include "dsp/common/Curves.h"

namespace
{
// Below this tempo the shortest note (a sixteenth) lasts over 15,000 s, longer than any ring at
// any rate the plug-in accepts, so such tempos are cut without being divided by: the product
// with the note factor can then never underflow to a division by zero.
constexpr float kSlowestTempo = 1e-3f;

// A length in float, already >= 0 and below longest + 1, truncated.
uint32_t Truncated(float n) { return static_cast<uint32_t>(n); }
}  // namespace

TempoDelayLength NoteDelayLength(float bpm, int note, int times, float sampleRate, uint32_t longest)
{
    const TempoDelayLength cut{longest, true};
    if (!(bpm >= kSlowestTempo))
        return cut;
    const float n = NoteLengthToTime(bpm, note, static_cast<float>(times)) * sampleRate;
    // The truncated length exceeds `longest` exactly when n reaches longest + 1 (exact in float);
    // infinities and NaN take the same road.
    if (!(n < static_cast<float>(longest) + 1.0f))
        return cut;
    return TempoDelayLength{n > 0.0f ? Truncated(n) : 0u, false};
}

uint32_t MillisecondDelayLength(int32_t ms, float sampleRate, uint32_t longest)
{
    const float n = static_cast<float>(ms) * sampleRate * 0.001f;
    if (!(n < static_cast<float>(longest) + 1.0f))
        return longest;
    return n > 0.0f ? Truncated(n) : 0u;
}
