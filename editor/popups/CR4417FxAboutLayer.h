#pragma once
// CR4417FxAboutLayer: the About page, a 384 x 80 pop-up over the whole editor with the picture
// and two right-aligned lines: the installer's name and version, and the plug-in's. Any click
// closes it: the press takes the mouse capture, the release gives it back, and the capture's
// loss asks the editor's next idle pass to remove the layer.
//
// Threads: as every layer, the host UI thread (mouse) or the editor's idle pass (create,
// refresh, idle, destroy), UI lock held.
#include <cstdint>

#include "toolkit/window/COrvWindowLayer.h"

class COrvBmp;
class COrvWindow;
class CPVNInstallerInfo;
class CR4417FxVst;
class CR4417FxVstEditor;

class CR4417FxAboutLayer : public COrvWindowLayer
{
public:
    // installer: where line 1 comes from; null takes the process's (CPVNInstallerInfo).
    CR4417FxAboutLayer(CR4417FxVst* plugin, COrvBmp* const* bitmaps, const CPVNInstallerInfo* installer = nullptr);

    virtual bool Create(COrvWindow* window);
    virtual void OnIdle(uint32_t elapsedMs);
    virtual void RequestRefresh(bool immediate);
    virtual void Refresh();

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
    bool OnCaptureLost(COrvMouse* mouse) override;

    // The two lines the layer shows.
    static constexpr size_t kLineBytes = 128;
    void GetInstallerLine(char (&text)[kLineBytes]) const;
    void GetPluginLine(char (&text)[kLineBytes]) const;

private:
    bool TakeCapture(COrvMouse* mouse);
    bool GiveCaptureBack(COrvMouse* mouse);
    void DrawLine(const char* text, int y);

    CR4417FxVst* m_pPlugin;
    CR4417FxVstEditor* m_pEditor;
    COrvBmp* const* m_pBitmaps;
    const CPVNInstallerInfo* m_pInstaller;
    bool m_bRefreshPending = false;
};
