#pragma once
// What an effect's stage declares to the common frame (DspFrame.h): the flags that choose the
// frame's road around it, the members that go with each flag, and the smoothers a chunked stage
// is shown. Kept apart from the frame's loops so that a stage's contract can be checked where
// no frame runs.

#include <type_traits>

namespace dspframe
{
// The four common smoothers' running values, step terms and targets.
struct Smoothers
{
    float gIn, cIn, aIn, tIn;
    float byp, cByp, aByp, tByp;
    float mix, cMix, aMix, tMix;
    float gOut, cOut, aOut, tOut;
};

// A stage flag's value (or whether the stage declares a member); false when the stage does not
// declare it.
#define NUVQ_STAGE_FLAG(Name, declared, valueOf)                                                                       \
    template <class Stage, class = void>                                                                               \
    struct Name : std::false_type                                                                                      \
    {                                                                                                                  \
    };                                                                                                                 \
    template <class Stage>                                                                                             \
    struct Name<Stage, std::void_t<decltype(declared)>> : std::bool_constant<valueOf>                                  \
    {                                                                                                                  \
    }

// A stage that works ahead over chunks of frames (a detector, say) sets `static constexpr int32_t
// kChunk` and supplies `void BeginChunk(const float* inL, const float* inR, int32_t n,
// const Smoothers& sm)`, called with the host inputs of the next n <= kChunk frames before any of
// them is processed (and before any output of them is written, so aliased buffers are safe).
NUVQ_STAGE_FLAG(HasChunks, Stage::kChunk, true);

// A stage whose step is one long chain of latency sets `static constexpr bool kFrameByFrame =
// true`: the settled frame then runs around it frame by frame, where the frame's work fills the
// chain's idle cycles, instead of in separate passes (SettledRun).
NUVQ_STAGE_FLAG(FrameByFrame, Stage::kFrameByFrame, Stage::kFrameByFrame);

// A stage with its own mix whose sum is wet x m + dryGain x dry, with a dry gain that holds for
// the whole run, sets `static constexpr bool kSteadyDryGain` true (for the stage forms where it
// holds) and supplies `float DryGain() const`. The frame's bulk output pass then forms that sum
// itself, four frames at a time: it is the frame's own mix with dryGain for 1 - m, the same two
// products added (addition and multiplication commute bit for bit).
NUVQ_STAGE_FLAG(HasSteadyDryGain, Stage::kSteadyDryGain, Stage::kSteadyDryGain);

// A stage whose step is cheaper on lanes of frames sets `static constexpr bool kWholePieces =
// true` and supplies `void WetPiece(float* l, float* r, int32_t n)`: the settled run then hands it
// each piece's n stage inputs at once, to be replaced by its outputs in place. The buffers are
// 16-byte aligned and hold whole groups of four frames, zeros past n.
NUVQ_STAGE_FLAG(WholePieces, Stage::kWholePieces, Stage::kWholePieces);

// A stage whose wet path lags its input sets `static constexpr bool kDelayedDry = true` and
// supplies `void DelayDry(float& xl, float& xr)` (one frame) and `void DelayDryPiece(float* xl,
// float* xr, int32_t n, bool heard)` (n <= kSettledPiece frames in place): the frame hands it the
// guarded input and gets it back as many frames late as the wet signal (DryDelay.h); the input
// gain then makes the dry signal of the mix, and the bypass takes the delayed input as it is. So
// Dry/Wet below 100 % does not comb-filter and Bypass fades between two signals in step. `heard`
// is false while the settled frame gives neither the dry signal nor the bypass a share (Dry/Wet
// 100 %, bypass off): their products with 0 are then the same whatever is handed back, and the
// stage need not read the line.
NUVQ_STAGE_FLAG(HasDryDelay, Stage::kDelayedDry, Stage::kDelayedDry);

// A stage that forms its own dry/wet sum sets `static constexpr bool kOwnMix = true` (see RunFrame).
NUVQ_STAGE_FLAG(HasOwnMix, Stage::kOwnMix, Stage::kOwnMix);

// Whether a stage declares a member the frame calls only under a flag.
NUVQ_STAGE_FLAG(DeclaresBeginChunk, &Stage::BeginChunk, true);
NUVQ_STAGE_FLAG(DeclaresWetPiece, &Stage::WetPiece, true);
NUVQ_STAGE_FLAG(DeclaresDelayDry, &Stage::DelayDry, true);
NUVQ_STAGE_FLAG(DeclaresMix, &Stage::Mix, true);
#undef NUVQ_STAGE_FLAG

// A stage's members and flags agree: the frame calls BeginChunk, WetPiece, DelayDry and Mix only
// under their flags, so a member declared without its flag would be left out without a word (a
// stage with a Mix but no kOwnMix would silently get the frame's own mix), and a flag without its
// member, or a steady dry gain without an own mix, is a stage that does not say what it means.
template <class Stage>
struct StageFlagsAgree
{
    static constexpr bool kChunks = DeclaresBeginChunk<Stage>::value == HasChunks<Stage>::value;
    static constexpr bool kPieces = DeclaresWetPiece<Stage>::value == WholePieces<Stage>::value;
    static constexpr bool kDryDelay = DeclaresDelayDry<Stage>::value == HasDryDelay<Stage>::value;
    static constexpr bool kMix = DeclaresMix<Stage>::value == HasOwnMix<Stage>::value;
    static constexpr bool kSteadyDry = !HasSteadyDryGain<Stage>::value || HasOwnMix<Stage>::value;
    static constexpr bool value = kChunks && kPieces && kDryDelay && kMix && kSteadyDry;
};
}  // namespace dspframe
