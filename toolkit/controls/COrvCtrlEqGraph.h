#pragma once
// The summed magnitude response of biquad bands on a logarithmic frequency axis, with a handle
// per band: a drag moves frequency and gain, a drag with Alt changes Q (Shift: a tenth of the
// speed). The owner hands in each band's frequency, Q, gain and coefficients (SetData) and
// receives the user's changes as GraphChange records; the graph reads no effect state itself.
#include <cstdint>

#include "toolkit/controls/COrvCtrlGraph.h"

class COrvCtrlEqGraph : public COrvCtrlGraph
{
public:
    struct Layout
    {
        int32_t x, y, width, height;
        COrvBmp* background;
        int32_t backgroundX, backgroundY;
        int32_t bandCount;
        // Axis ends (log frequency, linear gain) and the limits of what drags report.
        float frequencyMin, frequencyMax;
        float reportFrequencyMin, reportFrequencyMax;
        float gainMin, gainMax;
        float reportGainMin, reportGainMax;
        uint32_t curveColor;
        uint32_t selectedFill, selectedPen;
        uint32_t handleFill, handlePen;
    };

    // A biquad section y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]: a1 and a2
    // are the negated denominator coefficients, as the effect engine keeps them.
    struct Coefs
    {
        float b0, b1, b2, a1, a2;
    };

    struct Band
    {
        float frequency;
        // The owner's normalised Q 0..1.
        float q;
        float gain;
        Coefs coefs;
    };

    // SetData record: type, band index, then the values the type takes.
    struct Data
    {
        enum : int32_t
        {
            kFrequency = 0,   // values[0] Hz
            kQ = 1,           // values[0] normalised Q
            kGain = 2,        // values[0] dB
            kCoefs = 3,       // values[0..4] b0, b1, b2, a1, a2 (Coefs order and signs)
            kSampleRate = 4,  // values[0] Hz, positive and finite
            kSelect = 5,      // no value
        };
        int32_t type;
        int32_t index;
        float values[5];
    };

    static constexpr int kMaxBands = 16;
    static constexpr float kQMin = 0.5f;
    static constexpr float kQMax = 10.0f;

    COrvCtrlEqGraph() = default;
    ~COrvCtrlEqGraph() override = default;

    // False, creating nothing, without a layout or when it does not make sense: a size of at
    // least one pixel, 0..kMaxBands bands, finite axes with 0 < frequency min < max and
    // gain min < max, report ranges min <= max.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    // data: a Data record; nothing changes for a band index outside the bands.
    void SetData(void* data, bool redraw) override;

    // The band whose handle is nearest to (x, y) within 6 pixels, else -1.
    int FindBandAt(int x, int y) const;

    // Axes, in control pixels; -1 for a frequency or gain outside the axis.
    float XOfFrequency(float frequency) const;
    float FrequencyAtX(float x) const;
    float YOfGain(float gain) const;
    float GainAtY(float y) const;
    // The sum of the bands' responses in dB (0 without bands).
    float ResponseDb(float frequency) const;

    const Band* GetBand(int index) const { return index >= 0 && index < m_nBands ? &m_bands[index] : nullptr; }
    float GetSampleRate() const { return m_fSampleRate; }

protected:
    // Frequency and gain; with Alt, Q.
    void DragBy(float dx, float dy, ModifierKeys modifiers) override;

private:
    void HandleOf(int band, int& x, int& y) const;
    void ReportFrequencyGain(float x, float y);

    Layout m_layout{};
    Band m_bands[kMaxBands]{};
    int m_nBands = 0;
    float m_fLogMin = 0.0f, m_fLogMax = 1.0f;
    float m_fSampleRate = 44100.0f;
    float m_fDragQ = 0.0f;
};
