#include "dsp/effects/CFx201Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Threshold", "dB", -30.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Output Ceiling", "dB", -30.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    LogTaper(Continuous("Release", "ms", 0.01f, 1000.0f, 1.0f), 0.01f, 1000.0f),
};
static_assert(std::size(kOwnParams) == CFx201Dsp::kRelease - kFirstEffectParam + 1, "one row per own parameter");
}  // namespace

const EffectTable CFx201Dsp::kTable = MakeEffectTable(kOwnParams);

namespace
{
// The ceiling is stored one float step low: a settled output gain a step above 1 still keeps
// the output at or below the ceiling the user set.
constexpr float kCeilingMargin = 0.99999988f;
// Just below the lowest threshold of the range (-30 dB, 0.0316). The window maximum is never taken
// below it, so the target gain 1 / maximum stays finite whatever the record holds.
constexpr float kThresholdFloor = 1.0f / 32.0f;

constexpr uint32_t kWindow = CFx201Dsp::kLookahead;

constexpr uint32_t kTurns = 66;  // frames per turn of the window's cosine

// The turns e^(i w t) of the frame numbers t modulo 66 (eight repeated past the end, so that
// t + 2 and t + 5 need no wrap), w = 2 pi / 66, and the weights that take the turned sums back to
// the window's parts at frame t, each as the pair whose lane products sum to the real part.
struct WindowTurns
{
    alignas(16) double at[kTurns + 8][2];
    alignas(16) double hann[kTurns][2];    // -e^(i w (61 - t)) / 66
    alignas(16) double fourth[kTurns][2];  // kappa e^(i w (64 - t)), kappa = (e^(-3iw) - e^(iw)) / 66
    double scale;                          // 1 / 66, the height of the Hann points
    double h0;                             // h[0], the weight of the oldest gain
    double h64;                            // h[64], the weight of the newest gain
    double tapSum;                         // the sum of the 65 taps

    WindowTurns()
    {
        const double w = 2.0 * kPiOf<double> / kTurns;
        scale = 1.0 / kTurns;
        h0 = (1.0 - std::cos(w)) * scale;
        h64 = (1.0 - std::cos(65.0 * w)) * scale;
        const auto h = [&](uint32_t m) { return (1.0 - std::cos(w * (m + 1))) * scale; };
        tapSum = 0.0;
        for (uint32_t k = 0; k <= kWindow; ++k)
            tapSum += k % 4 == 0 ? h(k) : k >= 5 ? h(k - 4) : 0.0;
        for (uint32_t t = 0; t < kTurns + 8; ++t)
        {
            at[t][0] = std::cos(w * (t % kTurns));
            at[t][1] = std::sin(w * (t % kTurns));
        }
        // (cos(w (4q - 3)) - cos(w (4q + 1))) / 66 = Re(kappa e^(i 4 w q)).
        const double kr = (std::cos(3.0 * w) - std::cos(w)) * scale;
        const double ki = (-std::sin(3.0 * w) - std::sin(w)) * scale;
        for (uint32_t t = 0; t < kTurns; ++t)
        {
            const double a = w * (61.0 - t), b = w * (64.0 - t);
            hann[t][0] = -std::cos(a) * scale;
            hann[t][1] = std::sin(a) * scale;
            fourth[t][0] = kr * std::cos(b) - ki * std::sin(b);
            fourth[t][1] = -(kr * std::sin(b) + ki * std::cos(b));
        }
    }
};
// Built once, at load, before any instance exists.
const WindowTurns kWindowTurns;

// The ring and the history start on 16-byte boundaries behind the record.
constexpr size_t kAudioRingOffset = AlignEffectOffset(sizeof(Fx201Record));
constexpr size_t kAudioRingFloats = 2 * kWindow;
constexpr size_t kHistoryOffset = kAudioRingOffset + kAudioRingFloats * sizeof(float);
// The earlier gains and a piece, and the last group of four of a piece written whole.
constexpr size_t kHistoryRoom = kWindow + CFx201Dsp::kMaxPiece;
constexpr size_t kHistoryFloats = kHistoryRoom + 4;
static_assert(kHistoryOffset + kHistoryFloats * sizeof(float) <= kStateBlockEffectAreaSize,
    "the audio ring and the gain history fit the effect area");

// Runs of at most a piece of frames swapped four at a time and the last few one by one: inline,
// without the overlap checks a plain loop gets (the stage's buffers never overlap the record's).
inline void SwapFrames(float* __restrict a, float* __restrict b, int32_t n)
{
    int32_t j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const Float4 x = Load4(a + j);
        Store4(a + j, Load4(b + j));
        Store4(b + j, x);
    }
    for (; j < n; ++j)
        std::swap(a[j], b[j]);
}
}  // namespace

