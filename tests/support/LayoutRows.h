#pragma once
// Where the tests press on the editor: a control's row in a panel's layout table, found by its
// kind and index, and the row's centre.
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

// A control every panel shows.
inline const nuvq::skins::ControlRow& Row(const char (&kind)[5], int index)
{
    return RowIn(nuvq::skins::kCommonRows, kind, index);
}

inline int CentreX(const nuvq::skins::ControlRow& row) { return row.x + row.width / 2; }
inline int CentreY(const nuvq::skins::ControlRow& row) { return row.y + row.height / 2; }

}  // namespace nuvq_test
