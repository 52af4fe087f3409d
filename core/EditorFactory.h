#pragma once
// The one way from the plug-in core to its editor: the editor library defines NewFxEditor; the
// build without it (the native core build) links a windowless stand-in (NoEditorFactory.cpp).

class AEffEditor;
class CR4417FxVst;

// Construction of the plug-in, host's thread: makes the plug-in's editor, which attaches itself
// to plugin (setEditor and its mailbox); the plug-in deletes it. Throws when memory runs out.
AEffEditor* NewFxEditor(CR4417FxVst* plugin);
