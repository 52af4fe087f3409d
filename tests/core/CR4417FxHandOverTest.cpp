// The hand-over of an effect change on its own, driven as the audio road drives it: one case per
// host block length x outgoing and incoming delay x how the host calls (replacing, accumulating,
// or the two in turn). Each case plays a first change that fills the ring, then the change under
// test, and checks what the incoming effect's dry line is given (the input kept since the change
// began, nothing older), that input from before the change reads as silence, where the crossfade
// starts and ends, that no crossfaded frame leaves the span of its two sides, and that the
// effect's output passes untouched once the crossfade is over or where there is none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/CR4417FxHandOver.h"

namespace
{
constexpr float kRate = 48000.0f;
constexpr int32_t kCrossfadeFrames = 240;  // 5 ms at 48 kHz
constexpr int32_t kFadeOutFrames = 960;    // the effect change's fade-out at 48 kHz
constexpr uint32_t kRing = CR4417FxHandOver::kKeptFrames;

// A distinct value in [-1, 1) for every frame of a stream: a delay off by one frame, or input of
// another time, shows at once.
float Noise(uint32_t stream, int ch, uint64_t at)
{
    uint64_t h =
        (at + 1) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(stream) << 40) ^ (static_cast<uint64_t>(ch) << 56);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<float>(h >> 40) / 8388608.0f - 1.0f;
}
float Input(int ch, uint64_t at) { return Noise(1, ch, at); }
// What the effect playing at the time writes, and what the host's buffer holds before it adds.
float Effect(int ch, uint64_t at) { return Noise(2, ch, at); }
float HostBuffer(int ch, uint64_t at) { return Noise(3, ch, at); }

enum class Calls
{
    kReplacing,
    kAccumulating,
    kInTurn,  // accumulating and replacing blocks alternate
};

// The road around the hand-over: a host stream of input at frame `now`, the effect's own output,
// and what came out.
class Road
{
public:
    Road(int32_t block, Calls calls)
        : m_block(block), m_calls(calls), m_in(2, std::vector<float>(static_cast<size_t>(block))),
          m_out(2, std::vector<float>(static_cast<size_t>(block)))
    {
    }

    CR4417FxHandOver& HandOver() { return *m_handOver; }
    uint64_t Now() const { return m_now; }
    const std::vector<float>& Out(int ch) const { return m_out[static_cast<size_t>(ch)]; }
    bool Accumulated() const { return m_accumulated; }

    // Blocks until at least `frames` frames have passed; the frame where the last block began.
    uint64_t Play(int64_t frames)
    {
        uint64_t start = m_now;
        for (int64_t done = 0; done < frames; done += m_block)
        {
            start = m_now;
            Block();
        }
        return start;
    }

    // One block, in the audio road's order.
    void Block()
    {
        m_accumulated = m_calls == Calls::kAccumulating || (m_calls == Calls::kInTurn && (m_blocks & 1u) != 0);
        float* in[2] = {m_in[0].data(), m_in[1].data()};
        float* out[2] = {m_out[0].data(), m_out[1].data()};
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < m_block; ++i)
            {
                m_in[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Input(ch, m_now + static_cast<uint64_t>(i));
                m_out[static_cast<size_t>(ch)][static_cast<size_t>(i)] =
                    HostBuffer(ch, m_now + static_cast<uint64_t>(i));
            }
        m_handOver->Stage(in, m_block);
        m_handOver->Keep(in, m_block);
        if (m_accumulated)
            m_handOver->StageHostOutput(out);
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < m_block; ++i)
            {
                float& y = m_out[static_cast<size_t>(ch)][static_cast<size_t>(i)];
                const float e = Effect(ch, m_now + static_cast<uint64_t>(i));
                y = m_accumulated ? y + e : e;
            }
        m_handOver->Finish(out);
        m_now += static_cast<uint64_t>(m_block);
        ++m_blocks;
    }

private:
    std::unique_ptr<CR4417FxHandOver> m_handOver = std::make_unique<CR4417FxHandOver>();
    int32_t m_block;
    Calls m_calls;
    std::vector<std::vector<float>> m_in, m_out;
    uint64_t m_now = 0;
    uint64_t m_blocks = 0;
    bool m_accumulated = false;
};

