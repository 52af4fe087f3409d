// The editor library's side of core/EditorFactory.h: the plug-in's editor.

#include "core/EditorFactory.h"

#include "editor/CR4417FxVstEditor.h"

AEffEditor* NewFxEditor(CR4417FxVst* plugin) { return new CR4417FxVstEditor(plugin); }

// A test may give the plug-in an editor of its own, deleted outright.
void DeleteFxEditor(AEffEditor* editor)
{
    if (auto* own = dynamic_cast<COrvVstEditor*>(editor))
        own->LetGo();
    else
        delete editor;
}
