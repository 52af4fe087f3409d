#pragma once
// The one way from the plug-in core to its editor: the editor library defines NewFxEditor; the
// build without it (the native core build) links a windowless stand-in (NoEditorFactory.cpp).

class AEffEditor;
class CR4417FxVst;

// Construction of the plug-in, host's thread: makes the plug-in's editor, which attaches itself
// to plugin (setEditor and its mailbox); the plug-in gives it to DeleteFxEditor. Throws when
// memory runs out.
AEffEditor* NewFxEditor(CR4417FxVst* plugin);
// Deletion of the plug-in, any thread, the editor detached: the editor forgets the plug-in now;
// it may outlive it while one of its loops still runs on the UI thread.
void DeleteFxEditor(AEffEditor* editor);
