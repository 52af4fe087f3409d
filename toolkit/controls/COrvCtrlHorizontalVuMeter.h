#pragma once
// A horizontal level bar with a peak mark: fed amplitudes (or levels) by the editor's idle pass,
// shown in dB. A new level only raises the bar; the idle ticks lower it at the release rate and
// drop the peak mark when its hold time has run out. It reports no values; a press only brackets
// an edit for the listener. Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"

class COrvCtrlHorizontalVuMeter : public COrvPressControl
{
public:
    // Fields in the order the panels fill them.
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;        // 0 = bar bitmap width
        int32_t height;       // 0 = bar bitmap height
        COrvBmp* bar;         // required: the lit bar
        COrvBmp* background;  // optional: the unlit bar
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t reserved;
        float min;         // shown range, in dB
        float max;         // above min
        float inDb;        // 0: values are linear amplitudes, converted to dB; else already in dB
        float release;     // fall in dB per second
        int32_t holdTime;  // milliseconds a new peak stays marked
    };

    COrvCtrlHorizontalVuMeter() = default;
    ~COrvCtrlHorizontalVuMeter() override;

    // False, changing nothing, without a layout, with a missing bar bitmap, a range that is not
    // finite and increasing, or a size that comes out empty. Value and peak start at the minimum.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    // Falls by the release, drops an expired peak, then updates.
    void OnTick(uint32_t elapsedMs) override;
    // Raises the bar (never lowers it) to the level of value, clamped to the range; a level at or
    // above the peak becomes the peak and restarts its hold. NaN shows nothing new.
    void SetFloatValue(float value, bool redraw) override;

    float GetPeak() const { return m_fPeak; }
    int32_t GetHoldCountdown() const { return m_nHold; }

private:
    float Clamped(float v) const { return v < m_fMin ? m_fMin : (v > m_fMax ? m_fMax : v); }
    // Pixels of the bar for a level.
    int32_t BarWidth(float level) const;

    Layout m_layout{};
    float m_fPeak = -40.0f;
    int32_t m_nHold = 0;
};