// The effect step. Gain and counter live in locals for the host block; threshold, ceiling and
// pole are read from the record on each piece, because a queued parameter store may change them
// mid-block (between the frame's runs, never inside a piece).
struct CFx201Dsp::Stage
{
    static constexpr bool kWholePieces = true;
    static constexpr bool kDelayedDry = true;
    static_assert(kLookahead <= decltype(Fx201Record::dry)::kLongest, "the dry line holds the lookahead");

    Fx201Record* rec;
    float* ring;
    float* history;
    float gain;
    uint32_t heldFor;
    float head;
    uint32_t counter;
    int32_t frame;  // index in the piece
    CFx201GainSmoother window;

    // sums: the gain window's working sums for the run, apart from the stage (CFx201GainSmoother);
    // gains: the gain history's 64 earlier gains with room for the run behind them.
    Stage(CFx201Dsp& fx, Fx201GainWindow& sums, float* gains)
        : rec(fx.Rec()), ring(fx.AudioRing()), history(gains), gain(rec->gain), heldFor(rec->heldFor),
          head(rec->runHead), counter(rec->counter), frame(0), window(rec->smoothing, sums)
    {
    }

    void Save()
    {
        rec->gain = gain;
        rec->heldFor = heldFor;
        rec->runHead = head;
        rec->counter = counter;
        window.Save();
    }

    // The dry signal as late as the wet one; the line's write position stays in the block.
    void DelayDry(float& dl, float& dr) { rec->dry.Step(rec->dry.write, kLookahead, dl, dr); }
    void DelayDryPiece(float* dl, float* dr, int32_t n, bool heard)
    {
        rec->dry.Piece(rec->dry.write, kLookahead, dl, dr, n, heard);
    }

    // The largest peak of each frame's window, the frame and the 64 before it, into o[0..n) from
    // the peaks p[0..n): the end of the previous run of 64 (its maxima from the frame's offset
    // on, taken once per run) and the start of the frame's own run (up to the frame), four frames
    // at a time, each group of peaks entering the peak ring as it is read (the ring's slots past
    // the frame are not read again in its run: the run's tails were taken at its start). p holds
    // three readable frames past n, o room for three past n.
    void WindowMaxima(const float* __restrict p, float* __restrict o, int32_t n)
    {
        const Float4 zero = Splat4(0.0f);
        uint32_t m = counter & kRingMask;
        int32_t j = 0;
        while (j < n)
        {
            if (m == 0)
            {
                TakeRunTails();
                head = 0.0f;
            }
            const int32_t len = std::min(n - j, static_cast<int32_t>(kWindow - m));
            // The run's maxima so far: within four frames by two shifted maxima, then the carry.
            alignas(16) float last[4];
            Float4 carry = Splat4(head);
            for (int32_t k = 0; k < len; k += 4)
            {
                Float4 v = Load4(p + j + k);
                Store4(rec->peakRing + m + k, v);
                v = Max4(v, __builtin_shufflevector(zero, v, 3, 4, 5, 6));
                v = Max4(v, __builtin_shufflevector(zero, v, 2, 3, 4, 5));
                v = Max4(v, carry);
                StoreAligned4(last, v);
                carry = __builtin_shufflevector(v, v, 3, 3, 3, 3);
                Store4(o + j + k, Max4(v, Load4(rec->runTail + m + k)));
            }
            head = last[(len - 1) & 3];
            j += len;
            m = (m + static_cast<uint32_t>(len)) & kRingMask;
        }
    }

    // runTail[k] := the largest of peakRing[k..63], four offsets at a time from the end (the peaks
    // are 0 or more, so 0 is the empty maximum).
    void TakeRunTails()
    {
        const Float4 zero = Splat4(0.0f);
        Float4 carry = zero;
        for (int k = static_cast<int>(kWindow) - 4; k >= 0; k -= 4)
        {
            Float4 v = LoadAligned4(rec->peakRing + k);
            v = Max4(v, __builtin_shufflevector(v, zero, 1, 2, 3, 4));
            v = Max4(v, __builtin_shufflevector(v, zero, 2, 3, 4, 4));
            v = Max4(v, carry);
            StoreAligned4(rec->runTail + k, v);
            carry = __builtin_shufflevector(v, v, 0, 0, 0, 0);
        }
    }

