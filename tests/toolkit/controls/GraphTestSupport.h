#pragma once
// A listener that keeps copies of the GraphChange records a graph reports (the record itself
// lives only during the call).
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "toolkit/controls/COrvCtrlGraph.h"
#include "toolkit/controls/COrvCtrlMTap.h"

struct GraphRecorder : RecordingListener
{
    std::vector<GraphChange> changes;
    void OnControlDataChanged(COrvControl* control, void* data) override
    {
        changes.push_back(*static_cast<const GraphChange*>(data));
        RecordingListener::OnControlDataChanged(control, data);
    }
};

// A graph control of class Control on the layer, reporting to a GraphRecorder.
template <class Control>
class GraphControlTest : public DragControlTest
{
protected:
    void PlaceGraph(const typename Control::Layout& layout, ControlKind tag)
    {
        ASSERT_TRUE(m_control.Create(&layout, tag, 0));
        ASSERT_TRUE(m_layer.AddControl(&m_control, false));
        m_control.SetListener(&m_recorder);
        m_control.Show(true);
    }
    Control m_control;
    GraphRecorder m_recorder;
};

// The 4 Band EQ panel's graph.
inline COrvCtrlEqGraph::Layout PanelGraph()
{
    COrvCtrlEqGraph::Layout l{};
    l.x = 20;
    l.y = 10;
    l.width = 125;
    l.height = 55;
    l.bandCount = 4;
    l.frequencyMin = 16.0f;
    l.frequencyMax = 24000.1f;
    l.reportFrequencyMin = 20.0f;
    l.reportFrequencyMax = 20000.1f;
    l.gainMin = -20.0f;
    l.gainMax = 20.0f;
    l.reportGainMin = -18.0f;
    l.reportGainMax = 18.0f;
    l.curveColor = 0xFF7FFFFF;
    l.selectedFill = 0xFFFF0000;
    l.selectedPen = 0xFFFFFFFF;
    l.handleFill = 0xFF0000FF;
    l.handlePen = 0xFF7FFFFF;
    return l;
}

// The Multitap Chorus/Delay panel's view.
inline COrvCtrlMTap::Layout PanelView()
{
    COrvCtrlMTap::Layout l{};
    l.x = 221;
    l.y = 5;
    l.width = 113;
    l.height = 60;
    l.tapCount = 4;
    l.centreX = 57.0f;
    l.centreY = 54.0f;
    l.innerRadius = 17.0f;
    l.outerRadius = 51.0f;
    l.markerSize = 5.0f;
    l.hitDistance = 8.0f;
    l.selectedFill = 0xFFAFEDFC;
    l.selectedPen = 0xFFAFEDFC;
    l.markerFill = 0x80AFEDFC;
    l.markerPen = 0x80AFEDFC;
    l.markerPenWidth = 1.0f;
    return l;
}
