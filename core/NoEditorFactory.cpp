// The factory of a build without the editor library (the native core build). The entry refuses
// a plug-in without an editor object, so the plug-in gets a stand-in that has no window: it
// answers the editor's size, never opens, and takes the core's notifications into its mailbox,
// where nothing reads them.

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "core/EditorFactory.h"

namespace
{
class CR4417FxWindowlessEditor : public AEffEditor, public CR4417FxEditorMailbox
{
public:
    explicit CR4417FxWindowlessEditor(CR4417FxVst* plugin) : AEffEditor(plugin)
    {
        plugin->setEditor(this);
        plugin->SetEditorMailbox(this);
    }
    bool getRect(ERect** rect) override
    {
        *rect = &m_rect;
        return true;
    }
    bool open(void*) override { return false; }

private:
    ERect m_rect{0, 0, 80, 384};  // top, left, bottom, right: the editor's 384 x 80
};
}  // namespace

AEffEditor* NewFxEditor(CR4417FxVst* plugin) { return new CR4417FxWindowlessEditor(plugin); }

void DeleteFxEditor(AEffEditor* editor) { delete editor; }