    // One frame, while the common smoothers move: a piece of one.
    void Wet(float& l, float& r)
    {
        alignas(16) float left[4] = {l}, right[4] = {r};
        WetPiece(left, right, 1);
        l = left[0];
        r = right[0];
    }

    // The release: a falling target gain is taken at once, a rising one approached through the
    // pole, g = min(q + (g' - q) x pole, q), g' the previous frame's gain. No anti-denormal step:
    // q is at least 1 (the clipped peaks are at most 1), so from any gain of 0 or more the next is
    // 0 or about q x (1 - pole) or more, far above the denormal range.
    static float Released(float previous, float q, float pole)
    {
        const float released = q + (previous - q) * pole;
        return released < q ? released : q;
    }

    // The target gains q := 1 / (window maximum, never below the threshold), in place; then the
    // step is one chain through the frames, but while the gain holds its value (it rests on its
    // target, or as close below it as the step's rounding lets it come, and the target stays),
    // each frame's step starts from the gain the piece began with. Those steps run four frames at
    // a time into g and into the history's slots of the piece (slots past n lie ahead of the
    // newest gain: later frames write them before any window reads them); returns the number of
    // frames that keep the held gain. The first frame after them (if any) moves, and its step
    // here is its gain too.
    int32_t HeldGains(float* q, float* g, float* slots, int32_t n, float pole) const
    {
        // The window maximum is never taken below the threshold, nor the threshold below the floor.
        const Float4 threshold = Max4(LoadAligned4(rec->threshold), Splat4(kThresholdFloor));
        const Float4 p = Splat4(pole), held = Splat4(gain);
        uint64_t moves = 0;  // frames whose step from the held gain leaves it
        for (int32_t j = 0; j < n; j += 4)
        {
            const Float4 t = Splat4(1.0f) / Max4(LoadAligned4(q + j), threshold);
            StoreAligned4(q + j, t);
            const Float4 a = Min4(t + (held - t) * p, t);
            StoreAligned4(g + j, a);
            Store4(slots + j, a);
            moves |= static_cast<uint64_t>(_mm_movemask_ps(_mm_cmpneq_ps(a, held))) << j;
        }
        moves &= n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
        return moves != 0 ? __builtin_ctzll(moves) : n;
    }

    // The frame's released gain x enters the history; returns the smoothed gain.
    float Smoothed(float x)
    {
        history[kWindow + frame] = x;
        const float y = window.Next(history + frame, x, counter);
        ++counter;
        ++frame;
        return y;
    }

