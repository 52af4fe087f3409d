#pragma once
// What the graph panels share beyond their layer: the EQ graph's data records, the band help
// text, and the beginEdit / endEdit pairs of a graph drag, which moves parameters no single
// control owns.
// Threads as CR4417FxControlLayer: UI thread or the idle pass, UI lock held.
#include <cstdint>
#include <memory>
#include <new>

#include "dsp/EffectParams.h"
#include "dsp/common/FilterCoefs.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/binding/FxControlFactory.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CR4417FxVst;

// The graph's rate: the plug-in's, as the panel shows it.
void FxGraphSampleRate(COrvCtrlEqGraph* graph, float rate);
// One SetData record to the graph.
void FxGraphValue(COrvCtrlEqGraph* graph, int32_t type, int32_t band, float value, bool redraw);
void FxGraphCoefs(COrvCtrlEqGraph* graph, int32_t band, const FilterCoefs& coefs, bool redraw);

// The help of a band handle: "Band n Freq/Gain" and the two values with their units.
void FxShowBandHelp(
    CR4417FxControlLayer& panel, CR4417FxVst* plugin, int32_t band, int32_t freqParam, int32_t gainParam);

// The parameters one graph drag moves: each gets its beginEdit when the drag first moves it, and
// all get their endEdit when the drag ends.
class CFxGestureEdits
{
public:
    void Touch(CR4417FxVst* plugin, int32_t param);
    void EndAll(CR4417FxVst* plugin);
    bool IsOpen() const { return m_nCount > 0; }

private:
    static constexpr int32_t kMaxParams = 4;  // room for every parameter one drag moves
    int32_t m_anParams[kMaxParams] = {};
    int32_t m_nCount = 0;
};
