// The editor library's side of core/EditorFactory.h: the plug-in's editor.

#include "core/EditorFactory.h"

#include "editor/CR4417FxVstEditor.h"

AEffEditor* NewFxEditor(CR4417FxVst* plugin) { return new CR4417FxVstEditor(plugin); }
