// A click on a graph handle selects it and changes nothing. NUV-Q.dll's editor in a host window,
// driven by real mouse messages: each handle of the 4 Band EQ, the OverDrive/Hi.Gain + Wah graph
// and the Multitap view is pressed and released where it is drawn and a few pixels beside it (still
// within reach); no parameter may change and the host may hear no automation and no gesture. A
// drag from the same press then moves the handle by the pointer's motion only.

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "HostEditorFixture.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/support/EffectTypeValue.h"
#include "dsp/common/DspMath.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::Tag;

using nuvq_test::TypeValue;

constexpr double kPi = kPiOf<double>;

template <size_t N>
const ControlRow& RowIn(const ControlRow (&rows)[N], const char (&kind)[5])
{
    for (const ControlRow& row : rows)
        if (row.kind == Tag(kind))
            return row;
    ADD_FAILURE() << kind << " has no row";
    return rows[0];
}

// One handle: the effect, its graph's row, and where the handle stands for the parameters'
// values, as the graphs draw it (the EQ graphs over 16 Hz..24 kHz and -20..20 dB, the tap view
// on its half ring around (57, 54) from radius 17 to 51).
struct Handle
{
    const char* name;
    int effectType;
    const ControlRow* row;
    int first, second;  // frequency and gain, or pan and delay time
    bool tap;

    POINT At(VstTestHost& host) const
    {
        const double a = host.GetParameter(first), b = host.GetParameter(second);
        if (tap)
        {
            const double angle = (1.0 - a) * kPi, radius = 17.0 + b * 34.0;
            return POINT{row->x + static_cast<int>(std::lround(57.0 + std::cos(angle) * radius)),
                row->y + static_cast<int>(std::lround(54.0 - std::sin(angle) * radius))};
        }
        const double hz = 20.0 + a * 19980.0, db = -18.0 + b * 36.0;
        const double x = (std::log10(hz) - std::log10(16.0)) / (std::log10(24000.1) - std::log10(16.0)) * row->width;
        const double y = (1.0 - (db + 20.0) / 40.0) * row->height;
        return POINT{row->x + static_cast<int>(x), row->y + static_cast<int>(y)};
    }
};

const ControlRow& kEqGraph = RowIn(nuvq::skins::kFx007Rows, "eqgr");
const ControlRow& kDriveGraph = RowIn(nuvq::skins::kFx006Rows, "eqgr");
const ControlRow& kTapView = RowIn(nuvq::skins::kFx018Rows, "mtap");

using Eq = CFx007Dsp;
using Drive = CFx006Dsp;
using Taps = CFx018Dsp;
constexpr int Band(int n, int role) { return Eq::kBand1Freq + Eq::kBandStride * n + role; }
constexpr int Tap(int t, int row) { return row + Taps::kTapRows * t; }

const Handle kHandles[] = {
    {"4 Band EQ band 1", 6, &kEqGraph, Band(0, 0), Band(0, 2), false},
    {"4 Band EQ band 2", 6, &kEqGraph, Band(1, 0), Band(1, 2), false},
    {"4 Band EQ band 3", 6, &kEqGraph, Band(2, 0), Band(2, 2), false},
    {"4 Band EQ band 4", 6, &kEqGraph, Band(3, 0), Band(3, 2), false},
    {"OverDrive band 1", 5, &kDriveGraph, Drive::kLowCutoff, Drive::kLowGain, false},
    {"OverDrive band 2", 5, &kDriveGraph, Drive::kMid1Cutoff, Drive::kMid1Gain, false},
    {"OverDrive band 3", 5, &kDriveGraph, Drive::kMid2Cutoff, Drive::kMid2Gain, false},
    {"Multitap tap 1", 13, &kTapView, Tap(0, Taps::kTap1Pan), Tap(0, Taps::kTap1DelayTime), true},
    {"Multitap tap 2", 13, &kTapView, Tap(1, Taps::kTap1Pan), Tap(1, Taps::kTap1DelayTime), true},
    {"Multitap tap 3", 13, &kTapView, Tap(2, Taps::kTap1Pan), Tap(2, Taps::kTap1DelayTime), true},
    {"Multitap tap 4", 13, &kTapView, Tap(3, Taps::kTap1Pan), Tap(3, Taps::kTap1DelayTime), true},
};

class GraphClick : public HostEditorFixture
{
protected:
    void ShowEffect(int type)
    {
        m_host.SetParameter(kParamFxType, TypeValue(type));
        Settle();
    }
    // The host's loop turned until the idle thread has run a few passes.
    void Settle(DWORD milliseconds = 100)
    {
        const DWORD until = GetTickCount() + milliseconds;
        m_window->TurnUntil([&] { return GetTickCount() >= until; }, 2000);
    }
    std::vector<float> Parameters()
    {
        std::vector<float> values;
        for (VstInt32 i = 0; i < 64; ++i)
            values.push_back(m_host.GetParameter(i));
        return values;
    }
    // What the host heard of parameter edits: automation and gesture calls.
    int EditCalls()
    {
        int n = 0;
        for (const VstTestHost::CallbackRecord& c : m_host.Sequence())
            n += c.opcode == audioMasterAutomate || c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit;
        return n;
    }
};

TEST_F(GraphClick, APressAndReleaseOnAHandleChangesNoParameterAndSendsNoAutomation)
{
    for (const Handle& h : kHandles)
    {
        ShowEffect(h.effectType);
        const POINT at = h.At(m_host);
        // Dead on the handle, and beside it within the graphs' reach.
        for (const POINT& offset : {POINT{0, 0}, POINT{2, -2}, POINT{-2, 1}})
        {
            SCOPED_TRACE(std::string(h.name) + " at " + std::to_string(offset.x) + "," + std::to_string(offset.y));
            const std::vector<float> before = Parameters();
            m_host.ClearRecords();
            const int x = at.x + offset.x, y = at.y + offset.y;
            m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
            m_window->Post(WM_MOUSEMOVE, x, y, MK_LBUTTON);
            m_window->Post(WM_LBUTTONUP, x, y);
            Settle();
            EXPECT_EQ(Parameters(), before);
            EXPECT_EQ(EditCalls(), 0);
        }
    }
}

TEST_F(GraphClick, ADragMovesTheHandleByThePointersMotionOnly)
{
    for (const Handle& h : kHandles)
    {
        SCOPED_TRACE(h.name);
        ShowEffect(h.effectType);
        const POINT at = h.At(m_host);
        // Pressed beside the handle and moved back and forth to where it was pressed: the handle
        // ends where it began, however far from the pointer it was grabbed.
        m_window->Post(WM_LBUTTONDOWN, at.x + 2, at.y - 2, MK_LBUTTON);
        m_window->Post(WM_MOUSEMOVE, at.x + 5, at.y - 4, MK_LBUTTON);
        m_window->Post(WM_MOUSEMOVE, at.x + 2, at.y - 2, MK_LBUTTON);
        m_window->Post(WM_LBUTTONUP, at.x + 2, at.y - 2);
        Settle();
        const POINT now = h.At(m_host);
        EXPECT_LE(std::abs(now.x - at.x), 1) << "the handle stood at x " << at.x;
        EXPECT_LE(std::abs(now.y - at.y), 1) << "the handle stood at y " << at.y;
    }
}

}  // namespace
