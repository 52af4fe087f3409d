// nuvq-host: loads the plug-in DLL as a DAW does and reports its identity, lists its
// parameters, or renders a WAV file (or a generated test signal) through it.

#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "WavFile.h"
#include "dsp/common/DspMath.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A separate code per stage, so a caller can tell usage, load, audio and editor failures apart.
enum ExitCode
{
    kExitOk = 0,
    kExitUsage = 1,
    kExitLoad = 2,
    kExitAudio = 3,
    kExitEditor = 4,
};

// Printed to stdout by --help and to stderr after each usage error.
const char kUsage[] = "usage: nuvq-host <plugin.dll> [--info] [--params] [--render options]\n"
                      "  --info                 identity of the plug-in\n"
                      "  --params               index, name, display, label and value of every parameter\n"
                      "  --render               process audio through the plug-in, with:\n"
                      "    --in FILE.wav        input (16/24-bit PCM or 32-bit float, mono or stereo)\n"
                      "    --generate SECONDS   or a generated stereo test signal\n"
                      "    --out FILE.wav       output, 32-bit float stereo (optional)\n"
                      "    --rate HZ            sample rate (default: the input file's, else 48000)\n"
                      "    --block N            block size in frames (default 256)\n"
                      "    --param INDEX=VALUE  set a parameter (0..1) before rendering; repeatable\n"
                      "    --tempo BPM          tempo answered to the plug-in\n"
                      "  --editor FILE.png      open the editor in a window, with the --param values set,\n"
                      "                         and write what it shows\n";

// Unset values are generateSeconds -1, rate 0 (later the input's rate or 48000) and tempo 0 (no
// tempo reported). paramValues keeps index and value pairs in command-line order, and indices are
// checked only once the plug-in is loaded.
struct Options
{
    std::string dll;
    bool info = false;
    bool params = false;
    bool render = false;
    std::string editorShot;
    std::string inPath;
    double generateSeconds = -1.0;
    std::string outPath;
    double rate = 0.0;
    int block = 256;
    std::vector<std::pair<int, float>> paramValues;
    double tempo = 0.0;
};

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "nuvq-host: %s\n\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// The whole string must be consumed and the result finite, so "12abc", "inf" and "nan" are
// refused, while "1e3" is accepted.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

// Parses as long and range-checks before narrowing, since long may be wider than int. The lower
// bound is -2147483647, so -2147483648 is refused.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || parsed < -2147483647L || parsed > 2147483647L)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Returns kExitOk, or the exit code of a usage error already reported.
int ParseArguments(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return UsageError("no plug-in given");
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Consumes the following argument and advances i past it, so the value is never parsed as
        // an option itself. It returns false when nothing follows.
        auto next = [&](std::string& value)
        {
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h")
        {
            std::printf("%s", kUsage);
            // Exits at once from inside parsing, before later arguments are checked.
            std::exit(kExitOk);
        }
        else if (arg == "--info")
            options.info = true;
        else if (arg == "--params")
            options.params = true;
        else if (arg == "--render")
            options.render = true;
        else if (arg == "--editor")
        {
            if (!next(options.editorShot))
                return UsageError("--editor needs a PNG file");
        }
        else if (arg == "--in")
        {
            if (!next(options.inPath))
                return UsageError("--in needs a file");
        }
        else if (arg == "--out")
        {
            if (!next(options.outPath))
                return UsageError("--out needs a file");
        }
        else if (arg == "--generate")
        {
            if (!next(value) || !ParseNumber(value, options.generateSeconds) || options.generateSeconds <= 0.0 ||
                options.generateSeconds > 3600.0)
                return UsageError("--generate needs a duration in seconds (0 < s <= 3600)");
        }
        else if (arg == "--rate")
        {
            if (!next(value) || !ParseNumber(value, options.rate) || options.rate < 1000.0 || options.rate > 768000.0)
                return UsageError("--rate needs a sample rate in Hz (1000..768000)");
        }
        else if (arg == "--block")
        {
            if (!next(value) || !ParseInt(value, options.block) || options.block < 1 || options.block > 65536)
                return UsageError("--block needs a block size in frames (1..65536)");
        }
        else if (arg == "--tempo")
        {
            if (!next(value) || !ParseNumber(value, options.tempo) || options.tempo <= 0.0 || options.tempo > 999.0)
                return UsageError("--tempo needs a tempo in BPM (0 < bpm <= 999)");
        }
        else if (arg == "--param")
        {
            // If no value follows, equals stays npos and the usage error fires. The split is at
            // the first '=', so "3=0.5" gives index 3 and 0.5, while "=0.5" fails because the
            // index text is empty. Negative indices pass here.
            const size_t equals = next(value) ? value.find('=') : std::string::npos;
            int index = -1;
            double parameter = 0.0;
            if (equals == std::string::npos || !ParseInt(value.substr(0, equals), index) ||
                !ParseNumber(value.substr(equals + 1), parameter))
                return UsageError("--param needs INDEX=VALUE");
            if (parameter < 0.0 || parameter > 1.0)
                return UsageError("--param value " + value.substr(equals + 1) + " is outside 0..1");
            options.paramValues.emplace_back(index, static_cast<float>(parameter));
        }
        else if (!arg.empty() && arg[0] == '-')
            return UsageError("unknown option " + arg);
        else if (options.dll.empty())
            options.dll = arg;
        else
            return UsageError("more than one plug-in given: " + arg);
    }
    if (options.dll.empty())
        return UsageError("no plug-in given");
    // --in, --generate or --out each imply --render.
    if (!options.render && (!options.inPath.empty() || options.generateSeconds > 0.0 || !options.outPath.empty()))
        options.render = true;
    // The equality is true when neither source is given or both are: "--in a.wav --generate 2"
    // gives false == false and is refused.
    if (options.render && options.inPath.empty() == (options.generateSeconds <= 0.0))
        return UsageError("--render needs exactly one of --in FILE or --generate SECONDS");
    // With no action requested, the default is --info.
    if (!options.info && !options.params && !options.render && options.editorShot.empty())
        options.info = true;
    return kExitOk;
}

