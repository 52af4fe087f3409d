#include "editor/popups/CR4417FxGlobalSettingsLayer.h"

#include <cstdio>

#include "core/CR4417FxVst.h"
#include "editor/CR4417FxInstanceLock.h"
#include "editor/CR4417FxVstEditor.h"
#include "base/OrvTrace.h"
#include "toolkit/modal/COrvPopupMenu.h"

using namespace nuvq::skins;

namespace
{

// The CC sources' settings: the controller number in bits 0-6 (kCCNone: none), the polarity bit
// kCCBipolar.
constexpr int32_t kCcNumberMask = 0x7F;
// The page shows the first three receive switches.
constexpr int32_t kLastReceiveSetting = kGlobalFirstReceive + 2;
constexpr int32_t kFocusButton = 7;
constexpr int32_t kCloseButton = 8;
constexpr float kDisabledAlpha = 0.5f;
constexpr size_t kCcNameBytes = 33;   // a controller's name and its NUL
constexpr size_t kRowTextBytes = 40;  // a source row's 20 columns, with room to spare

bool IsCcSetting(int32_t index) { return index >= kGlobalFirstCCAssign && index <= kGlobalLastCCAssign; }

}  // namespace

CR4417FxGlobalSettingsLayer::~CR4417FxGlobalSettingsLayer()
{
    // The controls are this class's: they leave the layer before they are freed.
    if (IsCreated())
        Destroy();
}

bool CR4417FxGlobalSettingsLayer::Create(COrvWindow* window)
{
    if (COrvWindowLayer::Create(0, 0, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight, window))
        return true;
    OrvTrace("CR4417FxGlobalSettingsLayer::Create() - the layer could not be created");
    return false;
}

bool CR4417FxGlobalSettingsLayer::OnCreate()
{
    const FxControlSite site = ControlSite(GetBitmap(kGlobalBack));
    const char* failure = nullptr;
    bool made = true;
    for (int i = 0; i < kNumButtons && made; ++i)
        made = FxMakeInto(
            site, m_pButtons[i], FxLayoutRow(kGlobalRows, kTagSettingsButton, i), FxControlTraits{}, &failure);
    // The controller texts only show: a press on one opens the CC menu.
    for (int i = 0; i < kNumTexts && made; ++i)
        made = FxMakeInto(site, m_pTexts[i], FxLayoutRow(kGlobalRows, kTagEditText, i), FxControlTraits{}, &failure);
    if (!made)
    {
        OrvTrace("CR4417FxGlobalSettingsLayer::OnCreate() - %s", failure);
        OnDestroy();
        return false;
    }
    for (COrvControl* control : GetControls())
        control->m_fDisabledAlpha = kDisabledAlpha;
    // One host keeps the keyboard focus to itself: focus on click cannot be offered there.
    if (m_pEffect != nullptr && m_pEffect->IsHostVintraCell())
        m_pButtons[kFocusButton]->Disable(false);
    RequestRefresh(false);
    return true;
}

bool CR4417FxGlobalSettingsLayer::OnDestroy()
{
    FxDestroyControls(*this);
    FxFreeAll(m_pTexts, m_pButtons);
    return CR4417FxLayerBase::OnDestroy();
}

void CR4417FxGlobalSettingsLayer::OnGlobalParamChanged(int32_t index, int32_t value)
{
    COrvControl* changed[2] = {};
    if (IsCcSetting(index))
    {
        if ((changed[0] = m_pButtons[index].get()) != nullptr)
            changed[0]->SetValue((value & kCCBipolar) != 0 ? 1 : 0, true);
        if ((changed[1] = m_pTexts[index].get()) != nullptr)
        {
            char name[kCcNameBytes] = {};
            if ((value & kCcNumberMask) == kCCNone)
                std::snprintf(name, sizeof name, "No Assign");
            else
                CR4417FxVst::GetCCName(value & kCcNumberMask, name, sizeof name);
            // Padded to every column, so a shorter name leaves nothing of the longer one before.
            char text[kRowTextBytes];
            std::snprintf(text, sizeof text, "%-20.20s", name);
            changed[1]->SetData(text, true);
        }
    }
    else if (index >= kGlobalFirstReceive && index <= kLastReceiveSetting)
    {
        if ((changed[0] = m_pButtons[index].get()) != nullptr)
            changed[0]->SetValue(value != 0 ? 1 : 0, true);
    }
    else if (index == kGlobalFocusOnClick)
    {
        if ((changed[0] = m_pButtons[kFocusButton].get()) != nullptr)
            changed[0]->SetValue(value != 0 ? 1 : 0, true);
    }
    for (COrvControl* control : changed)
        if (control != nullptr)
            control->Update(false, false);
}

