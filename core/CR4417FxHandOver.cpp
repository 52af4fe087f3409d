/*
 * Runs the input ring and the crossfade of an effect hand-over. Restart turns keeping on, and
 * KeepBlock copies input into the ring at the low bits of m_nWrite. Begin stops keeping and, when
 * the two delays differ, sets the crossfade length. Per block, StageBlock builds the outgoing side
 * from the input delayed by m_nDelay, taking frames from before the block out of the ring.
 * FinishBlock then blends the effect's output from that side with a raised cosine and counts
 * m_nLeft down.
 */
#include "core/CR4417FxHandOver.h"

#include <cmath>
#include <cstring>

#include "base/OrvPi.h"
#include "dsp/common/DspBlocks.h"

void CR4417FxHandOver::Restart()
{
    // While a crossfade still reads the ring, its count stays, so delayed reads still find their
    // frames.
    if (m_nLeft == 0)
        m_nKept = 0;
    m_bKeeping = true;
}

void CR4417FxHandOver::KeepBlock(float** inputs, int32_t frames)
{
    const uint32_t count = static_cast<uint32_t>(frames);
    // Example: a 5000-frame block skips its first 904 frames but still advances m_nWrite past
    // them, so ages stay aligned with the host's stream.
    const uint32_t skip = count > kKeptFrames ? count - kKeptFrames : 0u;
    m_nWrite += skip;
    for (uint32_t i = skip; i < count; ++i)
    {
        const uint32_t w = m_nWrite & kMask;
        m_afKept[0][w] = inputs[0][i];
        m_afKept[1][w] = inputs[1][i];
        ++m_nWrite;
    }
    const uint32_t kept = m_nKept + (count - skip);
    m_nKept = kept < kKeptFrames ? kept : kKeptFrames;
}

void CR4417FxHandOver::Begin(int32_t outgoingDelay, int32_t incomingDelay, float sampleRate)
{
    m_bKeeping = false;
    if (incomingDelay == outgoingDelay || outgoingDelay < 0)
        return;
    // Held in float before the conversion: no rate the plug-in accepts makes it undefined.
    float frames = sampleRate * kCrossfadeSeconds;
    // The negated test also catches NaN, which gives 1 frame. At 48000 Hz the crossfade is 240
    // frames.
    if (!(frames > 1.0f))
        frames = 1.0f;
    if (frames > static_cast<float>(kCrossfadeMaxFrames))
        frames = static_cast<float>(kCrossfadeMaxFrames);
    m_nLength = static_cast<int32_t>(frames);
    m_nLeft = m_nLength;
    constexpr int32_t kLongest = static_cast<int32_t>(kKeptFrames);
    m_nDelay = outgoingDelay < kLongest ? outgoingDelay : kLongest;
}

float CR4417FxHandOver::KeptInput(int ch, uint32_t age) const
{
    if (age > m_nKept)
        return 0.0f;
    // m_nWrite points one past the last kept frame, and Stage runs before Keep, so age 1 is the
    // frame just before the running block.
    return SanitizeInput(m_afKept[ch][(m_nWrite - age) & kMask]);
}

void CR4417FxHandOver::StageBlock(float** inputs, int32_t frames)
{
    m_nStaged = frames < m_nLeft ? frames : m_nLeft;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int32_t j = 0; j < m_nStaged; ++j)
        {
            const int32_t from = j - m_nDelay;
            m_afFrom[ch][j] = from >= 0 ? SanitizeInput(inputs[ch][from]) : KeptInput(ch, static_cast<uint32_t>(-from));
        }
    }
}

void CR4417FxHandOver::StageHostOutput(float** outputs)
{
    if (m_nStaged == 0)
        return;
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy(m_afHostOutput[ch], outputs[ch], sizeof(float) * static_cast<size_t>(m_nStaged));
    m_bHostOutputStaged = true;
}

void CR4417FxHandOver::FinishBlock(float** outputs)
{
    const int32_t done = m_nLength - m_nLeft;
    // The weight at frame k (1..length) is 0.5 - 0.5cos(k*pi/(length+1)), never exactly 0 or 1.
    // Example: length 3 gives 0.146, 0.5 and 0.854.
    const float step = kPiOf<float> / static_cast<float>(m_nLength + 1);
    for (int32_t j = 0; j < m_nStaged; ++j)
    {
        // A raised cosine: it leaves both ends without a corner, where a linear ramp would click
        // at low frequencies.
        const float a = 0.5f - 0.5f * std::cos(step * static_cast<float>(done + j + 1));
        for (int ch = 0; ch < 2; ++ch)
        {
            const float from = m_afFrom[ch][j];
            float& y = outputs[ch][j];
            if (m_bHostOutputStaged)
            {
                // The effect added its output to what the host's buffer held.
                const float base = m_afHostOutput[ch][j];
                // The host's earlier content is kept whole; only the effect's own contribution (y
                // - base) is blended from the outgoing side.
                y = base + from + a * ((y - base) - from);
            }
            else
            {
                y = from + a * (y - from);
            }
        }
    }
    m_nLeft -= m_nStaged;
    m_nStaged = 0;
    m_bHostOutputStaged = false;
}