// Reads the most significant byte first, so the code prints in its written order; bytes outside
// printable ASCII become '?'.
std::string FourChars(VstInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

// Names the set bits in table order while collecting every known bit into one mask, so leftover
// bits are summed up as "unknown bits". HasEditor with CanReplacing prints "HasEditor
// CanReplacing".
std::string FlagNames(VstInt32 flags)
{
    static const std::pair<VstInt32, const char*> names[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string text;
    VstInt32 known = 0;
    for (const auto& name : names)
    {
        known |= name.first;
        if ((flags & name.first) != 0)
            text += (text.empty() ? "" : " ") + std::string(name.second);
    }
    if ((flags & ~known) != 0)
        text += (text.empty() ? "" : " ") + std::string("unknown bits");
    return text;
}

void PrintInfo(VstTestHost& host)
{
    const AEffect& effect = *host.Effect();
    std::printf("magic          %s (0x%08X)\n", FourChars(effect.magic).c_str(), static_cast<unsigned>(effect.magic));
    std::printf(
        "uniqueID       %s (0x%08X)\n", FourChars(effect.uniqueID).c_str(), static_cast<unsigned>(effect.uniqueID));
    std::printf("version        %d\n", effect.version);
    std::printf("numPrograms    %d\n", effect.numPrograms);
    std::printf("numParams      %d\n", effect.numParams);
    std::printf("numInputs      %d\n", effect.numInputs);
    std::printf("numOutputs     %d\n", effect.numOutputs);
    std::printf("flags          0x%08X  %s\n", static_cast<unsigned>(effect.flags), FlagNames(effect.flags).c_str());
    std::printf("initialDelay   %d\n", effect.initialDelay);
    std::printf("vstVersion     %lld\n", static_cast<long long>(host.VstVersion()));
    std::printf("effectName     %s\n", host.EffectName().c_str());
    std::printf("vendor         %s\n", host.VendorName().c_str());
    std::printf("product        %s\n", host.ProductName().c_str());
    std::printf("vendorVersion  0x%08llX\n", static_cast<unsigned long long>(host.VendorVersion()));
}

// main calls this before Render, so values are those before any --param is applied.
void PrintParams(VstTestHost& host)
{
    const int count = host.Effect()->numParams;
    std::printf("%5s  %-24s %-16s %-8s %s\n", "index", "name", "display", "label", "value");
    for (int i = 0; i < count; ++i)
    {
        std::printf("%5d  %-24s %-16s %-8s %.6f\n", i, host.ParamName(i).c_str(), host.ParamDisplay(i).c_str(),
            host.ParamLabel(i).c_str(), static_cast<double>(host.GetParameter(i)));
    }
}

// A fixed signal, identical on every run: sines at -12 dBFS (440 Hz left, 660 Hz right) with a
// 50 ms noise burst from a small integer generator a quarter second in.
StereoAudio GenerateSignal(double seconds, uint32_t rate)
{
    constexpr double kPi = kPiOf<double>;
    // -12 dBFS as a linear gain, about 0.251; the burst gain below is 0.1 for -20 dBFS.
    const double amplitude = std::pow(10.0, -12.0 / 20.0);
    const double burstAmplitude = std::pow(10.0, -20.0 / 20.0);
    // Rounded to whole frames: 2.5 s at 48000 Hz gives 120000.
    const size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    // At 48000 Hz the burst covers frames 12000 to 14399, 50 ms. A signal shorter than burstStart
    // has no burst.
    const size_t burstStart = rate / 4;
    const size_t burstEnd = burstStart + rate / 20;
    StereoAudio audio;
    audio.sampleRate = rate;
    audio.left.resize(frames);
    audio.right.resize(frames);
    // A fixed seed, so every run produces the same samples.
    uint32_t state = 0x9E3779B9u;
    auto noise = [&state]()
    {
        // Unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, are divided by 8388608 and shifted down by 1, which
        // gives values in [-1, 1).
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    };
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        double left = amplitude * std::sin(2.0 * kPi * 440.0 * t);
        double right = amplitude * std::sin(2.0 * kPi * 660.0 * t);
        if (i >= burstStart && i < burstEnd)
        {
            // Left draws first and right second, so the two channels get different noise; the peak
            // stays below about 0.351.
            left += burstAmplitude * noise();
            right += burstAmplitude * noise();
        }
        audio.left[i] = static_cast<float>(left);
        audio.right[i] = static_cast<float>(right);
    }
    return audio;
}

struct Levels
{
    double peak = 0.0;
    double rms = 0.0;
    size_t nonFinite = 0;
};

// Non-finite samples are counted and left out of both peak and RMS, and the RMS divides by the
// finite count only. An empty or all-non-finite input yields 0, which Dbfs prints as -inf.
Levels Measure(const std::vector<float>& samples)
{
    Levels levels;
    double sumSquares = 0.0;
    size_t finite = 0;
    for (float sample : samples)
    {
        if (!std::isfinite(sample))
        {
            ++levels.nonFinite;
            continue;
        }
        const double value = std::fabs(static_cast<double>(sample));
        levels.peak = value > levels.peak ? value : levels.peak;
        sumSquares += value * value;
        ++finite;
    }
    levels.rms = finite > 0 ? std::sqrt(sumSquares / static_cast<double>(finite)) : 0.0;
    return levels;
}

// 0.5 gives "-6.02"; zero and negative values print "-inf" instead of taking a logarithm.
std::string Dbfs(double linear)
{
    if (linear <= 0.0)
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", 20.0 * std::log10(linear));
    return text;
}

void PrintLevels(const char* what, const char* channel, const Levels& levels)
{
    std::printf(
        "%-6s %-5s peak %8s dBFS  rms %8s dBFS", what, channel, Dbfs(levels.peak).c_str(), Dbfs(levels.rms).c_str());
    if (levels.nonFinite > 0)
        std::printf("  (%zu non-finite samples)", levels.nonFinite);
    std::printf("\n");
}

// The rate comes from --rate, else the input file, else 48000. Parameter indices are validated
// before the host is configured or started. Configuration runs in this order: time-info rate,
// optional tempo, sample rate, block size, Resume, StartProcess, then parameters, Render,
// StopProcess and Suspend.
int Render(VstTestHost& host, const Options& options)
{
    StereoAudio input;
    double rate = options.rate;
    if (!options.inPath.empty())
    {
        std::string error;
        if (!ReadWav(options.inPath, input, error))
        {
            std::fprintf(stderr, "nuvq-host: %s\n", error.c_str());
            return kExitAudio;
        }
        if (rate <= 0.0)
            rate = input.sampleRate;
        else if (static_cast<uint32_t>(std::lround(rate)) != input.sampleRate)
            std::fprintf(stderr, "nuvq-host: warning: %s is at %u Hz but is processed as %.0f Hz (no resampling)\n",
                options.inPath.c_str(), input.sampleRate, rate);
    }
    else
    {
        if (rate <= 0.0)
            rate = 48000.0;
        input = GenerateSignal(options.generateSeconds, static_cast<uint32_t>(std::lround(rate)));
    }

    const int numParams = host.Effect()->numParams;
    for (const auto& parameter : options.paramValues)
    {
        if (parameter.first < 0 || parameter.first >= numParams)
        {
            std::fprintf(stderr, "nuvq-host: parameter index %d is outside 0..%d\n", parameter.first, numParams - 1);
            return kExitUsage;
        }
    }

    host.SetTimeInfoSampleRate(rate);
    if (options.tempo > 0.0)
    {
        host.SetTempo(options.tempo);
        // Adds the tempo-valid flag to the flags already set rather than replacing them.
        host.SetTimeFlags(host.TimeInfo().flags | kVstTempoValid);
    }
    host.SetSampleRate(rate);
    host.SetBlockSize(options.block);
    host.Resume();
    host.StartProcess();
    for (const auto& parameter : options.paramValues)
        host.SetParameter(parameter.first, parameter.second);

    StereoAudio output;
    output.sampleRate = static_cast<uint32_t>(std::lround(rate));
    host.Render(input.left, input.right, output.left, output.right, options.block);

    host.StopProcess();
    host.Suspend();

    std::printf("rendered %zu frames at %.0f Hz in blocks of %d\n", input.Frames(), rate, options.block);
    const Levels inLeft = Measure(input.left);
    const Levels inRight = Measure(input.right);
    const Levels outLeft = Measure(output.left);
    const Levels outRight = Measure(output.right);
    PrintLevels("input", "left", inLeft);
    PrintLevels("input", "right", inRight);
    PrintLevels("output", "left", outLeft);
    PrintLevels("output", "right", outRight);

    // The output is written before the non-finite check, so a file containing NaN or infinity is
    // still saved and the run then exits with kExitAudio.
    if (!options.outPath.empty())
    {
        std::string error;
        if (!WriteWav(options.outPath, output, error))
        {
            std::fprintf(stderr, "nuvq-host: %s\n", error.c_str());
            return kExitAudio;
        }
        std::printf("wrote %s\n", options.outPath.c_str());
    }
    if (outLeft.nonFinite + outRight.nonFinite > 0)
    {
        std::fprintf(stderr, "nuvq-host: the plug-in produced non-finite samples\n");
        return kExitAudio;
    }
    return kExitOk;
}
// The editor as a DAW shows it: opened in a window, idled until its panel is drawn, captured and
// closed.
int ShowEditor(VstTestHost& host, const Options& options)
{
    // Out-of-range indices are skipped silently here, whereas Render refuses them. The window is
    // closed before Suspend.
    const int numParams = host.Effect()->numParams;
    host.Resume();
    for (const auto& parameter : options.paramValues)
        if (parameter.first >= 0 && parameter.first < numParams)
            host.SetParameter(parameter.first, parameter.second);
    HostEditorWindow window(host);
    if (!window.Open())
    {
        std::fprintf(stderr, "nuvq-host: the editor did not open: %s\n", window.Error().c_str());
        return kExitEditor;
    }
    HostEditorWindow::Capture shown;
    const bool drawn = window.WaitForPanel(shown);
    window.Close();
    host.Suspend();
    // Even without a panel, the capture is written, with the write result ignored, before the
    // failure is reported.
    if (!drawn)
    {
        HostEditorWindow::WritePng(options.editorShot, shown);
        std::fprintf(stderr, "nuvq-host: the editor drew no panel (%d colours)\n", shown.Colours(64));
        return kExitEditor;
    }
    if (!HostEditorWindow::WritePng(options.editorShot, shown))
    {
        std::fprintf(stderr, "nuvq-host: cannot write %s\n", options.editorShot.c_str());
        return kExitEditor;
    }
    std::printf("editor %d x %d written to %s\n", shown.width, shown.height, options.editorShot.c_str());
    return kExitOk;
}
}  // namespace

// The order is parse, load, Open, then info, params, render and editor. A blank line separates
// sections, and the editor runs only if rendering succeeded or was not requested. A failed load
// returns before Open, so Close is reached only after Open.
int main(int argc, char** argv)
{
    Options options;
    const int parsed = ParseArguments(argc, argv, options);
    if (parsed != kExitOk)
        return parsed;

    VstTestHost host;
    const VstTestHost::LoadStatus status = host.Load(options.dll);
    if (status != VstTestHost::LoadStatus::Ok)
    {
        std::fprintf(stderr, "nuvq-host: %s: %s\n", VstTestHost::ToString(status), host.LastError().c_str());
        return kExitLoad;
    }
    host.Open();

    int result = kExitOk;
    if (options.info)
        PrintInfo(host);
    if (options.params)
    {
        if (options.info)
            std::printf("\n");
        PrintParams(host);
    }
    if (options.render)
    {
        if (options.info || options.params)
            std::printf("\n");
        result = Render(host, options);
    }
    if (result == kExitOk && !options.editorShot.empty())
        result = ShowEditor(host, options);
    // Flushes printed output before the plug-in is closed.
    std::fflush(stdout);
    host.Close();
    return result;
}
