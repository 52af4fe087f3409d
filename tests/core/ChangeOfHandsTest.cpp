// Where effects change hands, through the plug-in's entry as a host drives it: a program chunk,
// a bank load or a program change that chooses the playing effect again, an effect change
// between any two types, and a second change late in the fade-out of the first. On a steady
// -6 dBFS tone the output plays on: no run of exact zeros, no click beyond what a smoothed gain
// step makes, and (where the playing effect stays) no dip.
//
// "Click" is the peak second difference in the 0.25 s after the change against the 0.25 s
// before; where the change brings another effect whose own sound has sharper edges (a distortion,
// a decimator), against that effect's steady output instead, measured 0.35 to 0.6 s after. The
// limit is a smoothed gain step's: +6 dB at 1 kHz, +20 dB at 200 Hz, or what the effects' own
// Bypass steps measure where more (a change fades each effect through its bypass, whose one-pole
// ramp bends the output by the difference of wet and dry, far more than a gain step at 192 kHz).
// "Dip" is the lowest one-period peak in the 0.25 s after against the lowest before.
//
// Set NUVQ_PRINT_FIGURES=1 to print every case's figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/EffectTypeTable.h"
#include "core/PluginFixture.h"
#include "core/ProgramData.h"
#include "support/EffectTypeValue.h"

using namespace nuvq_test;

namespace
{
constexpr float kAmplitude = 0.501187f;  // -6 dBFS
constexpr double kSettleSeconds = 0.4;
constexpr double kWindowSeconds = 0.25;
constexpr double kLateFrom = 0.35;  // the incoming effect's own steady output, after the change
constexpr double kAfterSeconds = 0.6;

constexpr int32_t kNoEffect = 0;
constexpr int32_t kDynaCompressor = 1;
constexpr int32_t kCompressor = 2;
constexpr int32_t kMasteringLimiter = 4;
constexpr int32_t kExciter = 7;

// The limits: a smoothed Output Gain step measures up to these at the two tones.
double ClickLimitDb(double tone) { return tone < 500.0 ? 20.0 : 6.0; }
constexpr double kDipLimitDb = -3.0;

bool PrintFigures()
{
    const char* v = std::getenv("NUVQ_PRINT_FIGURES");
    return v != nullptr && v[0] == '1';
}

struct Figures
{
    size_t zeros = 0;  // the longest run of exact zeros after the change, either channel
    double clickDb = 0.0;
    double clickAtMs = 0.0;  // where the click's peak falls, after the change
    // Across the hand-over, where both effects are fully bypassed: against the tone's own
    // curvature.
    double handOverClickDb = 0.0;
    double dipDb = 0.0;
};

// A host at one rate playing one endless tone, on which programs and changes are laid.
class TonePlayer
{
public:
    TonePlayer(double rate, double tone) : m_rate(rate), m_tone(tone), m_host(LoadPlugin(rate)) {}
    bool Loaded() const { return m_host != nullptr; }
    VstTestHost& Host() { return *m_host; }
    double Rate() const { return m_rate; }

    // `seconds` of the tone, in 256-frame blocks; both channels of the output, left then right.
    Stereo Play(double seconds) { return PlayFrames(static_cast<size_t>(seconds * m_rate)); }
    Stereo PlayFrames(size_t frames)
    {
        Stereo in(frames);
        const double w = 2.0 * kPi * m_tone / m_rate;
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = static_cast<double>(m_at + i);
            in.l[i] = static_cast<float>(kAmplitude * std::sin(w * t));
            in.r[i] = static_cast<float>(kAmplitude * std::sin(w * t + 0.7));
        }
        m_at += frames;
        Stereo out;
        m_host->Render(in.l, in.r, out.l, out.r, kBlock);
        return out;
    }

private:
    double m_rate;
    double m_tone;
    size_t m_at = 0;
    std::unique_ptr<VstTestHost> m_host;
};

double PeakSecondDifference(const std::vector<float>& y, size_t begin, size_t end, size_t* where = nullptr)
{
    double peak = 0.0;
    for (size_t i = std::max<size_t>(begin, 1); i + 1 < end && i + 1 < y.size(); ++i)
    {
        const double d = std::fabs(static_cast<double>(y[i + 1]) - 2.0 * y[i] + y[i - 1]);
        if (d > peak && where != nullptr)
            *where = i;
        peak = std::max(peak, d);
    }
    return peak;
}

