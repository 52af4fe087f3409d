/*
 * Draws the About page and closes it on any click. Refresh clears the layer, draws the About
 * picture and writes two text lines right-aligned at kTextRight. A refresh asked for while it
 * cannot run stays pending and OnIdle asks again. A press takes the mouse capture, a release
 * returns it, and the capture's loss clears the editor's request flag for the page.
 */
#include "editor/popups/CR4417FxAboutLayer.h"

#include <cstdio>
#include <cstring>

#include "core/CR4417FxVst.h"
#include "core/CPVNInstallerInfo.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/skins/BitmapIds.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/LayerRefresh.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindow.h"

using nuvq::skins::kFontCharWidth;
using nuvq::skins::kWhiteFontCharHeight;

namespace
{
// The lines end at x 378, in the white font.
constexpr int kTextRight = 378;
// Vertical positions of the installer line and the plug-in line.
constexpr int kInstallerLineY = 28;
constexpr int kPluginLineY = 37;
// The vendor version holds major, minor and patch in its top three bytes.
constexpr int kVersionMajorShift = 24;
// A vendor version of 0x01030000 reads as 1.3.0; the low byte is not shown.
constexpr int kVersionMinorShift = 16;
constexpr int kVersionPatchShift = 8;
constexpr uint32_t kVersionPartMask = 0xFFu;
}  // namespace

// The editor pointer is the plug-in's editor, cast; without a plug-in both stay null.
CR4417FxAboutLayer::CR4417FxAboutLayer(CR4417FxVst* plugin, COrvBmp* const* bitmaps, const CPVNInstallerInfo* installer)
    : m_pPlugin(plugin), m_pEditor(plugin ? static_cast<CR4417FxVstEditor*>(plugin->getEditor()) : nullptr),
      m_pBitmaps(bitmaps), m_pInstaller(installer)
{
}

bool CR4417FxAboutLayer::Create(COrvWindow* window)
{
    // The layer covers the whole editor window.
    return COrvWindowLayer::Create(0, 0, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight, window);
}

void CR4417FxAboutLayer::OnIdle(uint32_t)
{
    // A pending request is retried on every idle pass until a refresh runs.
    if (m_bRefreshPending)
        RequestRefresh(true);
}

void CR4417FxAboutLayer::RequestRefresh(bool immediate) { RequestLayerRefresh(*this, m_bRefreshPending, immediate); }

namespace
{
constexpr size_t kInstallerNameBytes = 64;
constexpr size_t kVersionBytes = 16;  // "1.3.0.0" and room
}  // namespace

void CR4417FxAboutLayer::GetInstallerLine(char (&text)[kLineBytes]) const
{
    const CPVNInstallerInfo* installer = m_pInstaller;
    if (installer == nullptr)
    {
        char product[kVstMaxEffectNameLen + 1] = {};
        if (m_pPlugin != nullptr)
            m_pPlugin->getEffectName(product);
        // Without a given installer, the process's instance is looked up by the effect's name and
        // by whether the host runs standalone.
        installer = CPVNInstallerInfo::GetInstance(product, m_pPlugin && m_pPlugin->IsHostStandalone() ? 1 : 0);
    }
    char name[kInstallerNameBytes];
    char version[kVersionBytes];
    installer->GetInstallerName(name, sizeof name);
    installer->GetVersionString(version, sizeof version);
    // snprintf cuts a longer line to kLineBytes - 1 characters.
    std::snprintf(text, sizeof text, "%s Version %s", name, version);
}

void CR4417FxAboutLayer::GetPluginLine(char (&text)[kLineBytes]) const
{
    char name[kVstMaxEffectNameLen + 1] = {};
    uint32_t version = 0;
    if (m_pPlugin != nullptr)
    {
        m_pPlugin->getEffectName(name);
        version = static_cast<uint32_t>(m_pPlugin->getVendorVersion());
    }
    // Without a plug-in the version stays 0 and the line reads "Ver. 0.0.0".
    std::snprintf(text, sizeof text, "%s Ver. %u.%u.%u", name, (version >> kVersionMajorShift) & kVersionPartMask,
        (version >> kVersionMinorShift) & kVersionPartMask, (version >> kVersionPatchShift) & kVersionPartMask);
}

void CR4417FxAboutLayer::DrawLine(const char* text, int y)
{
    COrvBmp* font = m_pBitmaps ? m_pBitmaps[nuvq::skins::kCmnLcdCharWhite] : nullptr;
    if (font == nullptr)
        return;
    // A line wider than the page keeps its start; it is never drawn left of the page.
    int length = static_cast<int>(std::strlen(text));
    // Capping the length at kTextRight / kFontCharWidth keeps the start x at zero or more.
    if (length > kTextRight / kFontCharWidth)
        length = kTextRight / kFontCharWidth;
    GetContext()->DrawBitmapText(
        kTextRight - kFontCharWidth * length, y, text, length, font, kFontCharWidth, kWhiteFontCharHeight);
}

void CR4417FxAboutLayer::Refresh()
{
    // The flag is cleared before the context check, so a layer without a context stops asking on
    // every idle pass.
    m_bRefreshPending = false;
    COrvOffscreenContext* context = GetContext();
    if (context == nullptr)
        return;
    context->ClearRect(0, 0, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight);
    COrvBmp* picture = m_pBitmaps ? m_pBitmaps[nuvq::skins::kCmnAbout] : nullptr;
    // A picture of width 0 is skipped.
    if (picture != nullptr && picture->GetWidth() > 0)
        context->DrawBitmap(0, 0, picture->GetWidth(), picture->GetHeight(), picture, 0, 0);
    char line[kLineBytes];
    GetInstallerLine(line);
    DrawLine(line, kInstallerLineY);
    GetPluginLine(line);
    DrawLine(line, kPluginLineY);
}

// ---- Mouse: any click closes -----------------------------------------------------------------

bool CR4417FxAboutLayer::TakeCapture(COrvMouse* mouse)
{
    // Capturing on the press makes the release come to this layer even if the pointer has left it.
    if (mouse != nullptr)
        mouse->SetCapture(this, GetWindow() ? GetWindow()->GetHandle() : nullptr);
    return true;
}

bool CR4417FxAboutLayer::GiveCaptureBack(COrvMouse* mouse)
{
    // Only this layer's own capture is released, so another listener's capture stays in place.
    if (mouse != nullptr && mouse->GetCaptureListener() == this)
        mouse->ReleaseCapture();
    return true;
}

bool CR4417FxAboutLayer::OnLButtonDown(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnLButtonDblClk(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnRButtonDown(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnRButtonDblClk(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnMButtonDown(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnMButtonDblClk(COrvMouse* mouse, int, int, ModifierKeys) { return TakeCapture(mouse); }
bool CR4417FxAboutLayer::OnLButtonUp(COrvMouse* mouse, int, int, ModifierKeys) { return GiveCaptureBack(mouse); }
bool CR4417FxAboutLayer::OnRButtonUp(COrvMouse* mouse, int, int, ModifierKeys) { return GiveCaptureBack(mouse); }
bool CR4417FxAboutLayer::OnMButtonUp(COrvMouse* mouse, int, int, ModifierKeys) { return GiveCaptureBack(mouse); }
// Moves are consumed, so nothing under the page reacts to them.
bool CR4417FxAboutLayer::OnMouseMove(COrvMouse*, int, int, ModifierKeys) { return true; }

bool CR4417FxAboutLayer::OnCaptureLost(COrvMouse*)
{
    // The layer is removed by the idle pass, never under its own handler.
    if (m_pEditor != nullptr)
        m_pEditor->m_bAboutWanted = false;
    return true;
}