    // n frames (1 to kSettledPiece) in place. What depends on no earlier frame runs four frames
    // at a time, and so does the release while the gain holds; the window maximum, a moving
    // release and the smoothing window run frame by frame. While every window of the piece holds
    // one gain, its smoothed gain is that gain times the taps' sum.
    // l and r hold whole groups of four frames; the lanes past n are worked on and not used.
    void WetPiece(float* l, float* r, int32_t n)
    {
        alignas(16) float peaks[dspframe::kSettledPiece + 4];
        alignas(16) float q[dspframe::kSettledPiece + 4];  // window maxima, then target gains
        alignas(16) float g[dspframe::kSettledPiece];      // released gains while the gain holds
        alignas(16) float u[dspframe::kSettledPiece];      // smoothed gains
        const int32_t lanes = (n + 3) & ~3;
        const uint32_t first = counter & kRingMask;

        for (int32_t j = 0; j < lanes; j += 4)
            StoreAligned4(peaks + j, Max4(Abs4(LoadAligned4(l + j)), Abs4(LoadAligned4(r + j))));
        StoreAligned4(peaks + lanes, Splat4(0.0f));
        WindowMaxima(peaks, q, n);

        const float pole = rec->releasePole;
        const int32_t still = HeldGains(q, g, history + kWindow + frame, n, pole);
        // Every window of the piece holds 65 equal gains: the smoothed gain is the same for all.
        const bool steady = still == n && heldFor >= kWindow;
        if (steady)
        {
            window.Skip(static_cast<uint32_t>(n));
            counter += static_cast<uint32_t>(n);
            frame += n;
        }
        else
        {
            // The frames the held gain gives, then the chain from the first that moves on.
            const int32_t given = std::min(still + 1, n);
            for (int32_t j = 0; j < given; ++j)
                u[j] = Smoothed(g[j]);
            gain = g[given - 1];
            for (int32_t j = given; j < n; ++j)
            {
                gain = Released(gain, q[j], pole);
                u[j] = Smoothed(gain);
            }
            for (int32_t j = n; j < lanes; ++j)
                u[j] = 0.0f;
        }
        heldFor = still < n ? 0u : std::min(heldFor + static_cast<uint32_t>(n), kWindow);

        // The delayed frames are the ring's slots from the piece's first on (a piece is at most as
        // long as the ring); the piece's own frames take their places. The delayed samples and
        // the smoothed gains are finite: the clip only limits.
        const Float4 ceiling = LoadAligned4(rec->ceiling);
        const Float4 smoothed = Splat4(steady ? CFx201GainSmoother::Constant(gain) : 0.0f);
        const auto wet = [&](Float4 delayed, int32_t j)
        {
            const Float4 gains = steady ? smoothed : LoadAligned4(u + j);
            return ceiling * Clamp4(delayed * gains, Splat4(-1.0f), Splat4(1.0f));
        };
        float* slotsL = ring + first;
        float* slotsR = ring + kWindow + first;
        if (first + static_cast<uint32_t>(n) <= kWindow && (n & 3) == 0)
        {
            // The piece's slots in one run, in whole groups of four: one pass.
            for (int32_t j = 0; j < n; j += 4)
            {
                const Float4 dl = Load4(slotsL + j), dr = Load4(slotsR + j);
                Store4(slotsL + j, LoadAligned4(l + j));
                Store4(slotsR + j, LoadAligned4(r + j));
                StoreAligned4(l + j, wet(dl, j));
                StoreAligned4(r + j, wet(dr, j));
            }
            return;
        }
        const int32_t beforeWrap = std::min(n, static_cast<int32_t>(kWindow - first));
        for (int ch = 0; ch < 2; ++ch)
        {
            float* x = ch == 0 ? l : r;
            float* slots = ring + ch * kWindow;
            SwapFrames(x, slots + first, beforeWrap);
            SwapFrames(x + beforeWrap, slots, n - beforeWrap);
        }
        for (int32_t j = 0; j < lanes; j += 4)
        {
            StoreAligned4(l + j, wet(LoadAligned4(l + j), j));
            StoreAligned4(r + j, wet(LoadAligned4(r + j), j));
        }
    }
};

// ---- Gain window -----------------------------------------------------------------------------

namespace
{
double& SumOf(Fx201GainWindow& w, int i)
{
    return i < 2 ? w.turned[i] : i < 10 ? w.stride[(i - 2) / 2][(i - 2) % 2] : w.sum;
}

// Stale sums are not copied either way: the next frame takes them afresh. Of a stale window only
// the sums the smoother keeps in registers are cleared; the others are written before they are read.
Fx201GainWindow& Unpack(const Fx201StoredWindow& stored, Fx201GainWindow& w)
{
    w.turn = stored.turn;
    w.stale = stored.stale;
    if (w.stale != 0)
    {
        w.turned[0] = w.turned[1] = w.sum = 0.0;
        return w;
    }
    for (int i = 0; i < Fx201StoredWindow::kSums; ++i)
    {
        const uint32_t* part = stored.sums[i];
        const uint64_t bits = part[0] | static_cast<uint64_t>(part[1]) << 22 | static_cast<uint64_t>(part[2]) << 43;
        std::memcpy(&SumOf(w, i), &bits, sizeof bits);
    }
    return w;
}

void Pack(Fx201GainWindow& w, Fx201StoredWindow& stored)
{
    for (int i = 0; i < (w.stale != 0 ? 0 : Fx201StoredWindow::kSums); ++i)
    {
        uint64_t bits;
        std::memcpy(&bits, &SumOf(w, i), sizeof bits);
        stored.sums[i][0] = static_cast<uint32_t>(bits & 0x3FFFFFu);
        stored.sums[i][1] = static_cast<uint32_t>((bits >> 22) & 0x1FFFFFu);
        stored.sums[i][2] = static_cast<uint32_t>(bits >> 43);
    }
    stored.turn = w.turn;
    stored.stale = w.stale;
}
}  // namespace

CFx201GainSmoother::CFx201GainSmoother(Fx201StoredWindow& stored, Fx201GainWindow& work)
    : m_stored(stored), m_work(Unpack(stored, work)), m_turned(_mm_load_pd(m_work.turned)), m_sum(m_work.sum),
      m_turn(m_work.turn), m_stale(m_work.stale != 0)
{
}

