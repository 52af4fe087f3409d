/*
 * Turns the panel's layout rows into controls beside the base layer's, and links a graph (an EQ
 * graph or a multitap view) to effect parameters through the binding's handle rows. Parameter
 * changes come in through OnParameterChanged, which moves the bound controls and, through
 * ShowInGraph and SendToGraph, every handle that shows the parameter. Drags go out through
 * OnControlDataChanged, which writes the handle's parameters. m_graphEdits holds the edits a drag
 * opens; button-up, end of edit or destruction closes them all. Derived panels supply
 * OnHandlePicked and may supply SendCurve.
 */
#include "editor/panels/CFxGraphControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/controls/COrvCtrlMTap.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

// The rows pointer and the binding are kept as given; the binding is held by reference, so both
// must outlive the panel.
CFxGraphControlLayer::CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    int32_t firstBackground, const nuvq::skins::ControlRow* rows, int32_t rowCount, const FxGraphBinding& binding)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_pRows(rows), m_nRowCount(rowCount), m_binding(binding)
{
    m_nFirstBackground = firstBackground;
}

bool CFxGraphControlLayer::PlaceOwnControls(const FxOwnControl* controls, int32_t count, const uint32_t* graphColours)
{
    const int32_t look = LookOfSkin(GetBackground());
    for (int32_t r = 0; r < m_nRowCount; ++r)
    {
        const ControlRow& row = m_pRows[r];
        if (!row.IsControl())
            continue;
        // A row with no entry in controls is still built, from default traits.
        const FxOwnControl* own = FxEntryOf(controls, count, row.kind, row.index);
        FxControlTraits traits = own != nullptr ? FxTraitsOf(*own) : FxControlTraits{};
        // Arc colours are set on every row's traits, whether or not the row has an entry.
        traits.rangeArc = kFxAmountRangeArc[look];
        traits.amountArc = kFxAmountAmountArc[look];
        traits.colours = graphColours;
        const char* failure = nullptr;
        // Graphs follow the panel's focus setting; other controls as their look says.
        if (MakeControl(row, own, traits, own == nullptr || own->style.focusOnClick != 0, &failure) == nullptr)
            return false;
    }
    // Only an EQ graph takes the rate here, since GetGraph looks up only the EQ tag.
    if (GetGraph() != nullptr)
        FxGraphSampleRate(GetGraph(), Shown().sampleRate);
    return true;
}

// Destroying here, while this class's part still exists, lets its OnDestroy close any open graph
// edits.
CFxGraphControlLayer::~CFxGraphControlLayer()
{
    if (IsCreated())
        Destroy();
}

COrvCtrlGraph* CFxGraphControlLayer::GetGraphControl() const
{
    COrvControl* graph = GetOwnControl(kTagEqGraph, 0);
    // The EQ graph is looked up first and the tap view only when there is none; the result is null
    // when neither exists.
    return static_cast<COrvCtrlGraph*>(graph != nullptr ? graph : GetOwnControl(kTagTapView, 0));
}

COrvCtrlEqGraph* CFxGraphControlLayer::GetGraph() const
{
    return static_cast<COrvCtrlEqGraph*>(GetOwnControl(kTagEqGraph, 0));
}

const FilterCoefs* CFxGraphControlLayer::RunningEqBands(int32_t count) const
{
    if (m_pEffect == nullptr)
        return nullptr;
    const CR4417FxPanelSnapshot& shown = Shown();
    // The bands are returned only when the running effect code is this panel's and the band count
    // matches the caller's; otherwise the result is null.
    return shown.runningCode == m_nEffectCode && shown.eqBandCount == count ? shown.eqBands : nullptr;
}

void CFxGraphControlLayer::SendToGraph(int32_t data, int32_t handle, float value)
{
    COrvCtrlGraph* graph = GetGraphControl();
    if (graph == nullptr)
        return;
    // The EQ graph takes values through FxGraphValue; the tap view takes an MTap record whose
    // fourth field is zero.
    if (graph->m_nTag == kTagEqGraph)
    {
        FxGraphValue(static_cast<COrvCtrlEqGraph*>(graph), data, handle, value, true);
        return;
    }
    COrvCtrlMTap::Data record{data, handle, value, 0.0f};
    graph->SetData(&record, true);
}