size_t LongestZeroRun(const std::vector<float>& y, size_t begin, size_t end)
{
    size_t run = 0, longest = 0;
    for (size_t i = begin; i < end && i < y.size(); ++i)
    {
        run = y[i] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The lowest peak magnitude of any stretch of one period (stepped by half a period).
double LowestPeriodPeak(const std::vector<float>& y, size_t begin, size_t end, size_t period)
{
    double lowest = 1.0e9;
    for (size_t at = begin; at + period <= end; at += period / 2)
    {
        double peak = 0.0;
        for (size_t i = at; i < at + period; ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(y[i])));
        lowest = std::min(lowest, peak);
    }
    return lowest;
}

double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1.0e-12)); }

// The figures of a change between `before` and `after`, which start where the change falls.
// With `againstLate` the click is also measured against the incoming effect's own steady sound.
Figures Measure(const Stereo& before, const Stereo& after, double rate, double tone, bool againstLate)
{
    // The hand-over falls on the first block end N after a change at a block edge (N = 20 ms, to
    // a multiple of 16 frames); the span reaches from 64 frames before it to 64 frames after the
    // 5 ms in which the output may move between two delays.
    const size_t fade = static_cast<size_t>(static_cast<int32_t>(rate * 0.02) & ~15);
    const size_t handOver = (fade + kBlock - 1) / kBlock * kBlock;
    const size_t spanBegin = handOver - 64, spanEnd = handOver + static_cast<size_t>(std::ceil(rate * 0.005)) + 64;
    const double w = 2.0 * kPi * tone / rate;
    const double curvature = 4.0 * std::sin(w / 2.0) * std::sin(w / 2.0) * kAmplitude;
    const size_t window = static_cast<size_t>(kWindowSeconds * rate);
    const size_t lateFrom = static_cast<size_t>(kLateFrom * rate);
    const size_t period = static_cast<size_t>(std::ceil(rate / tone));
    const size_t b0 = before.Frames() - window;
    Figures f;
    double worstClick = -1.0e9, worstHandOver = -1.0e9, worstDip = 1.0e9;
    for (const auto& [pre, post] : {std::make_pair(&before.l, &after.l), std::make_pair(&before.r, &after.r)})
    {
        f.zeros = std::max(f.zeros, LongestZeroRun(*post, 0, window));
        // The second difference across the change too: the last frame before it leads in.
        std::vector<float> joined(pre->end() - 2, pre->end());
        joined.insert(joined.end(), post->begin(), post->begin() + static_cast<long>(window));
        double reference = PeakSecondDifference(*pre, b0, pre->size());
        if (againstLate)
            reference = std::max(reference, PeakSecondDifference(*post, lateFrom, post->size()));
        size_t where = 0;
        const double click = Db(PeakSecondDifference(joined, 1, joined.size(), &where) / reference);
        if (click > worstClick)
            f.clickAtMs = (static_cast<double>(where) - 2.0) * 1000.0 / rate;
        worstClick = std::max(worstClick, click);
        worstHandOver = std::max(worstHandOver, Db(PeakSecondDifference(*post, spanBegin, spanEnd) / curvature));
        const double steady = LowestPeriodPeak(*pre, b0, pre->size(), period);
        worstDip = std::min(worstDip, Db(LowestPeriodPeak(*post, 0, window, period) / steady));
    }
    f.clickDb = worstClick;
    f.handOverClickDb = worstHandOver;
    f.dipDb = worstDip;
    return f;
}

// Program records of one type at a Dry/Wet, each as its type's defaults: made once on an
// instance of their own, read back as preset chunks.
class Programs
{
public:
    static const ProgramRecord& Of(int32_t type, float dryWet)
    {
        static Programs programs;
        return programs.m_records[static_cast<size_t>(type) * 2 + (dryWet > 0.5f ? 1 : 0)];
    }

private:
    Programs()
    {
        auto host = LoadPlugin(kRate, false);
        m_records.resize(2 * kNumEffectTypes);
        if (!host)
            return;
        for (int32_t type = 0; type < kNumEffectTypes; ++type)
        {
            for (float dryWet : {0.0f, 1.0f})
            {
                // Away and back, so that the type's defaults are what the program holds.
                host->SetParameter(kParamFxType, TypeValue((type + 1) % kNumEffectTypes));
                host->SetParameter(kParamFxType, TypeValue(type));
                host->SetParameter(kParamDryWet, dryWet);
                const std::vector<uint8_t> bytes = host->GetChunk(true);
                ProgramRecord record{};
                std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
                m_records[static_cast<size_t>(type) * 2 + (dryWet > 0.5f ? 1 : 0)] = record;
            }
        }
    }
    std::vector<ProgramRecord> m_records;
};

