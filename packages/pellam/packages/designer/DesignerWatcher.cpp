#include "pellam/packages/designer/DesignerWatcher.h"

#include "plugin-api/DesignIntf.h"
#include "tavrin/editor/control/EditorControl.h"

namespace pellam {
namespace {

Owned<TDesignerDeactivater> Watcher;

}  // namespace

void TDesignerDeactivater::AfterConstruction() {
    tavrin::EvEditorControlSetFocus.Add(this, &TDesignerDeactivater::EditorFocused);
}

void TDesignerDeactivater::BeforeDestruction() {
    tavrin::EvEditorControlSetFocus.Remove(this);
}

void TDesignerDeactivater::EditorFocused() {
    if (const auto designers = LoadedDesigners(); designers && designers->GetActiveDesigner())
        designers->Deactivate();
}

TDesignerDeactivater* CreateDesignerWatcher() {
    if (!Watcher)
        Watcher = NewOwned<TDesignerDeactivater>();
    return Watcher.get();
}

void FreeDesignerWatcher() {
    Watcher.reset();
}

}  // namespace pellam