bool CFxGraphControlLayer::ShowInGraph(int32_t param, float shown)
{
    bool shows = false;
    // Every axis of every handle is checked, so a parameter bound to several axes reaches each of
    // them; unbound axes (-1) never match.
    for (int32_t h = 0; h < m_binding.count; ++h)
        for (const FxGraphAxis* axis :
            {&m_binding.handles[h].first, &m_binding.handles[h].second, &m_binding.handles[h].width})
            if (axis->param >= 0 && axis->param == param)
            {
                const EffectParamDesc& row = m_binding.params->rows[param - kFirstEffectParam];
                // Physical axes get the row's physical value for the 0..1 value; normalised and Q
                // axes get the shown value as it is.
                SendToGraph(axis->data, h, axis->unit == FxGraphUnit::kPhysical ? FxPhysical(row, shown) : shown);
                shows = true;
            }
    return shows;
}

void CFxGraphControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CR4417FxControlLayer::OnParameterChanged(index, value, redraw);
    // Parameters that no handle shows stop here, so the curve is resent and the graph redrawn only
    // for handle parameters.
    if (!ShowInGraph(index, FxShownValue(value)))
        return;
    SendCurve();
    if (GetGraphControl() != nullptr)
        GetGraphControl()->Update(false, false);
}

FxScale CFxGraphControlLayer::ScaleOf(const FxBoundControl& bound, int32_t param) const
{
    FxOwnControl entry = bound.entry;
    // An entry that defers to its row becomes a toggle for an LED and a linear law for anything
    // else; other curves pass through unchanged.
    if (entry.curve == FxCurve::kFromRow)
        entry.curve = bound.row->kind == kTagLed ? FxCurve::kToggle : FxCurve::kLinear;
    return FxScaleOf(entry, Desc(param));
}

// The argument is unused: the rate is read from the plug-in's snapshot, and a panel without an EQ
// graph does nothing.
void CFxGraphControlLayer::OnSampleRateChanged(float)
{
    COrvCtrlEqGraph* graph = GetGraph();
    if (graph == nullptr)
        return;
    FxGraphSampleRate(graph, Shown().sampleRate);
    // The effect derived its bands anew for the rate.
    SendCurve();
    graph->Update(false, false);
}

bool CFxGraphControlLayer::TakeReport(FxBoundControl& bound, int32_t param, int32_t value)
{
    const ControlKind kind = bound.row->kind;
    const int32_t index = bound.control->m_nIndex;
    // An LED with no parameter picks the handle with its own index on a press, but only when that
    // index is within the binding's handles.
    if (kind == kTagLed && param < 0 && FxIsPress(value) && index < m_binding.count)
        OnHandlePicked(index, nullptr, false);
    // Reports from either graph kind are taken here and never reach the base.
    return kind == kTagEqGraph || kind == kTagTapView || CR4417FxControlLayer::TakeReport(bound, param, value);
}

void CFxGraphControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    if (control == nullptr || control != GetGraphControl())
    {
        CR4417FxControlLayer::OnControlDataChanged(control, data);
        return;
    }
    const GraphChange* change = static_cast<const GraphChange*>(data);
    if (change == nullptr || m_pEffect == nullptr || change->index < 0 || change->index >= m_binding.count)
        return;
    if (change->type == GraphChange::kPicked)
    {
        // A press took hold of a handle: it is picked as by its LED, and nothing moves yet.
        OnHandlePicked(change->index, nullptr, false);
        return;
    }
    const FxGraphHandle& handle = m_binding.handles[change->index];
    // Each graph reports its pair by its own type: frequency and gain, or pan and level.
    const int32_t pairType = control->m_nTag == kTagEqGraph ? GraphChange::kFrequencyGain : GraphChange::kPanLevel;
    // Any other change type leaves both axes null: nothing is written, and the handle is still
    // reported as picked with moved false.
    const FxGraphAxis* axes[2] = {};
    if (change->type == pairType)
    {
        axes[0] = &handle.first;
        axes[1] = &handle.second;
    }
    else if (change->type == GraphChange::kQ)
    {
        axes[0] = &handle.width;
    }
    // For a Q change the width axis sits in slot 0 and takes value1; for a pair change value1 goes
    // to first and value2 to second.
    const float values[2] = {change->value1, change->value2};
    bool moved = false;
    for (const FxGraphAxis* axis : axes)
        if (axis != nullptr && axis->param >= 0)
        {
            // All parameters are touched before any is written, so each write falls inside its
            // open edit bracket.
            m_graphEdits.Touch(m_pEffect, axis->param);
            moved = true;
        }
    for (int i = 0; i < 2; ++i)
    {
        if (axes[i] == nullptr || axes[i]->param < 0)
            continue;
        const EffectParamDesc& row = m_binding.params->rows[axes[i]->param - kFirstEffectParam];
        const FxGraphUnit unit = axes[i]->unit;
        // Physical values go back to 0..1 through the row. A Q is mapped from kQMin..kQMax onto
        // 0..1, so a Q halfway between them is written as 0.5.
        m_pEffect->setParameterAutomated(axes[i]->param,
            unit == FxGraphUnit::kPhysical ? FxNormalised(row, values[i])
                : unit == FxGraphUnit::kQ
                ? FxShownValue(NormalizeRange(values[i], COrvCtrlEqGraph::kQMin, COrvCtrlEqGraph::kQMax))
                : FxShownValue(values[i]));
    }
    OnHandlePicked(change->index, change, moved);
    // The help shows what the drag has just written, the pair or the width.
    if (moved)
        ShowHandleHelp(change->index, change->type == GraphChange::kQ ? kModifierAlt : 0);
}