void CR4417FxGlobalSettingsLayer::Refresh()
{
    if (m_pEffect == nullptr)
        return;
    DrawBackground(GetBitmap(kGlobalBack));
    for (int32_t i = 0; i <= kGlobalFocusOnClick; ++i)
        OnGlobalParamChanged(i, m_pEffect->GetGlobalParam(i));
    for (COrvControl* control : GetControls())
        control->Update(true, false);
}

void CR4417FxGlobalSettingsLayer::OnControlValueChanged(COrvControl* control, int32_t)
{
    if (control == nullptr || m_pEffect == nullptr || control->m_nTag != kTagSettingsButton)
        return;
    const int32_t i = control->m_nIndex;
    if (i >= 0 && i <= kLastReceiveSetting)
        ChangeSetting(i, -1);
    else if (i == kFocusButton)
        ChangeSetting(kGlobalFocusOnClick, -1);
    else if (i == kCloseButton && m_pEditor != nullptr)
        m_pEditor->m_bGlobalWanted = false;
}

void CR4417FxGlobalSettingsLayer::ChangeSetting(int32_t index, int32_t cc)
{
    // Read and written under one hold of the instance mutex, so that a bank loaded by the host
    // in between is not half undone.
    const CR4417FxInstanceLock lock(m_pEffect, CR4417FxInstanceLock::kWait);
    const int32_t value = m_pEffect->GetGlobalParam(index);
    int32_t next = 0;
    if (!IsCcSetting(index))
        next = value == 0 ? 1 : 0;
    else if (cc < 0)
        next = value ^ kCCBipolar;
    else
        next = (value & kCCBipolar) | cc;
    m_pEffect->SetGlobalParam(index, next);
}

bool CR4417FxGlobalSettingsLayer::OnControlLButtonDown(COrvControl* control, COrvMouse*, int, int, ModifierKeys)
{
    if (control == nullptr || control->m_nTag != kTagEditText || !IsCcSetting(control->m_nIndex))
        return false;
    TrackCcMenu(control->m_nIndex);
    return true;
}

void CR4417FxGlobalSettingsLayer::TrackCcMenu(int32_t source)
{
    COrvPopupMenu* menu = m_pEditor != nullptr ? m_pEditor->GetCcMenu() : nullptr;
    if (menu == nullptr || m_pEffect == nullptr || !m_pTexts[source])
        return;
    const int32_t cc = m_pEffect->GetGlobalParam(source) & kCcNumberMask;
    // The menu: "None", then the controllers that have a name.
    menu->CheckAllItems(false);
    menu->CheckItem(cc >= CR4417FxVst::kNamedControllers ? 0 : cc + 1, true);
    CR4417FxVstEditor* editor = m_pEditor;
    const OrvRect& text = m_pTexts[source]->GetRect();
    const int32_t choice = editor->TrackMenu(menu, GetRect().left + text.left, GetRect().top + text.top);
    // While the menu ran, the page may have been asked to close.
    if (choice < 0 || choice > CR4417FxVst::kNamedControllers || editor->GetGlobalSettingsLayer() != this ||
        !editor->m_bGlobalWanted)
        return;
    // The polarity is read again: it may have changed while the menu ran. The plug-in frees the
    // controller from the other sources and tells the editor.
    ChangeSetting(source, choice == 0 ? kCCNone : choice - 1);
}
