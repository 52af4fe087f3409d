#pragma once
// What the four dynamics panels owe, written out control by control: the parameter each control
// moves, its positions, its curve (with the value at its middle position) and its key steps, and
// where the ZMod pop-up of an amount knob opens. Both the panel tests and the window tests read it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nuvq::dynamicstest
{

enum class Curve
{
    kLinear,
    kLog,       // lo * (hi / lo)^t, normalised over lo..hi
    kToggle,    // a press flips the parameter; lit while on
    kInverted,  // lit while off
    kStates,    // presses step through max + 1 states
};

struct ControlCase
{
    const char* kind;
    int index;
    int32_t param;
    Curve curve;
    int32_t max;    // last position (knobs) or last state (switches)
    double lo, hi;  // kLog
    double mid;     // value at position max / 2 (knobs)
    int32_t coarseKey, fineKey;
};

struct PanelCase
{
    const char* name;  // screenshot name
    int32_t type;      // effect type
    std::vector<ControlCase> controls;
    int32_t zmodX, zmodY;  // the amount knob's pop-up, when there is one
};

// The value a knob position gives, worked out in double precision.
inline double ExpectedValue(const ControlCase& c, int32_t position)
{
    const double t = static_cast<double>(position) / c.max;
    if (c.curve != Curve::kLog)
        return t;
    return (c.lo * std::pow(c.hi / c.lo, t) - c.lo) / (c.hi - c.lo);
}

inline const std::vector<PanelCase>& DynamicsPanels()
{
    static const std::vector<PanelCase> panels = {
        {"dyna-compressor", 1,
            {
                {"knob", 0, 35, Curve::kLinear, 1200, 0, 0, 0.5, 5, 1},
                {"knob", 1, 37, Curve::kLinear, 1500, 0, 0, 0.5, 5, 1},
                {"knob", 2, 36, Curve::kLinear, 1500, 0, 0, 0.5, 5, 1},
                // 1..500 ms: the middle is sqrt(500) ms.
                {"knob", 3, 34, Curve::kLog, 1000, 1, 500, 0.0428, 10, 1},
                {"knob", 4, 33, Curve::kLinear, 990, 0, 0, 0.5, 10, 1},
                {"akno", 0, 38, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"led ", 0, 32, Curve::kInverted, 1, 0, 0, 0, 0, 0},
            },
            241, 0},
        {"compressor", 2,
            {
                {"knob", 0, 43, Curve::kLog, 1000, 20, 12001, 0.0392, 10, 1},
                {"knob", 1, 44, Curve::kLinear, 1900, 0, 0, 0.5, 10, 1},
                {"knob", 2, 35, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"knob", 3, 34, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"knob", 4, 37, Curve::kLog, 1000, 0.1, 500, 0.01394, 10, 1},
                {"knob", 5, 38, Curve::kLog, 1000, 1, 5000, 0.013945, 10, 1},
                {"knob", 6, 36, Curve::kLinear, 1500, 0, 0, 0.5, 10, 1},
                {"knob", 7, 45, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"led ", 0, 40, Curve::kToggle, 1, 0, 0, 0, 0, 0},
                {"led ", 1, 39, Curve::kToggle, 1, 0, 0, 0, 0, 0},
                {"led ", 2, 41, Curve::kToggle, 1, 0, 0, 0, 0, 0},
                {"swit", 0, 32, Curve::kStates, 3, 0, 0, 0, 0, 0},
                {"swit", 1, 33, Curve::kStates, 1, 0, 0, 0, 0, 0},
                {"swit", 2, 42, Curve::kStates, 3, 0, 0, 0, 0, 0},
            },
            -1, -1},
        {"multi-band-limiter", 3,
            {
                {"knob", 0, 32, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"knob", 1, 33, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                // 0.1..500 ms: the middle is about 7.07 ms.
                {"knob", 2, 34, Curve::kLog, 1000, 0.1, 500, 0.0139, 10, 1},
                {"knob", 3, 35, Curve::kLog, 1000, 1, 5000, 0.013945, 10, 1},
                {"knob", 4, 36, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"knob", 5, 37, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"knob", 6, 38, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
                {"akno", 0, 39, Curve::kLinear, 1000, 0, 0, 0.5, 10, 1},
            },
            246, 0},
        {"mastering-limiter", 4,
            {
                {"knob", 0, 32, Curve::kLinear, 1500, 0, 0, 0.5, 10, 1},
                {"knob", 1, 33, Curve::kLinear, 1500, 0, 0, 0.5, 10, 1},
                // 0.01..1000 ms: the middle is about 3.16 ms.
                {"knob", 2, 34, Curve::kLog, 1000, 0.01, 1000, 0.00315, 10, 1},
            },
            -1, -1},
    };
    return panels;
}

inline uint32_t KindOf(const char* kind)
{
    uint32_t tag = 0;
    for (int i = 0; i < 4; ++i)
        tag = tag << 8 | static_cast<uint8_t>(kind[i]);
    return tag;
}

// A test's name for a panel: its screenshot name in gtest's spelling.
inline std::string CaseName(const ::testing::TestParamInfo<PanelCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}

}  // namespace nuvq::dynamicstest