bool CFxGraphControlLayer::OnControlMouseMove(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    COrvCtrlGraph* graph = GetGraphControl();
    if (control != nullptr && control == graph)
    {
        const int32_t dragged = graph->GetDraggedIndex();
        // A handle being dragged stays the pointer's handle; otherwise the graph's own hit test
        // decides.
        const int32_t handle = dragged >= 0 ? dragged
            : graph->m_nTag == kTagEqGraph  ? static_cast<COrvCtrlEqGraph*>(graph)->FindBandAt(x, y)
                                            : static_cast<COrvCtrlMTap*>(graph)->FindTapAt(x, y);
        OrvSetCursor(handle >= 0 ? kCursorHand : kCursorArrow);
        // Indexes past the binding's handles show no handle help (-1).
        ShowHandleHelp(handle < m_binding.count ? handle : -1, modifiers);
        return false;
    }
    if (control != nullptr && control->m_nTag == kTagLed && GetControlParam(control->m_nTag, control->m_nIndex) < 0)
    {
        OrvSetCursor(kCursorHand);
        return false;
    }
    return CR4417FxControlLayer::OnControlMouseMove(control, mouse, x, y, modifiers);
}

void CFxGraphControlLayer::ShowHandleHelp(int32_t handle, ModifierKeys modifiers)
{
    const FxGraphHandle* h = handle >= 0 ? &m_binding.handles[handle] : nullptr;
    // With Alt, the width parameter's help is shown when the handle has one. Otherwise, and when
    // there is no handle, the band help is shown with the pair's parameters, or with -1.
    if (h != nullptr && (modifiers & kModifierAlt) != 0 && h->width.param >= 0)
        ShowParamHelp(h->width.param);
    else
        FxShowBandHelp(
            *this, m_pEffect, handle, h != nullptr ? h->first.param : -1, h != nullptr ? h->second.param : -1);
}

bool CFxGraphControlLayer::OnDestroy()
{
    // A drag cut short by the panel's end still closes its edits for the host.
    m_graphEdits.EndAll(m_pEffect);
    return CR4417FxControlLayer::OnDestroy();
}

bool CFxGraphControlLayer::OnControlLButtonDown(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}

void CFxGraphControlLayer::OnControlEndEdit(COrvControl* control)
{
    // At the graph's end of edit its drag's edits are closed instead of passing to the base.
    if (control != nullptr && control == GetGraphControl())
        m_graphEdits.EndAll(m_pEffect);
    else
        CR4417FxControlLayer::OnControlEndEdit(control);
}

bool CFxGraphControlLayer::OnControlLButtonUp(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // A release closes the graph's edits and still passes on to the base, as every other control's
    // release does.
    if (control != nullptr && control == GetGraphControl())
        m_graphEdits.EndAll(m_pEffect);
    return CR4417FxControlLayer::OnControlLButtonUp(control, mouse, x, y, modifiers);
}
