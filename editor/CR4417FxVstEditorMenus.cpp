// The editor's five menus: main, effect, ZMod source, CC number and program; the program
// clipboard and the effect chosen from the menu.
#include "editor/CR4417FxVstEditor.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/CR4417FxVst.h"
#include "core/ProgramData.h"
#include "editor/CR4417FxInstanceLock.h"
#include "toolkit/OrvShownChar.h"
#include "toolkit/modal/COrvClipboard.h"
#include "toolkit/modal/COrvPopupMenu.h"
#include "toolkit/modal/OrvMessageBox.h"

namespace
{
constexpr int32_t kNoEffectCode = FourCC(' ', ' ', ' ', ' ');

enum MainMenuItem : int32_t
{
    kMainCopy = 0,
    kMainPaste = 1,
    kMainProgramList = 2,
    kMainGlobalSettings = 3,
    kMainMakeDefault = 5,
    kMainAbout = 7,
};

// Texts beginning with '-' are separators.
constexpr const char* kMainMenuItems[] = {
    "Copy NUV-Q Program",
    "Paste NUV-Q Program",
    "Program List",
    "Global Settings",
    "-",
    "Make Current Bank Default",
    "-",
    "About NUV-Q",
};

constexpr int32_t kNumCCItems = 97;  // "None", then CC 0-95
constexpr size_t kCCItemBytes = 32;  // a CC item's text with its end
constexpr int32_t kCCColumnBreaks[] = {33, 65};
constexpr int32_t kProgramColumnBreaks[] = {32, 64, 96};

// A fresh menu with ids position + 1, or null when Win32 refuses.
COrvPopupMenu* NewMenu()
{
    COrvPopupMenu* menu = new (std::nothrow) COrvPopupMenu;
    if (menu != nullptr && !menu->Create())
    {
        delete menu;
        menu = nullptr;
    }
    return menu;
}

// A program item shows the first characters of its name, as many as the name field.
constexpr size_t kItemNameChars = 16;

void AddItem(COrvPopupMenu* menu, int32_t position, const char* text)
{
    const MenuItemFlags flags = text[0] == '-' ? kMenuItemSeparator : 0;
    menu->InsertItem(position, position + 1, flags ? "" : text, flags);
}
}  // namespace

void CR4417FxVstEditor::FormatProgramItem(char (&text)[kProgramItemBytes], int32_t index, const char* name)
{
    // The item shows the name's bytes as the panel's name field draws them.
    char shown[kItemNameChars + 1];
    OrvShownText(name, kItemNameChars, shown, sizeof shown);
    std::snprintf(text, sizeof text, "%03d:%s", static_cast<int>(index), shown);
}

// ---- Building and destroying ------------------------------------------------------------------

void CR4417FxVstEditor::CreateMenus()
{
    CreateMainMenu();
    CreateEffectMenu();
    CreateZModSourceMenu();
    CreateCCMenu();
    CreateProgramMenu();
}

void CR4417FxVstEditor::CreateMainMenu()
{
    if (m_pMainMenu != nullptr || (m_pMainMenu = NewMenu()) == nullptr)
        return;
    int32_t position = 0;
    for (const char* text : kMainMenuItems)
        AddItem(m_pMainMenu, position++, text);
}

void CR4417FxVstEditor::CreateEffectMenu()
{
    if (m_pEffectMenu != nullptr || (m_pEffectMenu = NewMenu()) == nullptr)
        return;
    char name[CR4417FxVst::kEffectNameBytes];
    for (int32_t type = 0; CR4417FxVst::GetEffectLongName(CR4417FxVst::GetEffectCodeAt(type), name); ++type)
        AddItem(m_pEffectMenu, type, name);
}

void CR4417FxVstEditor::CreateZModSourceMenu()
{
    if (m_pZModSourceMenu != nullptr || (m_pZModSourceMenu = NewMenu()) == nullptr)
        return;
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    char name[CR4417FxVst::kZModSourceNameBytes] = {};
    for (int32_t source = 0; source < kNumZModSources; ++source)
    {
        plugin->GetZModSourceName(source, name);
        AddItem(m_pZModSourceMenu, source, name);
    }
}

void CR4417FxVstEditor::CreateCCMenu()
{
    if (m_pCcMenu != nullptr || (m_pCcMenu = NewMenu()) == nullptr)
        return;
    AddItem(m_pCcMenu, 0, "None");
    char name[kCCItemBytes];
    for (int32_t cc = 0; cc + 1 < kNumCCItems; ++cc)
    {
        CR4417FxVst::GetCCName(cc, name, sizeof name);
        AddItem(m_pCcMenu, cc + 1, name);
    }
    for (int32_t position : kCCColumnBreaks)
        m_pCcMenu->SetBarBreak(position, true);
}

