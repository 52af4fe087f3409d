/*
 * Helpers for the graph panels: wrap single values and filter coefficients in the graph's SetData
 * records, build a band handle's help line from two parameters' texts, and track which parameters
 * a graph drag has opened with beginEdit so that EndAll can close each exactly once.
 */
#include "editor/panels/FxPanelParts.h"

#include <cstdio>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"

namespace
{
// A band's help value: the frequency and the gain, each cut to its column.
constexpr size_t kBandHelpValueBytes = 64;
}  // namespace

void FxGraphSampleRate(COrvCtrlEqGraph* graph, float rate)
{
    // The sample rate goes as a kSampleRate record for band 0 and always redraws.
    FxGraphValue(graph, COrvCtrlEqGraph::Data::kSampleRate, 0, rate, true);
}

void FxGraphValue(COrvCtrlEqGraph* graph, int32_t type, int32_t band, float value, bool redraw)
{
    if (graph == nullptr)
        return;
    // A single value fills the first slot; the other four are zero.
    COrvCtrlEqGraph::Data data{type, band, {value, 0.0f, 0.0f, 0.0f, 0.0f}};
    graph->SetData(&data, redraw);
}

void FxGraphCoefs(COrvCtrlEqGraph* graph, int32_t band, const FilterCoefs& c, bool redraw)
{
    if (graph == nullptr)
        return;
    // Coefficients travel in the order b0, b1, b2, a1, a2.
    COrvCtrlEqGraph::Data data{COrvCtrlEqGraph::Data::kCoefs, band, {c.b0, c.b1, c.b2, c.a1, c.a2}};
    graph->SetData(&data, redraw);
}

void FxShowBandHelp(
    CR4417FxControlLayer& panel, CR4417FxVst* plugin, int32_t band, int32_t freqParam, int32_t gainParam)
{
    if (band < 0 || plugin == nullptr)
    {
        // A negative band or a missing plug-in clears the help instead of showing it.
        panel.ShowParamHelp(-1);
        return;
    }
    const int32_t params[2] = {freqParam, gainParam};
    char joined[2][2 * kDspTextSize] = {};
    for (int i = 0; i < 2; ++i)
    {
        const FxParamTexts texts = panel.ReadParamTexts(params[i]);
        // Display text and label are joined with no space: "1000" and "Hz" give "1000Hz".
        std::snprintf(joined[i], sizeof joined[i], "%s%s", texts.display, texts.label);
    }
    char name[CR4417FxControlLayer::kHelpNameBytes];
    std::snprintf(name, sizeof name, "Band %d Freq/Gain    ", static_cast<int>(band + 1));
    char value[kBandHelpValueBytes];
    // Right-aligned in widths of 11 and 8 so both values keep their columns.
    std::snprintf(value, sizeof value, "%11s/%8s", joined[0], joined[1]);
    // A help is now running; the band's own text replaces the one the call wrote.
    panel.ShowParamHelp(freqParam);
    panel.SetHelpText(name, value);
}

void CFxGestureEdits::Touch(CR4417FxVst* plugin, int32_t param)
{
    // Out-of-range and repeated parameters are ignored, so each gets one beginEdit per drag; once
    // the list is full, further parameters get no beginEdit.
    if (plugin == nullptr || param < 0 || param >= kNumParams)
        return;
    for (int32_t i = 0; i < m_nCount; ++i)
        if (m_anParams[i] == param)
            return;
    if (m_nCount == static_cast<int32_t>(sizeof m_anParams / sizeof m_anParams[0]))
        return;
    m_anParams[m_nCount++] = param;
    plugin->beginEdit(param);
}

void CFxGestureEdits::EndAll(CR4417FxVst* plugin)
{
    for (int32_t i = 0; i < m_nCount; ++i)
        if (plugin != nullptr)
            plugin->endEdit(m_anParams[i]);
    // The count resets even when the plug-in is null, so the next drag starts empty.
    m_nCount = 0;
}