void CFx201GainSmoother::Save()
{
    _mm_store_pd(m_work.turned, m_turned);
    m_work.sum = m_sum;
    m_work.turn = m_turn;
    m_work.stale = m_stale ? 1u : 0u;
    Pack(m_work, m_stored);
}

float CFx201GainSmoother::Constant(float gain) { return static_cast<float>(gain * kWindowTurns.tapSum); }

void CFx201GainSmoother::Skip(uint32_t frames)
{
    m_turn = (m_turn + frames) % kTurns;
    m_stale = true;
}

float CFx201GainSmoother::Next(const float* x, float newest, uint32_t counter)
{
    const WindowTurns& wt = kWindowTurns;
    const uint32_t t = m_turn;
    double* residue = m_work.stride[counter & 3];
    // The sums without the newest gain first: the older gains' share does not wait for the
    // newest, which is the end of the release's chain.
    __m128d turnedOlder, residueOlder;
    double sumOlder;
    if (m_stale || (counter & (kExactEvery - 1)) == 0)
    {
        m_stale = false;
        m_work.turn = t;
        TakeExact(m_work, x, counter);
        turnedOlder = _mm_load_pd(m_work.turned);
        residueOlder = _mm_load_pd(residue);
        sumOlder = m_work.sum;
    }
    else
    {
        // x[3] leaves the Hann part and x[0] its residue's sum, each at the turn it entered
        // with (frames t - 61 and t - 64).
        turnedOlder = _mm_sub_pd(m_turned, _mm_mul_pd(_mm_set1_pd(x[3]), _mm_load_pd(wt.at[t + 5])));
        residueOlder = _mm_sub_pd(_mm_load_pd(residue), _mm_mul_pd(_mm_set1_pd(x[0]), _mm_load_pd(wt.at[t + 2])));
        sumOlder = m_sum - x[3];
    }
    const __m128d parts = _mm_add_pd(
        _mm_mul_pd(_mm_load_pd(wt.hann[t]), turnedOlder), _mm_mul_pd(_mm_load_pd(wt.fourth[t]), residueOlder));
    const double older =
        sumOlder * wt.scale + _mm_cvtsd_f64(_mm_add_sd(parts, _mm_unpackhi_pd(parts, parts))) + wt.h0 * x[0];

    // The newest gain enters every sum at its turn.
    const __m128d entering = _mm_mul_pd(_mm_set1_pd(newest), _mm_load_pd(wt.at[t]));
    m_turned = _mm_add_pd(turnedOlder, entering);
    _mm_store_pd(residue, _mm_add_pd(residueOlder, entering));
    m_sum = sumOlder + newest;
    m_turn = t + 1 == kTurns ? 0 : t + 1;
    return static_cast<float>(older + wt.h64 * newest);
}

// Out of line: it runs once in kExactEvery frames, and inlined into the frame loop its sums
// would crowd the registers the running sums live in.
__attribute__((noinline)) void CFx201GainSmoother::TakeExact(Fx201GainWindow& sums, const float* x, uint32_t counter)
{
    // The sums as they stand before the newest gain x[64] enters. x[k] entered on frame
    // t - 64 + k, whose turn is at[(t + 2 + k) mod 66].
    const auto at = [t = sums.turn](uint32_t k) { return kWindowTurns.at[(t + 2 + k) % kTurns]; };
    double s = 0.0, re = 0.0, im = 0.0;
    for (uint32_t k = 4; k < kWindow; ++k)
    {
        s += x[k];
        re += x[k] * at(k)[0];
        im += x[k] * at(k)[1];
    }
    sums.sum = s;
    sums.turned[0] = re;
    sums.turned[1] = im;
    // The other residues last moved on the three frames before this one, whose windows start
    // that many gains earlier.
    for (uint32_t back = 0; back < 4; ++back)
    {
        double sr = 0.0, si = 0.0;
        for (uint32_t k = 4 - back; k < kWindow; k += 4)
        {
            sr += x[k] * at(k)[0];
            si += x[k] * at(k)[1];
        }
        sums.stride[(counter - back) & 3][0] = sr;
        sums.stride[(counter - back) & 3][1] = si;
    }
}

CFx201Dsp::CFx201Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity) { ResetDerived(); }

float* CFx201Dsp::AudioRing() const { return EffectMemory<float>(kAudioRingOffset); }
float* CFx201Dsp::History() const { return EffectMemory<float>(kHistoryOffset); }

