#pragma once
// The plug-in's editor opened in a host window whose host records what it hears, with knobs in
// linear drag mode and mouse messages sent through the window: what the panel window tests build
// on. Replaced system calls (a menu fake) are restored after each test.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/OrvSystemCalls.h"
#include "tests/editor/EditorHostFixture.h"
#include "toolkit/controls/COrvCtrlKnob.h"

template <class Base = ::testing::Test>
class PanelWindowFixtureOf : public RecordedEditorFixtureOf<Base>
{
protected:
    void SetUp() override
    {
        m_previousKnobMode = OrvKnobMode.exchange(COrvCtrlKnob::kDragLinear);
        EditorHostFixtureOf<Base>::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_TRUE(this->m_editor->open(this->m_host));
    }
    void TearDown() override
    {
        OrvSystemCallsRestore();
        RecordedEditorFixtureOf<Base>::TearDown();
        OrvKnobMode.store(m_previousKnobMode);
    }
    void Send(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageA(this->m_editor->GetHandle(), message, keys, MAKELPARAM(x, y));
    }
    static POINT CentreOf(const OrvRect& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void Click(const OrvRect& r)
    {
        const POINT at = CentreOf(r);
        Send(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        Send(WM_LBUTTONUP, at.x, at.y, 0);
    }
    // Press in the middle of the control, move dy pixels down (up when negative) in `moves` even
    // steps, release.
    void Drag(const OrvRect& r, int dy, int moves)
    {
        const POINT at = CentreOf(r);
        Send(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        for (int step = 1; step <= moves; ++step)
            Send(WM_MOUSEMOVE, at.x, at.y + dy * step / moves, MK_LBUTTON);
        Send(WM_LBUTTONUP, at.x, at.y + dy, 0);
    }

    int32_t m_previousKnobMode = 0;
};
