#pragma once
// What the panels with controls of their own share: finding a row of their layout, holding the
// controls the factory builds from the rows, the EQ graph's data records, the band help text of
// the graph panels, and the beginEdit / endEdit pairs of a graph drag, which moves parameters no
// single control owns.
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

// The controls a panel adds to the base's, in creation order: owned, ticked, redrawn, given or
// denied the focus on click, and destroyed and freed together. Those never created are not in it.
class CFxOwnControls
{
public:
    static constexpr int kMax = 16;

    bool IsFull() const { return m_nCount == kMax; }
    // focusFollows: the panel's focus-on-click setting applies to it. Ignored when full.
    void Add(std::unique_ptr<COrvControl> control, bool focusFollows);
    // The control of a kind and index, or null.
    COrvControl* Find(ControlKind kind, int32_t index) const;
    void Tick(uint32_t elapsedMs);
    void Update(bool force);
    void SetFocusOnClick(bool enabled);
    // Destroys and frees every control; the panel has removed them from its list before.
    void DestroyAll();

private:
    std::unique_ptr<COrvControl> m_apControls[kMax];
    bool m_abFocusFollows[kMax] = {};
    int m_nCount = 0;
};

// The graph's rate: the plug-in's, as the panel shows it.
void FxGraphSampleRate(COrvCtrlEqGraph* graph, float rate);
// One SetData record to the graph.
void FxGraphValue(COrvCtrlEqGraph* graph, int32_t type, int32_t band, float value, bool redraw);
void FxGraphCoefs(COrvCtrlEqGraph* graph, int32_t band, const FilterCoefs& coefs, bool redraw);

// The ZMod slot whose target a parameter's row is, or -1 (also for no row).
int32_t FxZModSlotOf(const EffectParamDesc* row);

// A row's physical value of a normalised parameter value, and back (continuous rows).
float FxPhysical(const EffectParamDesc& row, float normalised);
float FxNormalised(const EffectParamDesc& row, float physical);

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
    int32_t m_anParams[4] = {};
    int32_t m_nCount = 0;
};