float* CFx201Dsp::HistoryFor(int32_t n)
{
    Fx201Record* rec = Rec();
    float* history = History();
    // A historyAt beyond the room (from a record that was never cleared) moves nothing from
    // outside the history: the history is then taken afresh from the front.
    if (rec->historyAt > static_cast<uint32_t>(kHistoryRoom - kWindow - n))
    {
        if (rec->historyAt <= static_cast<uint32_t>(kHistoryRoom - kWindow))
            std::memmove(history, history + rec->historyAt, kWindow * sizeof(float));
        rec->historyAt = 0;
    }
    return history + rec->historyAt;
}

void CFx201Dsp::ResetDerived()
{
    ResetOwnValues();
    m_fReleaseMs = kOwnParams[kRelease - kFirstEffectParam].defaultValue;
}

void CFx201Dsp::ShiftQueuedEvents(int32_t delta)
{
    for (int32_t i = m_nNextEvent; i < m_nEventCount; ++i)
        m_pEvents[i].sampleOffset += delta;
}

// Flattened so that the frame and the stage form one loop and the stage's state stays in registers.
template <bool kReplacing>
__attribute__((flatten)) void CFx201Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    int32_t done = 0, shifted = 0;
    while (done < frames)
    {
        const int32_t n = frames - done < kMaxPiece ? frames - done : kMaxPiece;
        float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        Fx201GainWindow sums;
        Stage stage(*this, sums, HistoryFor(n));
        RunFrame<kReplacing>(in, out, n, stage);
        stage.Save();
        // The last 64 gains are the earlier gains of the next piece.
        Rec()->historyAt += static_cast<uint32_t>(n);
        done += n;
        if (done < frames)
        {
            ShiftQueuedEvents(-n);
            shifted += n;
        }
    }
    // Events beyond the block keep the offsets they were queued with.
    ShiftQueuedEvents(shifted);
}

// ---- Parameters ------------------------------------------------------------------------------

void CFx201Dsp::OnOwnParam(int32_t index, float e, int32_t sampleOffset)
{
    Fx201Record* rec = Rec();
    switch (index)
    {
    case kThreshold:
    case kCeiling:
    {
        const float x = index == kThreshold ? DecibelsToGain(e) : DecibelsToGain(e) * kCeilingMargin;
        float* lanes = index == kThreshold ? rec->threshold : rec->ceiling;
        for (int i = 0; i < 4; ++i)
            QueueFloatStore(sampleOffset, &lanes[i], x);
        break;
    }
    case kRelease:
        m_fReleaseMs = e;
        UpdateRelease(sampleOffset);
        break;
    default:
        break;
    }
}

void CFx201Dsp::FormatOwnParam(int32_t index, float e, float, char* text)
{
    if (index != kRelease)
        return;
    if (e == kOwnParams[kRelease - kFirstEffectParam].maximum)
        CopyDspText(text, "1000.0");  // FormatAutoRange would drop the decimal
    else
        FormatAutoRange(e, text);
}

// ---- Derived values --------------------------------------------------------------------------

void CFx201Dsp::UpdateRelease(int32_t sampleOffset)
{
    // After the release time a rising gain has covered 90 % of its way.
    const float pole = static_cast<float>(TimeConstantPole(m_fReleaseMs, GetSampleRate()));
    QueueFloatStore(sampleOffset, &Rec()->releasePole, pole);
}

void CFx201Dsp::DeriveFromRate(float) { UpdateRelease(0); }

// ---- State -----------------------------------------------------------------------------------

void CFx201Dsp::ClearRecordState()
{
    std::memset(AudioRing(), 0, kAudioRingFloats * sizeof(float));
    std::memset(History(), 0, kHistoryFloats * sizeof(float));
    Fx201Record* rec = Rec();
    std::memset(rec->peakRing, 0, sizeof rec->peakRing);
    std::memset(rec->runTail, 0, sizeof rec->runTail);
    rec->runHead = 0.0f;
    rec->gain = 0.0f;
    rec->heldFor = 0;
    rec->historyAt = 0;
    rec->smoothing = Fx201StoredWindow{};
    rec->dry.Clear();
}

void CFx201Dsp::InitRecord()
{
    // Threshold and ceiling start at their defaults (0 dB) rather than 0: a block processed
    // before the parameters arrive must not take 1 / 0 as its target gain.
    Fx201Record* rec = Rec();
    for (int i = 0; i < 4; ++i)
    {
        rec->threshold[i] = 1.0f;
        rec->ceiling[i] = kCeilingMargin;
    }
}

template class CR4417FxEffect<CFx201Dsp, Fx201Record>;