// The frames Replay gives, in order, per channel.
std::vector<std::vector<float>> Replayed(CR4417FxHandOver& handOver)
{
    std::vector<std::vector<float>> kept(2);
    handOver.Replay(
        [&kept](float** piece, int32_t frames)
        {
            for (int ch = 0; ch < 2; ++ch)
                kept[static_cast<size_t>(ch)].insert(
                    kept[static_cast<size_t>(ch)].end(), piece[ch], piece[ch] + frames);
        });
    return kept;
}

struct Case
{
    int32_t block;
    int32_t outgoingDelay;
    int32_t incomingDelay;
    Calls calls;
};

class HandOverCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(HandOverCase, KeepsTheChangesInputAndCrossfadesBetweenTheTwoDelays)
{
    const Case c = GetParam();
    Road road(c.block, c.calls);
    CR4417FxHandOver& handOver = road.HandOver();

    // A first change whose kept input the second must not hear, then a while without one.
    handOver.Restart();
    road.Play(2 * kRing);
    handOver.Begin(c.incomingDelay, c.incomingDelay, kRate);
    road.Play(kRing);
    ASSERT_FALSE(handOver.Crossfading());

    // The change under test: its fade-out, then the hand-over.
    const uint64_t changeBegan = road.Now();
    handOver.Restart();
    road.Play(kFadeOutFrames);
    const uint64_t handedOver = road.Now();

    const std::vector<std::vector<float>> kept = Replayed(handOver);
    const uint64_t expectedKept = std::min<uint64_t>(handedOver - changeBegan, kRing);
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ(kept[static_cast<size_t>(ch)].size(), expectedKept);
        for (uint64_t i = 0; i < expectedKept; ++i)
            ASSERT_EQ(kept[static_cast<size_t>(ch)][i], Input(ch, handedOver - expectedKept + i))
                << "kept frame " << i << ", channel " << ch;
    }

    handOver.Begin(c.outgoingDelay, c.incomingDelay, kRate);
    const bool crossfades = c.outgoingDelay != c.incomingDelay;
    ASSERT_EQ(handOver.Crossfading(), crossfades);

    // Every frame after the hand-over against its two sides: the input as late as the outgoing
    // effect played it (silence before the change began) and the incoming effect's output.
    const uint64_t delay = static_cast<uint64_t>(c.outgoingDelay);
    int64_t readFrames = 0, silentFrames = 0;
    while (road.Now() < handedOver + 2 * kCrossfadeFrames)
    {
        road.Block();
        const uint64_t began = road.Now() - static_cast<uint64_t>(c.block);
        for (int32_t i = 0; i < c.block; ++i)
        {
            const uint64_t at = began + static_cast<uint64_t>(i);
            const int64_t k = static_cast<int64_t>(at - handedOver);  // frame of the crossfade
            for (int ch = 0; ch < 2; ++ch)
            {
                const float host = road.Accumulated() ? HostBuffer(ch, at) : 0.0f;
                const float y = road.Out(ch)[static_cast<size_t>(i)];
                const float incoming = Effect(ch, at);
                if (!crossfades || k >= kCrossfadeFrames)
                {
                    ASSERT_EQ(y, road.Accumulated() ? host + incoming : incoming)
                        << "frame " << k << " after the hand-over, channel " << ch << ": the effect's own output";
                    continue;
                }
                const bool beforeChange = at < changeBegan + delay;
                const float from = beforeChange ? 0.0f : Input(ch, at - delay);
                (beforeChange ? silentFrames : readFrames) += ch == 0;
                const float mixed = y - host;
                const float tolerance = 1.0e-6f;
                EXPECT_GE(mixed, std::min(from, incoming) - tolerance) << "frame " << k << ", channel " << ch;
                EXPECT_LE(mixed, std::max(from, incoming) + tolerance) << "frame " << k << ", channel " << ch;
                // The ends: within a thousandth of the way from one side to the other.
                const float near = 1.0e-3f * std::fabs(incoming - from) + tolerance;
                if (k == 0)
                {
                    ASSERT_NEAR(mixed, from, near) << "the crossfade starts from the outgoing side, channel " << ch;
                }
                if (k == kCrossfadeFrames - 1)
                {
                    ASSERT_NEAR(mixed, incoming, near) << "the crossfade ends on the incoming side, channel " << ch;
                }
            }
        }
    }
    EXPECT_FALSE(handOver.Crossfading());
    if (crossfades)
    {
        // Which frames came from before the change follows from the case; both kinds are checked
        // above, this only says the case is the one meant.
        const int64_t expectedSilent = std::clamp<int64_t>(
            static_cast<int64_t>(changeBegan + delay) - static_cast<int64_t>(handedOver), 0, kCrossfadeFrames);
        EXPECT_EQ(silentFrames, expectedSilent);
        EXPECT_EQ(readFrames + silentFrames, kCrossfadeFrames);
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (int32_t block : {1, 17, 4096, 4097, 65536})
        for (int32_t outgoing : {0, 64, 1000, static_cast<int32_t>(kRing)})
            for (int32_t incoming : {0, 64})
                for (Calls calls : {Calls::kReplacing, Calls::kAccumulating, Calls::kInTurn})
                    cases.push_back({block, outgoing, incoming, calls});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    const char* calls = c.calls == Calls::kReplacing ? "Replacing"
        : c.calls == Calls::kAccumulating            ? "Accumulating"
                                                     : "InTurn";
    return "Block" + std::to_string(c.block) + "_Out" + std::to_string(c.outgoingDelay) + "_In" +
        std::to_string(c.incomingDelay) + "_" + calls;
}

