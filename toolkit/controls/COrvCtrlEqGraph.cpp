/*
 * Draws the summed dB response of up to kMaxBands biquad bands across a log10 frequency axis and a
 * linear gain axis, with a 5 x 5 handle per band, and turns handle drags into reports to the
 * listener. Create copies the layout, resets every band to unity coefficients and the rate to
 * 44100 Hz; SetData then takes the owner's frequency, Q, gain, coefficients, rate and selection
 * per band. A press grabs a handle and StartDrag seeds the drag from the handle's own position;
 * the base class's mouse moves then call DragBy, which accumulates the position and reports
 * frequency and gain, or with Alt a Q.
 */
#include "toolkit/controls/COrvCtrlEqGraph.h"

#include <algorithm>
#include <cmath>

#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvDrawContext.h"

namespace
{
constexpr float kTwoPi = 2.0f * kPiOf<float>;
// A press this near a handle (each direction) grabs it; FindBandAt looks this far.
constexpr int kGrabDistance = 3;
// Measured as straight-line pixels, whereas kGrabDistance bounds each axis separately, a 7 x 7
// square around the handle.
constexpr float kFindDistance = 6.0f;

// The checks keep the axis maths defined: log10 needs frequencyMin above 0, the divisions in
// XOfFrequency and YOfGain need min below max, and NaN or infinity in any bound fails
// OrvAllFinite.
bool LayoutMakesSense(const COrvCtrlEqGraph::Layout& l)
{
    if (!COrvCtrlGraph::SidesFit(l.width, l.height))
        return false;
    if (l.bandCount < 0 || l.bandCount > COrvCtrlEqGraph::kMaxBands)
        return false;
    if (!OrvAllFinite({l.frequencyMin, l.frequencyMax, l.reportFrequencyMin, l.reportFrequencyMax, l.gainMin, l.gainMax,
            l.reportGainMin, l.reportGainMax}))
        return false;
    return l.frequencyMin > 0.0f && l.frequencyMin < l.frequencyMax && l.gainMin < l.gainMax &&
        l.reportFrequencyMin <= l.reportFrequencyMax && l.reportGainMin <= l.reportGainMax;
}

// The squared magnitude of b0 + b1 z^-1 + b2 z^-2 at z = e^jw.
float SquaredMagnitude(float c0, float c1, float c2, float w)
{
    // With e^-jw = cos w - j sin w, each term adds its cosine to the real part and subtracts its
    // sine from the imaginary part.
    const float re = c0 + c1 * std::cos(w) + c2 * std::cos(2.0f * w);
    const float im = -(c1 * std::sin(w) + c2 * std::sin(2.0f * w));
    return re * re + im * im;
}
}  // namespace

