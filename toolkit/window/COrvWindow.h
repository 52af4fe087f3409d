#pragma once
// A Win32 window drawn as a stack of layers.
//
// The window owns a base layer whose buffer is the composition buffer (hidden, the bottom of the
// stack) and keeps the other layers in Z order, index 0 the bottom, the last the top. Composing a
// rectangle clears it in the base buffer and blends every visible layer into it from the bottom
// up, then presents it. Work that is not urgent only records a dirty rectangle; the pending
// rectangles are merged into one and composed in one pass by FlushDirtyRects (the editor's idle
// pass ends with it). Mouse events go to the topmost visible layer under the pointer that takes
// them; keys come through the window's COrvKeyFocus.
//
// Threads: the UI thread (window procedures) and an editor's idle thread both use the window, its
// layers and its pending rectangle; both hold the UI lock (COrvUiLock) while they do, so the
// window takes no lock of its own. Layers that are not the base layer belong to whoever made them;
// a layer removes itself from the stack when it is destroyed. Deleting a layer while a modal loop
// runs (OrvModalDepth() > 0) could free an object a frame below the loop still uses: the editor
// defers such deletions to its idle pass after the loop.
#include <windows.h>

#include <vector>

#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvDragListener.h"
#include "toolkit/window/COrvMouseListener.h"
#include "toolkit/window/COrvScreenForms.h"

class COrvWindowLayer;
class COrvKeyFocus;
class COrvKeyFocusListener;
class COrvDrawContext;

class COrvWindow : public COrvScreenForms, public COrvDragListener
{
public:
    COrvWindow();
    // Deletes the key focus; the layers are not deleted (DestroyLayers does the base layer).
    ~COrvWindow() override;

    HWND GetHandle() const { return m_hWnd; }
    void SetHandle(HWND window) { m_hWnd = window; }
    COrvWindowLayer* GetBaseLayer() const { return m_pBaseLayer; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer at Z position index (0 the bottom), null outside the stack.
    COrvWindowLayer* GetLayer(int index) const;
    COrvKeyFocus* GetKeyFocus() const { return m_pKeyFocus; }
    const OrvRect& GetPendingRect() const { return m_pending; }

    // ---- Mouse: local forms route to the topmost visible layer under the point; screen forms
    // fill the process's mouse record and convert to client coordinates first.
    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers) override;
    bool OnScreenMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers) override;

    // Shows an area of the composition buffer: here a repaint request without erase (null: the
    // whole client area). Nothing without a window handle.
    virtual void PresentRect(const OrvRect* rect);
    // Merges rect (null: the whole client area) into the pending rectangle.
    virtual void AddDirtyRect(const OrvRect* rect);
    // Composes and presents the pending rectangle at once when it is not empty, and clears it.
    virtual void FlushDirtyRects();
    virtual void GetWindowRect(OrvRect* out);
    // (0, 0, client width, client height).
    virtual void GetClientRect(OrvRect* out);
    // Resizes the window by its outer size so that the client area becomes width x height.
    virtual bool SetClientSize(int width, int height, bool present);
    virtual bool CreateBaseLayer();
    // Removes every layer from the top down without redraw, then destroys and deletes the base
    // layer.
    virtual void DestroyLayers();
    virtual void OnSize(int width, int height);
    // WM_MOUSEWHEEL of the editor window: to the capture holder or to the window; answers 0.
    virtual LRESULT OnMouseWheelMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Immediate: composes rect (left and top clipped at 0) from the visible layers and presents
    // the unclipped rect. Otherwise records it for the next flush.
    void UpdateRect(const OrvRect& rect, bool immediate);
    bool AddLayer(COrvWindowLayer* layer, bool redraw);
    bool RemoveLayer(COrvWindowLayer* layer, bool redraw);
    void RemoveAllLayers(bool redraw);
    // new takes old's Z position; false when new is null or old not in the stack.
    bool ReplaceLayer(COrvWindowLayer* oldLayer, COrvWindowLayer* newLayer, bool redraw);
    enum : int
    {
        kMoveToTop = 0,
        kMoveToBottom = 1,
    };
    bool MoveLayer(COrvWindowLayer* layer, int where, bool redraw);
    bool ScreenToClient(OrvPoint& point) const;
    bool ClientToScreen(OrvPoint& point) const;
    void SetKeyFocus(COrvKeyFocusListener* listener);
    // null: whoever holds it.
    void ReleaseKeyFocus(COrvKeyFocusListener* listener);

    COrvWindow(const COrvWindow&) = delete;
    COrvWindow& operator=(const COrvWindow&) = delete;

protected:
    // The composition buffer's area (x, y, width, height) onto target.
    void CopyComposedTo(COrvDrawContext& target, const OrvRect& rect);
    bool CreateBaseLayerOfSize(int width, int height);

    HWND m_hWnd = nullptr;
    COrvWindowLayer* m_pBaseLayer = nullptr;

private:
    bool RouteToLayers(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    // Records the event in the process's mouse, then routes it in client coordinates.
    bool FromScreen(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    int FindLayer(const COrvWindowLayer* layer) const;
    // The layer at index when it is visible and holds (x, y); else null.
    COrvWindowLayer* LayerTaking(int index, int x, int y) const;
    void ComposeAll(bool redraw);

    std::vector<COrvWindowLayer*> m_layers;
    OrvRect m_pending{0, 0, 0, 0};
    COrvKeyFocus* m_pKeyFocus;
};
