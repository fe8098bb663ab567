/*
 * Ties one object's lifetime to a subscription on the editor's focus event: construction adds the
 * handler, destruction removes it, and the handler deactivates the designers if one of them is
 * active.
 */
#include "pellam/packages/designer/DesignerWatcher.h"

#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/editor/control/EditorControl.h"

namespace pellam {
namespace {

Owned<TDesignerDeactivater> Watcher;

}  // namespace

void TDesignerDeactivater::AfterConstruction() {
    if (const auto focus = Service<tavrin::IEditorControlFocus>())
        focus->EvSetFocus.Add(this, &TDesignerDeactivater::EditorFocused);
}

void TDesignerDeactivater::BeforeDestruction() {
    if (const auto focus = Service<tavrin::IEditorControlFocus>())
        focus->EvSetFocus.Remove(this);
}

void TDesignerDeactivater::EditorFocused() {
    if (const auto designers = LoadedDesigners(); designers && designers->GetActiveDesigner())
        designers->Deactivate();
}

TDesignerDeactivater* CreateDesignerWatcher() {
    // A repeated call returns the existing object, so the focus handler is not added a second
    // time.
    if (!Watcher)
        Watcher = NewOwned<TDesignerDeactivater>();
    return Watcher.get();
}

void FreeDesignerWatcher() {
    Watcher.reset();
}

}  // namespace pellam