INSTANTIATE_TEST_SUITE_P(EveryBlockDelayAndCall, HandOverCase, ::testing::ValuesIn(AllCases()), CaseName);

TEST(CR4417FxHandOver, AChangeDuringTheCrossfadeKeepsTheInputItReads)
{
    // An incoming effect that plays the input exactly as late as the outgoing one did: the
    // crossfade then passes that input on unchanged, also after the next change has begun in its
    // middle, since the ring it reads from stays.
    constexpr int32_t kBlock = 16;
    constexpr uint64_t kDelay = 1000;
    auto handOver = std::make_unique<CR4417FxHandOver>();
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock));
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    const auto late = [](int ch, uint64_t at) { return at >= kDelay ? Input(ch, at - kDelay) : 0.0f; };
    uint64_t now = 0;
    const auto block = [&]()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i)
                in[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Input(ch, now + static_cast<uint64_t>(i));
        handOver->Stage(inputs, kBlock);
        handOver->Keep(inputs, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i)
                out[static_cast<size_t>(ch)][static_cast<size_t>(i)] = late(ch, now + static_cast<uint64_t>(i));
        handOver->Finish(outputs);
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i)
                ASSERT_NEAR(out[static_cast<size_t>(ch)][static_cast<size_t>(i)],
                    late(ch, now + static_cast<uint64_t>(i)), 1.0e-6f)
                    << "frame " << now + static_cast<uint64_t>(i) << ", channel " << ch;
        now += kBlock;
    };
    handOver->Restart();
    while (now < kFadeOutFrames)
        block();
    handOver->Begin(static_cast<int32_t>(kDelay), 0, kRate);
    for (int n = 0; n < 4; ++n)
        block();
    handOver->Restart();
    ASSERT_TRUE(handOver->Crossfading());
    while (handOver->Crossfading())
        block();
}

TEST(CR4417FxHandOver, TheOutgoingSideIsGuardedAsTheEffectsInput)
{
    // Host input that the effect's frame would mask (NaN, infinity, a denormal) crossfades as
    // silence, from the ring and from the running block alike.
    constexpr int32_t kBlock = 64;
    auto handOver = std::make_unique<CR4417FxHandOver>();
    std::vector<float> bad(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        bad[static_cast<size_t>(i)] = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
            : i % 3 == 1                         ? std::numeric_limits<float>::infinity()
                                                 : 1.0e-30f;
    std::vector<float> outL(kBlock), outR(kBlock);
    float* in[2] = {bad.data(), bad.data()};
    float* out[2] = {outL.data(), outR.data()};
    handOver->Restart();
    for (int n = 0; n < 4; ++n)
        handOver->Keep(in, kBlock);
    handOver->Begin(kBlock / 2, 0, kRate);
    while (handOver->Crossfading())
    {
        std::fill(outL.begin(), outL.end(), 0.25f);
        std::fill(outR.begin(), outR.end(), 0.25f);
        handOver->Stage(in, kBlock);
        handOver->Keep(in, kBlock);
        handOver->Finish(out);
        for (int32_t i = 0; i < kBlock; ++i)
        {
            ASSERT_TRUE(std::isfinite(outL[static_cast<size_t>(i)])) << i;
            ASSERT_GE(outL[static_cast<size_t>(i)], 0.0f) << i;
            ASSERT_LE(outL[static_cast<size_t>(i)], 0.25f) << i;
        }
    }
}
}  // namespace
