#pragma once
// An indicator showing frame = value of a vertical strip. A click reports the value with bit 31
// set while the button is down and the plain value on release; the listener (a panel) changes
// its parameter and sets the value back. Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"

class COrvCtrlLed : public COrvSwitchingControl
{
public:
    // Fields in the order the panels fill them.
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;        // 0 = strip width
        int32_t height;       // 0 = strip height / frame count
        COrvBmp* strip;       // required
        COrvBmp* background;  // optional, drawn under the strip
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t reserved;    // property 8, read and written, not used
        int32_t frameCount;  // at least 1
    };
    static const int32_t kPropertyCount = 10;

    COrvCtrlLed() = default;
    ~COrvCtrlLed() override;

    // False, changing nothing, without a layout, with a missing strip, a frame count below 1 or a
    // size that comes out empty. Range 0..frame count - 1.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    // Fields of the layout copy by position (0 x ... 9 frame count); the bitmaps (4, 5) read as 0
    // and are written from `bitmap`. Indexes outside 0-9 read 0 and write nothing. Neither the
    // rectangle nor the range follows.
    int32_t GetProperty(int32_t index) override;
    void SetProperty(int32_t index, int32_t value, COrvBmp* bitmap) override;

    const Layout& GetLayout() const { return m_layout; }

protected:
    // Plain value and end of the edit: told on the release and again on the capture loss it causes.
    void ReportRelease();

    Layout m_layout{};
};
