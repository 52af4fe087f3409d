#pragma once
// The dragging controls of the editor, one of each kind, for the gesture tests: the effect whose
// panel shows it, its layout row and the way a drag moves it.
#include <gtest/gtest.h>

#include <cstddef>

#include "editor/skins/PanelLayouts.h"

namespace nuvq_test
{

template <size_t N>
const nuvq::skins::ControlRow& RowIn(const nuvq::skins::ControlRow (&rows)[N], const char (&kind)[5], int index)
{
    for (const nuvq::skins::ControlRow& row : rows)
        if (row.kind == nuvq::skins::Tag(kind) && row.index == index)
            return row;
    ADD_FAILURE() << kind << " " << index << " has no row";
    return rows[0];
}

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

}  // namespace nuvq_test
