#pragma once
// The taps of a multi-tap delay as markers on a half ring: pan sets the angle over the upper
// half circle (0 left, 0.5 up, 1 right), level the distance from the centre (0 on the inner
// radius, 1 on the outer). Dragging a tap changes both; changes go to the listener as
// GraphChange records of type kPanLevel.
#include <cstdint>

#include "toolkit/controls/COrvCtrlGraph.h"

class COrvCtrlMTap : public COrvCtrlGraph
{
public:
    struct Layout
    {
        int32_t x, y, width, height;
        COrvBmp* background;
        int32_t backgroundX, backgroundY;
        int32_t tapCount;
        // Control coordinates.
        float centreX, centreY;
        float innerRadius, outerRadius;
        // Marker radius factor, pen width of the selected marker and FindTapAt's reach.
        float markerSize;
        // How near a press must be to a tap to grab it.
        float hitDistance;
        uint32_t selectedFill, selectedPen;
        uint32_t markerFill, markerPen;
        float markerPenWidth;
    };

    struct Tap
    {
        float pan;
        float level;
    };

    // SetData record.
    struct Data
    {
        enum : int32_t
        {
            kPan = 0,       // value1
            kLevel = 1,     // value1
            kPanLevel = 2,  // value1, value2
            kSelect = 3,
        };
        int32_t type;
        int32_t index;
        float value1;
        float value2;
    };

    static constexpr int kMaxTaps = 16;

    COrvCtrlMTap();
    ~COrvCtrlMTap() override = default;

    // False, creating nothing, without a layout or when it makes no sense: a size of at least
    // one pixel, 0..kMaxTaps taps, finite numbers, 0 <= inner < outer radius, marker size > 0,
    // hit distance and pen width >= 0.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    // data: a Data record; values are held inside 0..1; nothing changes for an index outside
    // the taps.
    void SetData(void* data, bool redraw) override;

    // The tap nearest to (x, y) within the marker size, else -1.
    int FindTapAt(int x, int y) const;
    // Control coordinates of a pan and level, and back (held inside 0..1).
    void PositionOf(float pan, float level, float& x, float& y) const;
    void PanLevelAt(float x, float y, float& pan, float& level) const;

    const Tap* GetTap(int index) const { return index >= 0 && index < m_nTaps ? &m_taps[index] : nullptr; }

protected:
    // Pan and level.
    void DragBy(float dx, float dy, ModifierKeys modifiers) override;

private:
    static Layout DefaultLayout();
    int NearestTap(float x, float y, float& distance) const;

    Layout m_layout;
    Tap m_taps[kMaxTaps]{};
    int m_nTaps = 0;
};
