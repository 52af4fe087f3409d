// The editor's five menus: main, effect, ZMod source, CC number and program.
#include "editor/CR4417FxVstEditor.h"

#include "toolkit/modal/COrvPopupMenu.h"

void CR4417FxVstEditor::CreateMenus() {}

void CR4417FxVstEditor::DestroyMenus() { m_pTrackingMenu = nullptr; }

void CR4417FxVstEditor::ShowMainMenu(int32_t, int32_t) {}

void CR4417FxVstEditor::ShowEffectMenu(int32_t, int32_t) {}

void CR4417FxVstEditor::ShowProgramMenu(int32_t, int32_t) {}