std::vector<uint8_t> PresetBytes(const ProgramRecord& record)
{
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A bank whose programs 0 and 1 both hold `record`, with program 0 current.
std::vector<uint8_t> BankBytes(VstTestHost& host, const ProgramRecord& record)
{
    std::vector<uint8_t> bytes = host.GetChunk(false);
    BankChunk bank{};
    std::memcpy(&bank, bytes.data(), std::min(bytes.size(), sizeof bank));
    bank.program[0] = bank.program[1] = bank.editBuffer = bank.savedProgram = record;
    bank.currentProgram = 0;
    bank.modified = 0;
    bytes.assign(sizeof bank, 0);
    std::memcpy(bytes.data(), &bank, sizeof bank);
    return bytes;
}

enum class Change
{
    kPresetChunk,   // the host loads a preset chunk
    kBankLoad,      // the host loads a bank whose current program has the playing type
    kProgramChange  // the host selects another program of the same type
};
const char* NameOf(Change c)
{
    return c == Change::kPresetChunk ? "preset chunk" : c == Change::kBankLoad ? "bank load" : "program change";
}

struct Condition
{
    double rate;
    double tone;
    float dryWet;
};

std::string Describe(const Condition& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.0f Hz, %.0f Hz tone, Dry/Wet %.0f %%", c.rate, c.tone, c.dryWet * 100.0f);
    return text;
}

// The twelve conditions: three rates, two tones, two Dry/Wet settings.
std::vector<Condition> AllConditions()
{
    std::vector<Condition> all;
    for (double rate : {44100.0, 48000.0, 192000.0})
        for (double tone : {1000.0, 200.0})
            for (float dryWet : {0.0f, 1.0f})
                all.push_back({rate, tone, dryWet});
    return all;
}

// Effects whose sound moves on a steady tone (a sweep, a vowel, echoes, a reverb) or that are
// wet at both ends of Dry/Wet (the bipolar law of the Flanger and the Phaser): after a clear they
// start their sound anew, at another level than where they were. Their dip is their own.
bool SteadyAt(int32_t type, float dryWet)
{
    if (type == 10 || type == 11)
        return false;
    return dryWet < 0.5f || type <= kExciter;
}
// The effects whose dry path and bypass take the input late.
bool DelaysInput(int32_t type)
{
    return type == kDynaCompressor || type == kCompressor || type == kMasteringLimiter || type == kExciter;
}

// Echo effects whose default program plays the echoes alone: fully wet they are silent until
// the first echo after a clear.
bool EchoesOnly(int32_t type, float dryWet) { return dryWet > 0.5f && (type == 14 || type == 15); }

// Effects whose sound after a clear still moves when the fade-in releases them (a detector
// still attacking, a sweep or a vowel from its start, echoes still to come), or whose edges beat
// against the tone (the Decimator's hold): their first moments are a new start of the program,
// which the bypass ramp fades in as it is, and their own bypass steps measure unlike each other.
bool RestartsAudibly(int32_t type)
{
    return type == kDynaCompressor || type == 3 || type == 8 || type == 9 || (type >= 10 && type <= 15);
}

struct Checks
{
    double handOverLimitDb;
    double clickLimitDb;
    bool zeros;
    bool dip;
    bool wholeClick;  // else only across the hand-over
};

void ExpectWithinLimits(const Figures& f, const Checks& checks)
{
    if (checks.zeros)
    {
        EXPECT_LE(f.zeros, 1u) << "a run of exact zeros";
    }
    EXPECT_LE(f.handOverClickDb, checks.handOverLimitDb) << "across the hand-over";
    if (checks.wholeClick)
    {
        EXPECT_LE(f.clickDb, checks.clickLimitDb);
    }
    if (checks.dip)
    {
        EXPECT_GE(f.dipDb, kDipLimitDb);
    }
}

void Print(const char* what, int32_t from, int32_t to, const Condition& c, const Figures& f, double limitDb)
{
    if (PrintFigures())
        std::printf("%-15s %2d -> %2d  %6.0f Hz %5.0f Hz wet %3.0f%%: zeros %5zu  click %+6.1f dB (at %5.1f ms; "
                    "limit %+5.1f; across the hand-over %+6.1f dB)  dip %+6.1f dB\n",
            what, from, to, c.rate, c.tone, c.dryWet * 100.0f, f.zeros, f.clickDb, f.clickAtMs, limitDb,
            f.handOverClickDb, f.dipDb);
}

// Loads `record` as a preset and lets the change and the effect settle.
void Start(TonePlayer& player, const ProgramRecord& record)
{
    player.Host().SetChunk(PresetBytes(record), true);
    player.Play(kSettleSeconds);
}

// The click of the effect's own Bypass steps in the player's condition: twelve steps on and off,
// each at another phase of the tone (the bend of the ramp's start is the difference of wet and
// dry at that frame), against the 0.25 s before them.
double OwnBypassClickDb(TonePlayer& player, const Condition& c, int32_t type)
{
    Start(player, Programs::Of(type, c.dryWet));
    const Stereo before = player.Play(kWindowSeconds);
    const size_t b0 = before.Frames() - static_cast<size_t>(kWindowSeconds * c.rate);
    double worst = -1.0e9;
    for (int step = 0; step < 12; ++step)
    {
        player.Host().SetParameter(kParamBypass, step % 2 == 0 ? 1.0f : 0.0f);
        const Stereo after = player.PlayFrames(
            static_cast<size_t>(0.06 * c.rate) / kBlock * kBlock + static_cast<size_t>(step + 1) * kBlock);
        for (const auto& [pre, post] : {std::make_pair(&before.l, &after.l), std::make_pair(&before.r, &after.r)})
            worst = std::max(
                worst, Db(PeakSecondDifference(*post, 1, post->size()) / PeakSecondDifference(*pre, b0, pre->size())));
    }
    player.Host().SetParameter(kParamBypass, 0.0f);
    return worst;
}

// Per type, the click limit in a condition: the gain step's or the effect's own bypass steps'.
// Measured once per condition.
const std::vector<double>& ClickLimits(TonePlayer& player, const Condition& c)
{
    static std::map<std::tuple<double, double, float>, std::vector<double>> known;
    std::vector<double>& limits = known[std::make_tuple(c.rate, c.tone, c.dryWet)];
    if (limits.empty())
        for (int32_t type = 0; type < kNumEffectTypes; ++type)
            limits.push_back(std::max(ClickLimitDb(c.tone), OwnBypassClickDb(player, c, type) + 1.0));
    return limits;
}

// Choosing the playing effect again, each type in each of the twelve conditions, by a preset
// chunk, a bank load and a program change.
TEST(ChangeOfHands, ChoosingThePlayingEffectAgainPlaysOn)
{
    for (const Condition& c : AllConditions())
    {
        TonePlayer player(c.rate, c.tone);
        ASSERT_TRUE(player.Loaded());
        const std::vector<double>& limits = ClickLimits(player, c);
        for (int32_t type = 0; type < kNumEffectTypes; ++type)
        {
            const ProgramRecord& record = Programs::Of(type, c.dryWet);
            for (Change change : {Change::kPresetChunk, Change::kBankLoad, Change::kProgramChange})
            {
                // A bank load takes the preset chunk's road (the edit buffer applied again): the
                // effects that delay their input stand for the rest there.
                if (change == Change::kBankLoad && !DelaysInput(type))
                    continue;
                SCOPED_TRACE(testing::Message() << NameOf(change) << ", type " << type << ", " << Describe(c));
                if (change == Change::kProgramChange)
                    player.Host().SetChunk(BankBytes(player.Host(), record), false);
                Start(player, record);
                const Stereo before = player.Play(kWindowSeconds);
                if (change == Change::kPresetChunk)
                    player.Host().SetChunk(PresetBytes(record), true);
                else if (change == Change::kBankLoad)
                    player.Host().SetChunk(BankBytes(player.Host(), record), false);
                else
                    player.Host().Dispatch(effSetProgram, 0, 1);
                const Stereo after = player.Play(kAfterSeconds);
                const Figures f = Measure(before, after, c.rate, c.tone, false);
                Print(NameOf(change), type, type, c, f, limits[static_cast<size_t>(type)]);
                ExpectWithinLimits(f,
                    {ClickLimitDb(c.tone), limits[static_cast<size_t>(type)], !EchoesOnly(type, c.dryWet),
                        SteadyAt(type, c.dryWet), !RestartsAudibly(type)});
                if (change == Change::kProgramChange)
                    player.Host().Dispatch(effSetProgram, 0, 0);
            }
        }
    }
}

// Every type to every type by a preset chunk: each pair in one of the conditions, in turn, and
// the four effects that delay their input, between each other and with No Effect, in all twelve.
TEST(ChangeOfHands, AnEffectChangeBetweenAnyTwoTypesMovesBetweenTheirDelaysWithoutAClick)
{
    const std::vector<Condition> all = AllConditions();
    for (size_t ci = 0; ci < all.size(); ++ci)
    {
        const Condition& c = all[ci];
        TonePlayer player(c.rate, c.tone);
        ASSERT_TRUE(player.Loaded());
        const std::vector<double>& limits = ClickLimits(player, c);
        for (int32_t from = 0; from < kNumEffectTypes; ++from)
        {
            for (int32_t to = 0; to < kNumEffectTypes; ++to)
            {
                if (from == to)
                    continue;
                const int32_t pairIndex = from * kNumEffectTypes + to;
                const size_t pair = static_cast<size_t>(pairIndex);
                const bool chosen = pair % all.size() == ci ||
                    (DelaysInput(from) && (DelaysInput(to) || to == kNoEffect)) ||
                    (DelaysInput(to) && from == kNoEffect);
                if (!chosen)
                    continue;
                SCOPED_TRACE(testing::Message() << "type " << from << " -> " << to << ", " << Describe(c));
                Start(player, Programs::Of(from, c.dryWet));
                const Stereo before = player.Play(kWindowSeconds);
                player.Host().SetChunk(PresetBytes(Programs::Of(to, c.dryWet)), true);
                const Stereo after = player.Play(kAfterSeconds);
                const Figures f = Measure(before, after, c.rate, c.tone, true);
                const double limit = std::max(limits[static_cast<size_t>(from)], limits[static_cast<size_t>(to)]);
                Print("effect change", from, to, c, f, limit);
                ExpectWithinLimits(f,
                    {ClickLimitDb(c.tone), limit, !EchoesOnly(to, c.dryWet), false,
                        !RestartsAudibly(from) && !RestartsAudibly(to)});
            }
        }
    }
}

// X -> Y, and Y -> Z in the last blocks of X's fade-out: Z is set up late and must still start
// from the input it would have heard (and Z may be X again).
TEST(ChangeOfHands, ASecondChangeLateInTheFadeOutPlaysOn)
{
    struct Row
    {
        int32_t x, y, z;
    };
    const Row rows[] = {
        {kCompressor, kNoEffect, kCompressor},
        {kNoEffect, kCompressor, kMasteringLimiter},
        {kMasteringLimiter, kDynaCompressor, kCompressor},
        {kDynaCompressor, kCompressor, kNoEffect},
        {kExciter, kNoEffect, kCompressor},
        {kCompressor, kMasteringLimiter, kCompressor},
    };
    for (const Condition& c : AllConditions())
    {
        TonePlayer player(c.rate, c.tone);
        ASSERT_TRUE(player.Loaded());
        const std::vector<double>& limits = ClickLimits(player, c);
        // The fade-out's last whole block, as the core counts it.
        const size_t fade = static_cast<size_t>(static_cast<int32_t>(c.rate * 0.02) & ~15);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(testing::Message() << row.x << " -> " << row.y << " -> " << row.z << ", " << Describe(c));
            Start(player, Programs::Of(row.x, c.dryWet));
            const Stereo before = player.Play(kWindowSeconds);
            player.Host().SetChunk(PresetBytes(Programs::Of(row.y, c.dryWet)), true);
            const size_t lead = (fade - 1) / kBlock * kBlock;
            const Stereo first = player.PlayFrames(lead);
            player.Host().SetChunk(PresetBytes(Programs::Of(row.z, c.dryWet)), true);
            Stereo after = player.Play(kAfterSeconds);
            after.l.insert(after.l.begin(), first.l.begin(), first.l.end());
            after.r.insert(after.r.begin(), first.r.begin(), first.r.end());
            const Figures f = Measure(before, after, c.rate, c.tone, true);
            const double limit = std::max(limits[static_cast<size_t>(row.x)], limits[static_cast<size_t>(row.z)]);
            Print("second change", row.x, row.z, c, f, limit);
            ExpectWithinLimits(f,
                {ClickLimitDb(c.tone), limit, true, row.x == row.z && SteadyAt(row.x, c.dryWet),
                    !RestartsAudibly(row.x) && !RestartsAudibly(row.z)});
        }
    }
}
}  // namespace
