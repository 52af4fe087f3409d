#pragma once
// The base of every control: rectangle in its layer, kind and index, listener, value and range,
// state flags, keyboard-focus frame and the drawing protocol. A control never draws to the
// screen: it draws into its layer's buffer when dirty at an Update and asks the layer to
// recompose that area, at once or at the window's next flush.
//
// Lifecycle: constructed -> created by a derived Create (enabled, hidden, dirty) -> added to a
// layer -> shown -> Destroy (key focus, toolkit focus and mouse capture released, removed from
// the layer). The owner deletes it. The destructor first clears the listener, so nothing it runs
// on the way out reaches the owner through a half-destroyed control.
//
// Threads: driven on the UI thread by mouse and key events and on an editor's idle thread by
// value changes and ticks, always with the UI lock held; controls take no lock of their own.
// Never deleted while one of its handlers is on the stack or a modal loop runs.
#include <windows.h>

#include <cstdint>

#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvDragListener.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouse.h"

class COrvBmp;
class COrvDrawContext;
class COrvWindowLayer;
class COrvControlListener;

// Four characters, the first in the top byte ('knob', 'led ', ...); stored, never interpreted.
typedef uint32_t ControlKind;

class COrvControl : public COrvMouseListener,
                    public COrvKeyListener,
                    public COrvKeyFocusListener,
                    public COrvDragListener
{
public:
    COrvControl() = default;
    ~COrvControl() override;

    // Screen forms (the control holds the capture), converted to control coordinates.
    bool OnScreenLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // Key-focus listener: the control's listener first, then the control.
    void OnKeyFocusSet(COrvKeyFocus* focus) override;
    void OnKeyFocusKilled(COrvKeyFocus* focus) override;
    bool OnKeyFocusKeyDown(COrvKeyFocus* focus, KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyFocusKeyRepeat(COrvKeyFocus* focus, KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyFocusKeyUp(COrvKeyFocus* focus, KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyFocusChar(COrvKeyFocus* focus, int character, LPARAM lParam) override;
    bool HitTest(COrvKeyFocus* focus, int screenX, int screenY) override;

    virtual void Reset() {}
    virtual void Destroy();
    virtual bool Move(int x, int y, bool redraw);
    virtual bool Resize(int width, int height, bool redraw);
    // Base: clears its rectangle when visible.
    virtual void Draw(COrvDrawContext* context);
    virtual void DrawFocusFrame(COrvDrawContext* context);
    virtual void Erase(COrvDrawContext*) {}
    virtual void Update(bool force, bool immediate);
    virtual void SetDirty(bool dirty) { m_bDirty = dirty; }
    virtual bool IsDirty() { return m_bDirty; }
    virtual void OnIdle(uint32_t elapsedMs) { OnTick(elapsedMs); }
    virtual void OnTick(uint32_t) { Update(false, false); }
    virtual void SetBackground(COrvBmp*, bool) {}
    virtual void Show(bool redraw);
    virtual void Hide(bool redraw);
    virtual float GetFloatValue() { return m_fValue; }
    virtual void SetFloatValue(float value, bool) { m_fValue = value; }
    virtual float GetFloatMin() { return m_fMin; }
    virtual void SetFloatMin(float value, bool) { m_fMin = value; }
    virtual float GetFloatMax() { return m_fMax; }
    virtual void SetFloatMax(float value, bool) { m_fMax = value; }
    virtual int32_t GetValue() { return m_nValue; }
    virtual void SetValue(int32_t value, bool) { m_nValue = value; }
    virtual int32_t GetMin() { return m_nMin; }
    virtual void SetMin(int32_t value, bool) { m_nMin = value; }
    virtual int32_t GetMax() { return m_nMax; }
    virtual void SetMax(int32_t value, bool) { m_nMax = value; }
    virtual void* GetData() { return nullptr; }
    virtual void SetData(void*, bool) {}
    virtual int32_t GetProperty(int32_t) { return 0; }
    virtual void SetProperty(int32_t, int32_t, COrvBmp*) {}
    virtual void DetachFromLayer(COrvWindowLayer*) { m_pLayer = nullptr; }
    virtual void OnEnable(bool) {}
    virtual void OnDisable(bool) {}
    virtual void OnKeyFocusSet() {}
    virtual void OnKeyFocusKilled() {}
    virtual bool OnKeyDown(KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnKeyRepeat(KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnKeyUp(KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnChar(int) { return false; }

    // The common part of every derived Create: rectangle, tag and index; created and enabled,
    // still hidden and dirty.
    bool CreateBase(const OrvRect& rect, ControlKind tag, int32_t index);
    // The same for a control of count positions (count >= 1): the value 0 of 0..count-1.
    bool CreatePositions(const OrvRect& rect, int32_t count, ControlKind tag, int32_t index);
    void SetFocusFrameWidth(int width);
    // A flat-bottom focus frame does not reach below the control (nor does its focus rectangle).
    void SetFlatBottomFocus(bool flat);
    void Enable(bool redraw);
    void Disable(bool redraw);
    void SetFillColor(uint32_t color, bool redraw);
    void ApplyCursor();
    void SetKeyFocus(int32_t index);
    void KillKeyFocus(COrvKeyFocusListener* listener);
    bool HasKeyFocus();
    // Keys that change the value make one gesture per key: the first change opens it (the
    // listener's OnControlBeginEdit), repeats run inside it, and the key's release, the loss of
    // the key focus, a press that takes the mouse or the control's end close it (its
    // OnControlEndEdit). Both do nothing when there is nothing to open or close.
    void OpenKeyGesture();
    void CloseKeyGesture();
    // Ends the gesture in progress where it stands, when what it writes has gone (a load, or a
    // switch that hands the control another parameter): a drag lets the mouse go (the holder is
    // told, as when the host takes the capture) and a key gesture closes, the held key's repeats
    // then changing nothing until a key goes down again.
    void CutGesture();
    // The value a key steps from: the one the listener says the control's parameter holds now
    // (shown at once), else the control's own.
    int32_t KeyBaseValue();
    void SetListener(COrvControlListener* listener) { m_pListener = listener; }
    COrvControlListener* GetListener() const { return m_pListener; }
    void SetLayer(COrvWindowLayer* layer) { m_pLayer = layer; }
    COrvWindowLayer* GetLayer() const { return m_pLayer; }
    const OrvRect& GetRect() const { return m_rect; }
    const OrvRect& GetFocusRect() const { return m_focusRect; }
    bool IsCreated() const { return m_bCreated; }
    bool IsVisible() const { return m_bVisible; }
    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetFocusIndex() const { return m_nFocusIndex; }

    ControlKind m_nTag = 0;
    int32_t m_nIndex = 0;
    COrvControlListener* m_pListener = nullptr;
    bool m_bFocusOnClick = false;
    uint32_t m_nFocusColor = 0xFFBDFF00u;
    float m_fDisabledAlpha = 0.5f;

    COrvControl(const COrvControl&) = delete;
    COrvControl& operator=(const COrvControl&) = delete;

private:
    using ListenerKeyForm = bool (COrvControlListener::*)(COrvControl*, KeyCode, int, ModifierKeys);
    using OwnKeyForm = bool (COrvControl::*)(KeyCode, int, ModifierKeys);
    // A key event of the focus: nothing while disabled, else offered to the listener, then to
    // the control's own handler.
    bool RouteKey(ListenerKeyForm heard, OwnKeyForm own, KeyCode code, int flags, ModifierKeys modifiers);

protected:
    // Screen point to this control's coordinates through its layer.
    bool ScreenToControl(int& x, int& y) const;
    // After the rectangle changed: the focus rectangle follows; false without a layer.
    bool Placed(bool redraw);
    // Closes the edit that `open` marks, telling the listener once; nothing when it is not open.
    void CloseEdit(bool& open);

    OrvRect m_rect{0, 0, 0, 0};
    OrvRect m_focusRect{0, 0, 0, 0};
    COrvWindowLayer* m_pLayer = nullptr;
    float m_fValue = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    int32_t m_nValue = 0;
    int32_t m_nMin = 0;
    int32_t m_nMax = 1;
    bool m_bCreated = false;
    bool m_bVisible = false;
    bool m_bEnabled = false;
    bool m_bDirty = true;
    bool m_bErasePending = false;
    uint32_t m_nFillColor = 0;
    int32_t m_nCursor = -1;
    bool m_bDragInside = false;
    int32_t m_nFocusIndex = -1;
    int32_t m_nFocusFrameWidth = 0;
    bool m_bFlatBottomFocus = false;

private:
    bool m_bKeyGesture = false;
    bool m_bRepeatsCut = false;
};
