#pragma once
// Shared helpers for the tests that drive the plug-in through its entry point, as a host does:
// NUV-Q.dll under Windows, the linked-in plug-in in the native build.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VstTestHost.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"

#if !defined(NUVQ_DLL_PATH)
#if defined(_WIN32)
#error "NUVQ_DLL_PATH must name the plug-in DLL under test"
#endif
#include "core/PluginMain.h"
#endif

namespace nuvq_test
{
#if defined(NUVQ_DLL_PATH)
constexpr const char* kPluginUnderTest = NUVQ_DLL_PATH;
inline VstTestHost::LoadStatus LoadInto(VstTestHost& host) { return host.Load(NUVQ_DLL_PATH); }
#else
constexpr const char* kPluginUnderTest = "the linked-in plug-in";
inline VstTestHost::LoadStatus LoadInto(VstTestHost& host) { return host.LoadEntry(&PluginMain); }
#endif

constexpr double kRate = 48000.0;
constexpr VstInt32 kBlock = 256;
constexpr double kPi = kPiOf<double>;

// The normalised value that selects gain step `step` of the 55.
inline float GainStepValue(int step) { return static_cast<float>(step) / 54.0f; }

inline double DbToGain(double db) { return std::isinf(db) && db < 0 ? 0.0 : std::pow(10.0, db / 20.0); }

struct Stereo
{
    std::vector<float> l;
    std::vector<float> r;

    Stereo() = default;
    explicit Stereo(size_t frames, float value = 0.0f) : l(frames, value), r(frames, value) {}
    size_t Frames() const { return l.size(); }
};

// Two sines of different pitch per channel, so a swapped or mixed channel shows.
inline Stereo Sines(size_t frames, float amplitude, size_t phase = 0)
{
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i + phase) / kRate;
        s.l[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * 441.0 * t));
        s.r[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * 1013.0 * t + 0.7));
    }
    return s;
}

// A fresh instance, optionally at a sample rate and resumed, and with a host that calls itself
// `product`. Null (with a recorded failure) when the DLL does not load.
inline std::unique_ptr<VstTestHost> LoadPlugin(double rate = kRate, bool resume = true, const char* product = nullptr)
{
    auto host = std::make_unique<VstTestHost>();
    if (product != nullptr)
        host->SetProductString(product);
    const VstTestHost::LoadStatus status = LoadInto(*host);
    if (status != VstTestHost::LoadStatus::Ok)
    {
        ADD_FAILURE() << "cannot load " << kPluginUnderTest << ": " << VstTestHost::ToString(status) << " "
                      << host->LastError();
        return nullptr;
    }
    host->Open();
    host->SetSampleRate(rate);
    host->SetBlockSize(kBlock);
    if (resume)
        host->Resume();
    return host;
}

// Processes `seconds` of signal so that fades and parameter smoothing have settled.
inline void Settle(VstTestHost& host, double seconds = 0.5)
{
    const Stereo in = Sines(static_cast<size_t>(seconds * kRate), 0.3f);
    Stereo out;
    host.Render(in.l, in.r, out.l, out.r, kBlock);
}

inline bool AllFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}
}  // namespace nuvq_test