bool CR4417FxVstEditor::CreateProgramMenu()
{
    if (m_pProgramMenu != nullptr || (m_pProgramMenu = NewMenu()) == nullptr)
        return false;
    // The texts are written each time the menu is shown.
    for (int32_t program = 0; program < kNumPrograms; ++program)
        AddItem(m_pProgramMenu, program, "");
    for (int32_t position : kProgramColumnBreaks)
        m_pProgramMenu->SetBarBreak(position, true);
    return true;
}

void CR4417FxVstEditor::DestroyMenu(COrvPopupMenu*& menu)
{
    if (menu == nullptr)
        return;
    if (menu == m_pTrackingMenu)
    {
        // A host may close the editor from inside the menu loop: the loop ends, and TrackMenu,
        // still below it, deletes the menu when Track returns.
        m_pTrackingMenu->Cancel();
        m_pTrackingMenu = nullptr;
        delete m_pRetiredMenu;
        m_pRetiredMenu = menu;
    }
    else
    {
        menu->Destroy();
        delete menu;
    }
    menu = nullptr;
}

void CR4417FxVstEditor::DestroyMenus()
{
    DestroyMenu(m_pProgramMenu);
    DestroyMenu(m_pCcMenu);
    DestroyMenu(m_pZModSourceMenu);
    DestroyMenu(m_pEffectMenu);
    DestroyMenu(m_pMainMenu);
    // A menu of a panel or a layer being tracked goes with its owner.
    CancelTrackingMenu();
    m_bZModMenuTextsDue = false;
    m_bProgramMenuNameDue = false;
}

// ---- Tracking ----------------------------------------------------------------------------------

int32_t CR4417FxVstEditor::TrackMenu(COrvPopupMenu* menu, int32_t x, int32_t y)
{
    if (menu == nullptr || GetHandle() == nullptr)
        return -1;
    // Every program change, effect change and chunk applied counts here (the core notifies
    // each); a pick made across one of them refers to a state that is gone.
    const uint32_t serial = GetStateSerial();
    int32_t originX = 0, originY = 0;
    GetPopupOrigin(&originX, &originY);
    SetTrackingMenu(menu);
    // Track releases the UI lock for its loop (COrvModalScope) and takes it back before it
    // returns; everything below runs under the lock again.
    int32_t choice = menu->Track(x + originX, y + originY, GetHandle());
    if (m_pTrackingMenu == menu)
        ClearTrackingMenu();
    if (menu == m_pRetiredMenu)
    {
        menu->Destroy();
        delete menu;
        m_pRetiredMenu = nullptr;
        return -1;
    }
    if (choice < 0 || GetHandle() == nullptr || GetStateSerial() != serial)
        return -1;
    return choice;
}

void CR4417FxVstEditor::ShowMainMenu(int32_t x, int32_t y)
{
    if (m_pMainMenu == nullptr)
        return;
    m_pMainMenu->EnableItem(kMainPaste, COrvClipboard().IsFormatAvailable(m_nProgramFormat));
    switch (TrackMenu(m_pMainMenu, x, y))
    {
    case kMainCopy:
        CopyProgram();
        break;
    case kMainPaste:
        PasteProgram();
        break;
    case kMainProgramList:
        ShowProgList(0);
        break;
    case kMainGlobalSettings:
        m_bGlobalWanted = true;
        break;
    case kMainMakeDefault:
        MakeCurrentBankDefault();
        break;
    case kMainAbout:
        m_bAboutWanted = true;
        break;
    default:
        break;
    }
}

void CR4417FxVstEditor::ShowEffectMenu(int32_t x, int32_t y)
{
    if (m_pEffectMenu == nullptr)
        return;
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    int32_t current;
    {
        const CR4417FxInstanceLock hold(plugin, CR4417FxInstanceLock::kWait);
        current = CR4417FxVst::GetEffectIndex(plugin->GetEffectCode());
    }
    m_pEffectMenu->CheckAllItems(false);
    m_pEffectMenu->CheckItem(current, true);
    const int32_t choice = TrackMenu(m_pEffectMenu, x, y);
    const int32_t code = CR4417FxVst::GetEffectCodeAt(choice);
    // Also the effect in force: a change to the same effect gives it its defaults again.
    if (code != -1)
        m_nPendingGuiEffect.store(code);
}

void CR4417FxVstEditor::ShowProgramMenu(int32_t x, int32_t y)
{
    if (m_pProgramMenu == nullptr)
        return;
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    // The names are read under the mutex and written to the menu after it: the audio thread
    // does not wait for 128 menu calls.
    char names[kNumPrograms][kVstMaxProgNameLen + 1] = {};
    int32_t current;
    {
        const CR4417FxInstanceLock hold(plugin, CR4417FxInstanceLock::kWait);
        for (int32_t program = 0; program < kNumPrograms; ++program)
            plugin->getProgramNameIndexed(0, program, names[program]);
        current = plugin->getProgram();
    }
    char text[kProgramItemBytes];
    for (int32_t program = 0; program < kNumPrograms; ++program)
    {
        FormatProgramItem(text, program, names[program]);
        m_pProgramMenu->SetItemText(program, text);
    }
    for (int32_t position : kProgramColumnBreaks)
        m_pProgramMenu->SetBarBreak(position, true);
    m_pProgramMenu->CheckAllItems(false);
    m_pProgramMenu->CheckItem(current, true);
    const int32_t choice = TrackMenu(m_pProgramMenu, x, y);
    if (choice < 0 || choice >= kNumPrograms)
        return;
    plugin->SetProgram(choice);
    plugin->UpdateHostDisplay();
}

