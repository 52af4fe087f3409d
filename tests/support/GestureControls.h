#pragma once
// The dragging controls of the editor, one of each kind, for the gesture tests: the effect whose
// panel shows it, its layout row and the way a drag moves it; and the drag itself, as a hand
// makes it, for a test that reaches the editor its own way.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "editor/skins/PanelLayouts.h"
#include "tests/support/LayoutRows.h"
#include "vst/VstAbi.h"

namespace nuvq_test
{

struct GestureControl
{
    const char* name;
    int effectType;
    const nuvq::skins::ControlRow* row;
    int dx, dy;  // per move
    bool scan;   // a graph: the press must land on a handle, found by trying points
};

inline const GestureControl kGestureControls[] = {
    {"knob", 1, &RowIn(nuvq::skins::kCommonRows, "cknb", 0), 0, -4, false},
    {"amount_knob", 1, &RowIn(nuvq::skins::kFx002Rows, "akno", 0), 0, -4, false},
    {"fader", 1, &RowIn(nuvq::skins::kCommonRows, "chfd", 0), 3, 0, false},
    {"led", 1, &RowIn(nuvq::skins::kCommonRows, "cled", 0), 0, 0, false},
    {"own_led", 5, &RowIn(nuvq::skins::kFx006Rows, "led ", 0), 0, 0, false},
    {"slide_switch", 5, &RowIn(nuvq::skins::kFx006Rows, "slsw", 0), 0, 6, false},
    {"eq_graph", 6, &RowIn(nuvq::skins::kFx007Rows, "eqgr", 0), 2, -2, true},
    {"overdrive_graph", 5, &RowIn(nuvq::skins::kFx006Rows, "eqgr", 0), 2, -2, true},
    {"tap_view", 13, &RowIn(nuvq::skins::kFx018Rows, "mtap", 0), 2, -2, true},
};

// The knobs that Tempo Sync hands to a second parameter while it is on, with that switch's
// parameter: the LFO Rate knobs and the two delay times.
struct TempoSyncControl
{
    GestureControl control;
    VstInt32 sync;
};
inline const TempoSyncControl kTempoSyncControls[] = {
    {{"talking_modulator_lfo_rate", 8, &RowIn(nuvq::skins::kFx013Rows, "akno", 1), 0, -4, false},
        CFx013Dsp::kTempoSync},
    {{"flanger_lfo_rate", 10, &RowIn(nuvq::skins::kFx020Rows, "akno", 0), 0, -4, false}, CFx020Dsp::kTempoSync},
    {{"phaser_lfo_rate", 11, &RowIn(nuvq::skins::kFx023Rows, "akno", 0), 0, -4, false}, CFx023Dsp::kTempoSync},
    {{"delay_l_time", 14, &RowIn(nuvq::skins::kFx044Rows, "knob", 0), 0, -4, false}, CFx044Dsp::kTempoSync},
    {{"delay_r_time", 14, &RowIn(nuvq::skins::kFx044Rows, "knob", 1), 0, -4, false}, CFx044Dsp::kTempoSync},
};

// Every way a drag can end, with the name its trace shows.
enum class GestureEnd
{
    kRelease,
    kCaptureTaken,
    kCancelMode,
    kEffectChange,
    kMidiProgramChange,
    kChunkLoad,
    kEditorClosed,
};
struct GestureEndCase
{
    GestureEnd way;
    const char* name;
};
inline const GestureEndCase kGestureEnds[] = {
    {GestureEnd::kRelease, "release"},
    {GestureEnd::kCaptureTaken, "capture_taken"},
    {GestureEnd::kCancelMode, "cancel_mode"},
    {GestureEnd::kEffectChange, "effect_change"},
    {GestureEnd::kMidiProgramChange, "midi_program_change"},
    {GestureEnd::kChunkLoad, "chunk_load"},
    {GestureEnd::kEditorClosed, "editor_closed"},
};

// The controls a focused key moves, each with two keys of which one moves it from wherever it is.
struct GestureKeyCase
{
    const GestureControl& control;
    WPARAM keys[2];
};
inline const GestureKeyCase kGestureKeyCases[] = {
    {kGestureControls[0], {VK_DOWN, VK_UP}},
    {kGestureControls[1], {VK_DOWN, VK_UP}},
    {kGestureControls[2], {VK_LEFT, VK_RIGHT}},
    {kGestureControls[3], {VK_SPACE, VK_SPACE}},  // a click toggles it too: space always does
    {kGestureControls[5], {VK_DOWN, VK_UP}},
};

// A drag on one of the controls, through whatever way the test reaches the editor.
class GestureDriver
{
public:
    virtual ~GestureDriver() = default;

    // Presses on the control and moves once; false when no press there began a gesture. A graph
    // is pressed at every other pixel until a press lands on a handle. at: where the drag is.
    bool StartDrag(const GestureControl& c, POINT& at)
    {
        const nuvq::skins::ControlRow& r = *c.row;
        std::vector<POINT> points;
        if (c.scan)
        {
            for (int y = r.y + 1; y < r.y + r.height - 1; y += 2)
                for (int x = r.x + 1; x < r.x + r.width - 1; x += 2)
                    points.push_back(POINT{x, y});
        }
        else
        {
            points.push_back(POINT{r.x + r.width / 2, r.y + r.height / 2});
        }
        for (const POINT& p : points)
        {
            const POINT moved{p.x + c.dx, p.y + c.dy};
            ForgetHostCalls();
            Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
            Mouse(WM_MOUSEMOVE, moved, MK_LBUTTON);
            if (HeardBeginEdit())
            {
                at = moved;
                return true;
            }
            Mouse(WM_LBUTTONUP, moved, 0);
        }
        return false;
    }

    // Moves the drag on by steps; a control that moves by neither axis is moved down.
    void Move(const GestureControl& c, POINT& at, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            at.x += c.dx;
            at.y += c.dy != 0 ? c.dy : (c.dx == 0 ? 1 : 0);
            Mouse(WM_MOUSEMOVE, at, MK_LBUTTON);
        }
    }

    // The ends a drag meets the same way in any host: a plain release (nothing to do), another
    // window taking the mouse, and the system cancelling the mode. False for the others, which
    // the test brings about its own way.
    bool EndThroughWindows(GestureEnd way, HWND editor)
    {
        switch (way)
        {
        case GestureEnd::kRelease:
            return true;
        case GestureEnd::kCaptureTaken:
            SetCapture(m_other);
            ReleaseCapture();
            return true;
        case GestureEnd::kCancelMode:
            SendMessageA(editor, WM_CANCELMODE, 0, 0);
            return true;
        default:
            return false;
        }
    }

protected:
    // The other window that takes the mouse: opened in a test's SetUp, closed (the mouse let go
    // first) in its TearDown.
    bool OpenOtherWindow()
    {
        m_other = CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        return m_other != nullptr;
    }
    void CloseOtherWindow()
    {
        if (GetCapture() != nullptr)
            ReleaseCapture();
        if (m_other != nullptr)
            DestroyWindow(m_other);
        m_other = nullptr;
    }

    // One mouse message to the editor's window, at a point of its client area.
    virtual void Mouse(UINT message, POINT at, WPARAM keys) = 0;
    virtual void ForgetHostCalls() = 0;
    // Whether the host heard a beginEdit since ForgetHostCalls.
    virtual bool HeardBeginEdit() = 0;

private:
    HWND m_other = nullptr;
};

}  // namespace nuvq_test