bool COrvCtrlEqGraph::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    if (!MayCreate(layout != nullptr && LayoutMakesSense(*layout), "COrvCtrlEqGraph"))
        return false;
    m_layout = *layout;
    m_nBands = layout->bandCount;
    // Every slot, not only the first bandCount, gets b0 = 1 and the other coefficients 0, a
    // section that is 0 dB at every frequency until SetData sends the owner's values.
    for (Band& band : m_bands)
        band = Band{1000.0f, 0.3f, 0.0f, Coefs{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    m_fLogMin = std::log10(layout->frequencyMin);
    m_fLogMax = std::log10(layout->frequencyMax);
    // Used until SetData sends kSampleRate; it sets w in ResponseDb and the column where Draw
    // stops.
    m_fSampleRate = 44100.0f;
    return CreateGraph(layout->x, layout->y, layout->width, layout->height, tag, index);
}

void COrvCtrlEqGraph::Destroy()
{
    // With no bands and no dragged band, ResponseDb, FindBandAt and the mouse handlers find
    // nothing to touch after the control is gone.
    m_layout = Layout{};
    m_nBands = 0;
    m_nDragged = -1;
    COrvControl::Destroy();
}

// ---- Axes and response ---------------------------------------------------------------------------

float COrvCtrlEqGraph::XOfFrequency(float frequency) const
{
    // Written as a negated range test so NaN also falls outside. Example: axis 20..20000 Hz (log
    // 1.301..4.301), width 300: 200 Hz gives (2.301 - 1.301) / 3 x 300 = 100.
    if (!(frequency >= m_layout.frequencyMin && frequency <= m_layout.frequencyMax))
        return -1.0f;
    return (std::log10(frequency) - m_fLogMin) / (m_fLogMax - m_fLogMin) * static_cast<float>(m_layout.width);
}

float COrvCtrlEqGraph::FrequencyAtX(float x) const
{
    // Inverse of XOfFrequency and not held to the axis: on the same axis x = 100 gives v = 2.301,
    // that is 200 Hz; a v at or below 0, 1 Hz or less, gives 0.0001.
    const float v = x / static_cast<float>(m_layout.width) * (m_fLogMax - m_fLogMin) + m_fLogMin;
    // A drag far past the right edge would overflow 10^v to infinity, which the report's
    // sanitiser reads as 0 Hz; held at the largest finite power of ten it clamps to the top.
    constexpr float kLargestFiniteExponent = 38.0f;
    return v > 0.0f ? std::pow(10.0f, std::min(v, kLargestFiniteExponent)) : 0.0001f;
}

float COrvCtrlEqGraph::YOfGain(float gain) const
{
    if (!(gain >= m_layout.gainMin && gain <= m_layout.gainMax))
        return -1.0f;
    // Gain max maps to y 0 and gain min to y height. Example: axis -12..12 dB, height 200: 6 dB
    // gives (1 - 18 / 24) x 200 = 50.
    return (1.0f - (gain - m_layout.gainMin) / (m_layout.gainMax - m_layout.gainMin)) *
        static_cast<float>(m_layout.height);
}

float COrvCtrlEqGraph::GainAtY(float y) const
{
    const float h = static_cast<float>(m_layout.height);
    // Inverse of YOfGain, unclamped: y 50 on that axis gives 150 / 200 x 24 - 12 = 6 dB.
    return (h - y) / h * (m_layout.gainMax - m_layout.gainMin) + m_layout.gainMin;
}

float COrvCtrlEqGraph::ResponseDb(float frequency) const
{
    // w reaches pi at half the sample rate; 11025 Hz at 44100 Hz gives pi / 2.
    const float w = kTwoPi * frequency / m_fSampleRate;
    float db = 0.0f;
    // 10 log10 of the squared magnitude ratio is 20 log10 |H|, and summing the sections' dB
    // multiplies their magnitudes as a cascade does.
    for (int i = 0; i < m_nBands; ++i)
    {
        const Coefs& c = m_bands[i].coefs;
        // The section computes y = b x + a1 y[n-1] + a2 y[n-2]: its denominator is 1 - a1 z^-1 - a2 z^-2.
        db += 10.0f * std::log10(SquaredMagnitude(c.b0, c.b1, c.b2, w) / SquaredMagnitude(1.0f, -c.a1, -c.a2, w));
    }
    return db;
}

// ---- Drawing -------------------------------------------------------------------------------------

void COrvCtrlEqGraph::HandleOf(int band, int& x, int& y) const
{
    x = static_cast<int>(XOfFrequency(m_bands[band].frequency));
    y = static_cast<int>(YOfGain(m_bands[band].gain));
}

void COrvCtrlEqGraph::Draw(COrvDrawContext* context)
{
    if (!DrawBackdrop(context, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    const float left = static_cast<float>(m_rect.left), top = static_cast<float>(m_rect.top);
    // The last pixel row inside the control, relative to top; a curve point outside 0..bottom,
    // including the -1 YOfGain gives off the axis, is never joined by a line.
    const float bottom = static_cast<float>(m_layout.height - 1);
    context->SetPenWidth(1.0f);
    context->SetPenColor(m_layout.curveColor);
    float previous = YOfGain(ResponseDb(FrequencyAtX(0.0f)));
    context->MoveTo(left, top + previous);
    for (int i = 1; i <= m_layout.width; ++i)
    {
        const float f = FrequencyAtX(static_cast<float>(i));
        // One response sample per pixel column; columns at or above half the sample rate are not
        // drawn.
        if (f >= m_fSampleRate * 0.5f)
            break;
        const float y = YOfGain(ResponseDb(f));
        // A segment is drawn only when both ends lie inside; otherwise the pen just moves, so the
        // curve breaks at the edges instead of crossing them.
        const bool inside = previous >= 0.0f && previous <= bottom && y >= 0.0f && y <= bottom;
        if (inside)
            context->LineTo(left + static_cast<float>(i), top + y);
        else
            context->MoveTo(left + static_cast<float>(i), top + y);
        previous = y;
    }
    for (int band = 0; band < m_nBands; ++band)
    {
        int x, y;
        HandleOf(band, x, y);
        const bool selected = band == m_nSelected;
        // A 5 x 5 square centred on the handle pixel; a band off an axis has its handle centred on
        // -1, just past the top or left edge.
        const int hx = m_rect.left + x - 2, hy = m_rect.top + y - 2;
        context->ClearRect(hx, hy, 5, 5);
        context->SetFillColor(selected ? m_layout.selectedFill : m_layout.handleFill);
        context->FillRect(hx, hy, 5, 5);
        context->SetPenColor(selected ? m_layout.selectedPen : m_layout.handlePen);
        context->DrawRect(hx, hy, 5, 5);
    }
}

// ---- Data ----------------------------------------------------------------------------------------

void COrvCtrlEqGraph::SetData(void* data, bool redraw)
{
    const Data* d = static_cast<const Data*>(data);
    // The index is checked before the type, so every type, kSampleRate and kSelect included, needs
    // the index of an existing band; with no bands nothing changes.
    if (d != nullptr && d->index >= 0 && d->index < m_nBands)
    {
        Band& band = m_bands[d->index];
        switch (d->type)
        {
        case Data::kFrequency:
            band.frequency = d->values[0];
            break;
        case Data::kQ:
            band.q = d->values[0];
            break;
        case Data::kGain:
            band.gain = d->values[0];
            break;
        case Data::kCoefs:
            band.coefs = Coefs{d->values[0], d->values[1], d->values[2], d->values[3], d->values[4]};
            break;
        case Data::kSampleRate:
            // A rate that is not a positive number would put every column past half of it.
            if (std::isfinite(d->values[0]) && d->values[0] > 0.0f)
                m_fSampleRate = d->values[0];
            break;
        case Data::kSelect:
            m_nSelected = d->index;
            break;
        default:
            break;
        }
    }
    // Marks the control dirty even when the record changed nothing.
    if (redraw)
        m_bDirty = true;
}

int COrvCtrlEqGraph::FindBandAt(int x, int y) const
{
    int found = -1;
    // Starts at width + height, more than any distance inside the control; strict < keeps the
    // earlier band on a tie, and the last line turns anything beyond 6 pixels into -1.
    float nearest = static_cast<float>(m_layout.width + m_layout.height);
    for (int band = 0; band < m_nBands; ++band)
    {
        int hx, hy;
        HandleOf(band, hx, hy);
        const float dx = static_cast<float>(x - hx), dy = static_cast<float>(y - hy);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < nearest)
        {
            nearest = distance;
            found = band;
        }
    }
    return nearest <= kFindDistance ? found : -1;
}

// ---- Mouse ---------------------------------------------------------------------------------------

void COrvCtrlEqGraph::ReportFrequencyGain(float x, float y)
{
    // The drag position may lie past the axes; OrvSanitize with the report limits gives what the
    // listener receives under the dragged band's index.
    const float frequency = OrvSanitize(FrequencyAtX(x), m_layout.reportFrequencyMin, m_layout.reportFrequencyMax);
    const float gain = OrvSanitize(GainAtY(y), m_layout.reportGainMin, m_layout.reportGainMax);
    Report(GraphChange::kFrequencyGain, m_nDragged, frequency, gain);
}

bool COrvCtrlEqGraph::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (PressConsumed(mouse, x, y, modifiers))
        return true;
    ApplyCursor();
    if (m_nBands == 0)
        return true;
    // Takes the first band in index order whose handle lies within 3 pixels on both axes, even
    // when a later one is nearer, unlike FindBandAt.
    for (int band = 0; band < m_nBands && m_nDragged < 0; ++band)
    {
        int hx, hy;
        HandleOf(band, hx, hy);
        if (std::abs(hx - x) <= kGrabDistance && std::abs(hy - y) <= kGrabDistance)
            m_nDragged = band;
    }
    if (m_nDragged < 0)
        return true;
    // The drag starts from where the handle stands, not from the pointer: the first pixel of
    // motion moves it by one pixel's worth.
    const Band& grabbed = m_bands[m_nDragged];
    const float handleX = XOfFrequency(grabbed.frequency), handleY = YOfGain(grabbed.gain);
    // A handle off an axis has no position there, so the pointer's coordinate is used for that
    // axis.
    StartDrag(
        handleX >= 0.0f ? handleX : static_cast<float>(x), handleY >= 0.0f ? handleY : static_cast<float>(y), x, y);
    // Normalised Q 0..1 maps linearly to 0.5..10: 0 gives 0.5, 1 gives 10, the default 0.3 gives
    // 3.35.
    m_fDragQ = OrvSanitize(grabbed.q, 0.0f, 1.0f) * 9.5f + 0.5f;
    Report(GraphChange::kPicked, m_nDragged, 0.0f, 0.0f);
    return true;
}

void COrvCtrlEqGraph::DragBy(float dx, float dy, ModifierKeys modifiers)
{
    // Only horizontal motion changes Q, 0.1 per pixel: 5 pixels right add 0.5, or 0.05 with Shift,
    // whose tenth OnMouseMove already applied; the report carries this 0.5..10 value, not the
    // normalised Q.
    if ((modifiers & kModifierAlt) != 0)
    {
        // Held inside the Q range, so dragging back turns it at once.
        m_fDragQ = OrvSanitize(m_fDragQ + dx * 0.1f, kQMin, kQMax);
        Report(GraphChange::kQ, m_nDragged, m_fDragQ, 0.0f);
        return;
    }
    // Accumulated in floats and unclamped, so tenth-pixel Shift steps add up instead of being lost
    // to rounding.
    m_fDragX += dx;
    m_fDragY += dy;
    ReportFrequencyGain(m_fDragX, m_fDragY);
}
