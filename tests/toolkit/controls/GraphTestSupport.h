#pragma once
// A listener that keeps copies of the GraphChange records a graph reports (the record itself
// lives only during the call).
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "toolkit/controls/COrvCtrlGraph.h"

struct GraphRecorder : RecordingListener
{
    std::vector<GraphChange> changes;
    void OnControlDataChanged(COrvControl* control, void* data) override
    {
        changes.push_back(*static_cast<const GraphChange*>(data));
        RecordingListener::OnControlDataChanged(control, data);
    }
};