void CR4417FxVstEditor::MakeCurrentBankDefault()
{
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    char caption[kVstMaxEffectNameLen + 1] = {};
    plugin->getEffectName(caption);
    if (OrvMessageBox("Are you sure to overwrite the default bank?", caption, GetHandle(), kMessageBoxYesNo,
            kMessageBoxIconInformation) != kMessageBoxResultOk)
        return;
    // The host may have deleted the instance while the box ran.
    plugin = static_cast<CR4417FxVst*>(effect);
    if (plugin == nullptr)
        return;
    // A failure would otherwise leave the user believing the next instance starts from this bank.
    if (!plugin->SaveDefaultBank())
        OrvMessageBox("Failed to save the default bank.", caption, GetHandle(), kMessageBoxOk, kMessageBoxIconError);
}

// ---- Program clipboard -------------------------------------------------------------------------

bool CR4417FxVstEditor::CopyProgram()
{
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    // The chunk buffer is the plug-in's and the next preset getChunk, from any thread,
    // overwrites it: copied before the mutex is let go.
    std::array<uint8_t, sizeof(ProgramRecord)> record;
    {
        const CR4417FxInstanceLock hold(plugin, CR4417FxInstanceLock::kWait);
        void* data = nullptr;
        if (plugin->GetChunk(&data, true) != static_cast<VstInt32>(record.size()) || data == nullptr)
            return false;
        std::memcpy(record.data(), data, record.size());
    }
    COrvClipboard clipboard;
    if (m_nProgramFormat == 0 || !clipboard.Open(GetHandle()))
        return false;
    const bool copied = clipboard.Empty() && clipboard.SetData(m_nProgramFormat, record.data(), record.size());
    return clipboard.Close() && copied;
}

bool CR4417FxVstEditor::PasteProgram()
{
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    COrvClipboard clipboard;
    if (m_nProgramFormat == 0 || !clipboard.Open(GetHandle()))
        return false;
    // Any program may put any block under the same format name: exactly one program record is
    // read, and a shorter block is refused before anything changes.
    std::array<uint8_t, sizeof(ProgramRecord)> record;
    const bool read = clipboard.GetData(m_nProgramFormat, record.data(), record.size());
    clipboard.Close();
    if (!read || plugin->SetChunk(record.data(), static_cast<VstInt32>(record.size()), true) == 0)
        return false;
    plugin->RequestDisplayUpdate(true);
    return true;
}

// ---- Idle pass -------------------------------------------------------------------------------

void CR4417FxVstEditor::ApplyPendingGuiEffect()
{
    const int32_t code = m_nPendingGuiEffect.exchange(kNoEffectCode);
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    if (code == kNoEffectCode || plugin == nullptr)
        return;
    // The idle thread makes no host call: ChangeEffect leaves the host's display update pending.
    plugin->ChangeEffect(code, true);
    char name[CR4417FxVst::kEffectNameBytes] = {};
    CR4417FxVst::GetEffectShortName(code, name);
    plugin->SetProgramName(name);
    plugin->CommitEditBuffer();
}

void CR4417FxVstEditor::UpdateMenuTexts(uint32_t kinds)
{
    if (kinds & kChangedGlobals)
        m_bZModMenuTextsDue = true;
    if (kinds & kChangedProgramName)
        m_bProgramMenuNameDue = true;
    // A menu is not rewritten under its own loop; the program menu rewrites all its texts when
    // shown anyway.
    if (IsWindowLoopRunning())
        return;
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    if (m_bZModMenuTextsDue && m_pZModSourceMenu != nullptr)
    {
        char name[CR4417FxVst::kZModSourceNameBytes] = {};
        for (int32_t source = kFirstCCZModSource; source < kNumZModSources; ++source)
        {
            plugin->GetZModSourceName(source, name);
            m_pZModSourceMenu->SetItemText(source, name);
        }
    }
    if (m_bProgramMenuNameDue && m_pProgramMenu != nullptr)
    {
        const int32_t program = plugin->getProgram();
        char name[kVstMaxProgNameLen + 1] = {};
        char text[kProgramItemBytes];
        plugin->getProgramNameIndexed(0, program, name);
        FormatProgramItem(text, program, name);
        m_pProgramMenu->SetItemText(program, text);
    }
    m_bZModMenuTextsDue = false;
    m_bProgramMenuNameDue = false;
}
