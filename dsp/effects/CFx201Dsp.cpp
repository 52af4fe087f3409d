#include "dsp/effects/CFx201Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Threshold", "dB", -30.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Output Ceiling", "dB", -30.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Release", "ms", 0.01f, 1000.0f, 1.0f),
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
constexpr int kTaps = kWindow + 1;

// The smoothing taps g[0..64], g[64] weighing the newest gain. From the normalised 65-point Hann
// window h[k] = (0.5 - 0.5 cos(2 pi (k + 1) / 66)) / 33 (its points sum to 1): g[k] = h[k] where
// k is a multiple of 4, h[k - 4] for the other k from 5 on, and g[1..3] = 0. The taps sum to
// 1 - (h[61] + h[62] + h[63]), about 0.99803: below 1, so a delayed sample whose peak every
// gain of its window accounts for never leaves above full scale.
struct SmoothingTaps
{
    alignas(16) float g[kTaps + 3];

    SmoothingTaps() : g()
    {
        double h[kTaps];
        for (int k = 0; k < kTaps; ++k)
            h[k] = (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * (k + 1) / 66.0)) / 33.0;
        for (int k = 0; k < kTaps; ++k)
        {
            if (k % 4 == 0)
                g[k] = static_cast<float>(h[k]);
            else if (k >= 5)
                g[k] = static_cast<float>(h[k - 4]);
        }
    }
};
// Built once, at load, before any instance exists.
const SmoothingTaps kSmoothing;

// The ring and the history start on 16-byte boundaries behind the record.
constexpr size_t kAudioRingOffset = AlignEffectOffset(sizeof(Fx201Record));
constexpr size_t kAudioRingFloats = 2 * kWindow;
constexpr size_t kHistoryOffset = kAudioRingOffset + kAudioRingFloats * sizeof(float);
constexpr size_t kHistoryFloats = kWindow + CFx201Dsp::kMaxPiece;
static_assert(kHistoryOffset + kHistoryFloats * sizeof(float) <= kStateBlockEffectAreaSize,
              "the audio ring and the gain history fit the effect area");
}  // namespace

// The effect step of one frame. Gain and counter live in locals for the piece; threshold,
// ceiling and pole are read from the record every frame, because a queued parameter store may
// change them mid-block.
struct CFx201Dsp::Stage
{
    Fx201Record* rec;
    float* ring;
    float* history;
    float bias;
    float gain;
    float head;
    uint32_t counter;
    int32_t frame;   // index in the piece
    Float4 recent;   // the gains of the four frames before this one, oldest first

    explicit Stage(CFx201Dsp& fx)
        : rec(fx.Rec()),
          ring(fx.AudioRing()),
          history(fx.History()),
          bias(fx.Bias()),
          gain(rec->gain),
          head(rec->runHead),
          counter(rec->counter),
          frame(0),
          recent(Load4(history + kWindow - 4))
    {
    }

    void Save()
    {
        rec->gain = gain;
        rec->runHead = head;
        rec->counter = counter;
    }

    // The largest peak of the frame's window: the current frame and the 64 before it. At the
    // start of a run of 64 frames the ring holds the whole previous run, whose tail maxima are
    // taken once for the run.
    float WindowMax(float p, uint32_t j)
    {
        if (j == 0)
        {
            float tail = 0.0f;
            for (int k = static_cast<int>(kWindow) - 1; k >= 0; --k)
            {
                tail = rec->peakRing[k] > tail ? rec->peakRing[k] : tail;
                rec->runTail[k] = tail;
            }
            head = 0.0f;
        }
        head = p > head ? p : head;
        rec->peakRing[j] = p;
        return rec->runTail[j] > head ? rec->runTail[j] : head;
    }

    // The windowed gain: sum of g[k] x history[frame + k], k = 0..64. The four gains before the
    // newest are taken from a register: a vector load of gains stored a few frames ago would wait
    // for those stores to reach the cache.
    float SmoothedGain(float newest)
    {
        const float* h = history + frame;
        const float* g = kSmoothing.g;
        Float4 s0 = _mm_mul_ps(_mm_load_ps(g + 60), recent), s1 = _mm_setzero_ps(), s2 = s1, s3 = s1;
        for (uint32_t j = 0; j < 48; j += 16)
        {
            s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_load_ps(g + j), _mm_loadu_ps(h + j)));
            s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_load_ps(g + j + 4), _mm_loadu_ps(h + j + 4)));
            s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_load_ps(g + j + 8), _mm_loadu_ps(h + j + 8)));
            s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_load_ps(g + j + 12), _mm_loadu_ps(h + j + 12)));
        }
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_load_ps(g + 48), _mm_loadu_ps(h + 48)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_load_ps(g + 52), _mm_loadu_ps(h + 52)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_load_ps(g + 56), _mm_loadu_ps(h + 56)));
        Float4 s = _mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3));
        s = _mm_add_ps(s, _mm_movehl_ps(s, s));
        s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
        // The newest gain joins the register's four, the oldest of them leaves.
        const Float4 shifted = _mm_move_ss(recent, _mm_set_ss(newest));
        recent = _mm_shuffle_ps(shifted, shifted, _MM_SHUFFLE(0, 3, 2, 1));
        return _mm_cvtss_f32(s) + g[kWindow] * newest;
    }

    void Wet(float& l, float& r)
    {
        const float al = dspframe::Magnitude(l), ar = dspframe::Magnitude(r);
        const float p = al > ar ? al : ar;
        const uint32_t m = counter & kRingMask;

        float o = WindowMax(p, m);
        const float threshold = rec->threshold[0] > kThresholdFloor ? rec->threshold[0] : kThresholdFloor;
        o = o > threshold ? o : threshold;

        // A falling target gain is taken at once, a rising one approached through the pole.
        const float q = 1.0f / o;
        const float released = q + (gain - q) * rec->releasePole;
        gain = released < q ? released : q;
        gain = FlushNonNegative(gain, bias);

        history[kWindow + frame] = gain;
        const float u = SmoothedGain(gain);

        float* slot = ring + 2 * m;
        const Float4 delayed = LoadLowPair(slot);
        slot[0] = l;
        slot[1] = r;

        // The delayed samples and the smoothed gain are finite: the clip only limits.
        const Float4 out = Splat4(rec->ceiling[0]) * Clamp4(delayed * Splat4(u), Splat4(-1.0f), Splat4(1.0f));
        l = out[0];
        r = out[1];
        ++counter;
        ++frame;
    }
};

CFx201Dsp::CFx201Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity)
{
    ResetDerived();
}

float* CFx201Dsp::AudioRing() const { return EffectMemory<float>(kAudioRingOffset); }
float* CFx201Dsp::History() const { return EffectMemory<float>(kHistoryOffset); }

void CFx201Dsp::ResetDerived() { m_fReleaseMs = kOwnParams[kRelease - kFirstEffectParam].defaultValue; }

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
        Stage stage(*this);
        RunFrame<kReplacing>(in, out, n, stage);
        stage.Save();
        // The last 64 gains become the earlier gains of the next piece.
        std::memmove(History(), History() + n, kWindow * sizeof(float));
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
    default: break;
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
