/*
 * Checks the state block and the parameter-event queue of the effect skeleton. A freshly allocated
 * block must sit on a 16-byte boundary, hold twelve four-lane constants in words 0-47 and the
 * common defaults in words 48-127. Attaching a block must reset only its common area. ProbeDsp
 * records, for each frame, the probe value its stage sees, so each queue case can check where its
 * stores took effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/CR4417FxEffectRun.h"
#include "dsp/effects/CFx000Dsp.h"

namespace
{
// Word w starts at byte 4 * w; memcpy reads it without treating a float as an integer.
uint32_t WordAt(const StateBlock* block, int word)
{
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(block) + 4 * word, sizeof w);
    return w;
}

// Comparing bit patterns makes every check exact, so 0.0f and -0.0f differ.
uint32_t Bits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Lets unique_ptr hand the block back through FreeStateBlock rather than delete.
struct BlockDeleter
{
    void operator()(StateBlock* b) const { CR4417FxDsp::FreeStateBlock(b); }
};
}  // namespace

TEST(StateBlock, FreshBlockHoldsTheConstantsAndCommonDefaultsToTheByte)
{
    std::unique_ptr<StateBlock, BlockDeleter> block(CR4417FxDsp::AllocStateBlock());
    ASSERT_NE(block, nullptr);
    // The block must start on a 16-byte boundary, the width of one four-lane row of floats.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u);

    // Twelve four-lane constants.
    const uint32_t constants[12] = {Bits(0.0f), Bits(1.0f), Bits(-1.0f), Bits(0.5f), Bits(-0.5f), Bits(2.0f),
        Bits(-2.0f), 0x7FFFFFFFu, 0x80000000u, Bits(0.01f), Bits(2147483648.0f), Bits(0x1p-31f)};
    // Constant v fills words 4v to 4v + 3 with the same value, so the twelve constants take words
    // 0-47.
    for (int v = 0; v < 12; ++v)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(WordAt(block.get(), 4 * v + lane), constants[v]) << "constant " << v << " lane " << lane;

    // The common area, word by word (48-127); unlisted words are 0.
    std::vector<uint32_t> expected(128, 0);
    const float targets[4] = {0.0f, 1.0f, 0.777778f, 0.777778f};
    const float currents[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        expected[48 + i] = Bits(targets[i]);
        expected[52 + i] = Bits(currents[i]);
        expected[56 + i] = Bits(0.995f);
        expected[104 + i] = Bits(0.5f);  // slot amounts
        expected[108 + i] = Bits(0.5f);  // slot values
        expected[120 + i] = Bits(0.995f);
    }
    expected[64] = Bits(48000.0f);
    expected[65] = 256;
    expected[67] = Bits(120.0f);
    expected[97] = Bits(0.5f);
    expected[98] = Bits(0.5f);
    for (int w = 48; w < 128; ++w)
        EXPECT_EQ(WordAt(block.get(), w), expected[w]) << "word " << w;
}

TEST(StateBlock, AttachRewritesTheCommonAreaOnly)
{
    CFx000Dsp dsp(nullptr, 4);
    std::unique_ptr<StateBlock, BlockDeleter> block(CR4417FxDsp::AllocStateBlock());
    // Filling the common area with 0xAB and marking the effect area shows that attaching restores
    // the common defaults and leaves the effect area and the constants untouched.
    std::memset(&block->common, 0xAB, sizeof block->common);
    block->effectArea[0] = 0x5A;
    dsp.AttachStateBlock(block.get());
    EXPECT_EQ(dsp.GetStateBlock(), block.get());
    EXPECT_EQ(std::memcmp(&block->common, &kStateBlockCommonDefaults, sizeof block->common), 0);
    EXPECT_EQ(block->effectArea[0], 0x5A);
    EXPECT_EQ(block->constants.bias[0], 0.01f);
}

// ---- Parameter-event queue ----------------------------------------------------------------------

namespace
{
// An effect whose stage records, per frame, the value of a probe the queue writes to.
class ProbeDsp : public CR4417FxEffect<ProbeDsp, EmptyRecord>
{
public:
    // The queue holds 4 events; the full-queue case depends on this.
    ProbeDsp() : Skeleton(nullptr, 4, EffectTable{}) {}
    float probe = 0.0f;
    std::vector<float> seen;

    struct Stage
    {
        explicit Stage(ProbeDsp& fx) : self(&fx) {}
        ProbeDsp* self;
        // Wet runs once per frame, so seen[i] is the probe value in force at frame i.
        void Wet(float&, float&) { self->seen.push_back(self->probe); }
        void Save() {}
    };
};

struct QueueCase
{
    const char* name;
    std::vector<std::pair<int32_t, float>> stores;  // (offset, value) in queue order
    float probeBeforeBlock;                         // after queuing, before processing
    int32_t queuedBeforeBlock;
    std::vector<std::pair<int32_t, float>> expectAt;  // (frame, probe value seen at that frame)
    float probeAfterBlock;
};

// In the full-queue case the fifth store finds four events queued, so those four are applied first
// and the probe reads 4.0 before the block. Only the offset-50 store stays queued, and it takes
// effect at frame 50.
const QueueCase kQueueCases[] = {
    {"offset 0 stores at once", {{0, 1.0f}}, 1.0f, 0, {{0, 1.0f}}, 1.0f},
    {"negative offset stores at once", {{-5, 2.0f}}, 2.0f, 0, {{0, 2.0f}}, 2.0f},
    {"store lands just before its frame", {{10, 3.0f}}, 0.0f, 1, {{9, 0.0f}, {10, 3.0f}, {255, 3.0f}}, 3.0f},
    {"a full queue is flushed before the next event", {{10, 1.0f}, {20, 2.0f}, {30, 3.0f}, {40, 4.0f}, {50, 5.0f}},
        4.0f, 1, {{0, 4.0f}, {49, 4.0f}, {50, 5.0f}}, 5.0f},
    {"events are taken in queue order", {{30, 7.0f}, {10, 8.0f}}, 0.0f, 2, {{9, 0.0f}, {29, 0.0f}, {30, 8.0f}}, 8.0f},
    {"an event past the block is dropped", {{300, 9.0f}}, 0.0f, 1, {{255, 0.0f}}, 0.0f},
};
}  // namespace

TEST(EventQueue, StoresHappenWhereTheirOffsetsSay)
{
    for (const QueueCase& c : kQueueCases)
    {
        SCOPED_TRACE(c.name);
        ProbeDsp dsp;
        for (const auto& s : c.stores)
            dsp.QueueFloatStore(s.first, &dsp.probe, s.second);
        EXPECT_EQ(dsp.probe, c.probeBeforeBlock);
        EXPECT_EQ(dsp.GetQueuedEventCount(), c.queuedBeforeBlock);

        std::vector<float> l(256, 0.0f), r(256, 0.0f);
        float* ch[2] = {l.data(), r.data()};
        dsp.ProcessReplacing(ch, ch, 256);
        dsp.ResetEventQueue();
        ASSERT_EQ(dsp.seen.size(), 256u);
        for (const auto& e : c.expectAt)
            EXPECT_EQ(dsp.seen[e.first], e.second) << "frame " << e.first;
        EXPECT_EQ(dsp.probe, c.probeAfterBlock);
        EXPECT_EQ(dsp.GetQueuedEventCount(), 0);
    }
}

TEST(EventQueue, IntStoresAndClearStateFlush)
{
    ProbeDsp dsp;
    int32_t target = 0;
    dsp.QueueIntStore(0, &target, 5);
    EXPECT_EQ(target, 5);
    // A store with a nonzero offset waits for a block or a flush.
    dsp.QueueIntStore(100, &target, 6);
    EXPECT_EQ(target, 5);
    dsp.ClearState();  // flushes pending stores at once
    EXPECT_EQ(target, 6);
    EXPECT_EQ(dsp.GetQueuedEventCount(), 0);
}
