#pragma once
// A rectangular area of a COrvWindow with its own ARGB back buffer, into which its controls draw
// themselves; the window composes the visible layers into its base layer.
//
// Lifecycle: constructed -> Create (buffer, rectangle; on top of the window's stack when given a
// window; still hidden) -> Show / Hide -> Destroy (key focus, toolkit focus and mouse capture
// released, controls detached, buffer freed, and taken out of its window's stack) -> may be
// created again. The destructor destroys a created layer. The layer does not own its controls.
//
// Threads: as the window (COrvWindow.h): UI thread or an editor's idle thread, UI lock held.
// Never destroyed while one of its handlers is on the stack or a modal loop runs; the editor
// defers that to its idle pass.
#include <vector>

#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvDragListener.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouseListener.h"
#include "toolkit/window/COrvScreenForms.h"

class COrvWindow;
class COrvControl;
class COrvOffscreenContext;

class COrvWindowLayer : public COrvScreenForms,
                        public COrvKeyListener,
                        public COrvDragListener,
                        public COrvKeyFocusListener
{
public:
    COrvWindowLayer() = default;
    ~COrvWindowLayer() override;

    // Screen forms (the layer holds the capture): converted to layer coordinates and dispatched;
    // all but the wheel's come from COrvScreenForms.
    bool OnScreenMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers) override;

    virtual bool Create(int x, int y, int width, int height, COrvWindow* window);
    // False, changing nothing, when not created or OnDestroy refuses. A drag of the layer or of
    // one of its controls is ended first (the holder is told it lost the capture, while it and
    // its owner still exist), except from the destructor, where the owner is already gone.
    virtual bool Destroy();
    // Whether the layer or one of its controls holds the mouse capture.
    bool HoldsCapture() const;
    virtual bool SetSize(int width, int height, bool redraw);
    virtual bool SetPos(int x, int y, bool redraw);
    virtual bool Show(bool immediate);
    virtual bool Hide(bool immediate);
    virtual bool AddControl(COrvControl* control, bool redraw);
    virtual bool RemoveControl(COrvControl* control);
    virtual void RemoveAllControls();
    // Presents (without composing) the layer, or rect in layer coordinates.
    virtual void Invalidate();
    virtual void InvalidateRect(const OrvRect& rect);
    virtual bool OnCreate() { return true; }
    virtual bool OnDestroy() { return true; }
    // Called by the window when the layer leaves its stack: the window's key focus is released,
    // whoever holds it, and the window forgotten.
    virtual void Detach(COrvWindow* window);
    virtual void OnSizing(int&, int&, bool) {}
    virtual void OnSized(int, int) {}
    virtual void OnMoving(int&, int&, bool) {}
    virtual void OnMoved(int, int) {}

    // Mouse events in layer coordinates: unless the layer holds the capture, offered to each
    // visible, enabled control under the point in insertion order; then to the layer's own local
    // form.
    virtual bool DispatchLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchRButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchRButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchMButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchMButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchMButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    virtual bool DispatchMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers);

    int GetWidth() const;
    int GetHeight() const;
    bool SetWindow(COrvWindow* window);
    COrvWindow* GetWindow() const { return m_pWindow; }
    bool IsCreated() const { return m_bCreated; }
    bool IsVisible() const { return m_bVisible; }
    const OrvRect& GetRect() const { return m_rect; }
    COrvOffscreenContext* GetContext() const { return m_pContext; }
    const std::vector<COrvControl*>& GetControls() const { return m_controls; }
    // Recompose rect (layer coordinates) of the window now or at its next flush.
    void RedrawRect(const OrvRect& rect, bool immediate);
    void Redraw(bool immediate);
    bool ScreenToLayer(OrvPoint& point) const;
    // The last added control whose rectangle holds (x, y) (and that is visible, with visibleOnly).
    COrvControl* FindControlAt(int x, int y, bool visibleOnly) const;
    void TakeKeyFocus(COrvKeyFocusListener* listener);
    void ReleaseKeyFocus(COrvKeyFocusListener* listener);
    bool HasKeyFocus(COrvKeyFocusListener* listener) const;

    COrvWindowLayer(const COrvWindowLayer&) = delete;
    COrvWindowLayer& operator=(const COrvWindowLayer&) = delete;

private:
    using MouseForm = bool (COrvMouseListener::*)(COrvMouse*, int, int, ModifierKeys);
    bool SetVisible(bool visible, bool immediate);
    // The control at index when it is visible, enabled and under (x, y); else null.
    COrvControl* ControlTaking(size_t index, int x, int y) const;
    bool Dispatch(MouseForm form, COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    bool FromScreen(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    bool m_bCreated = false;
    OrvRect m_rect{0, 0, 0, 0};
    COrvWindow* m_pWindow = nullptr;
    COrvOffscreenContext* m_pContext = nullptr;
    bool m_bVisible = false;
    bool m_bDestructing = false;
    std::vector<COrvControl*> m_controls;
};
