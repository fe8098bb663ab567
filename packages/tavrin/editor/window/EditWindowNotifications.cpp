/*
 * Passes events from the rest of the IDE on to the parts of one edit window. Listen subscribes
 * under the host's Receiver, so no call to unsubscribe is needed here. TakeRegisteredSubViews
 * complements it: events report the sub-views registered from then on, and this call fetches those
 * that were there before.
 */
#include "tavrin/editor/window/EditWindowNotifications.h"

#include "base/Errors.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/window/EditWindowEditor.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace tavrin {

void TEditWindowNotifications::Listen() {
    const TObject* receiver = &FHost.Receiver;
    // A service that is not there at this moment is passed over, and its events are not asked for
    // again later.
    if (const auto subViews = Service<IEditorSubViewRegistry>()) {
        subViews->EvRegistered.Add(
            receiver, [this](const Ref<INTACustomEditorSubView>& subView) { FHost.ViewTabs.Register(subView); });
        subViews->EvUnregistered.Add(
            receiver, [this](const Ref<INTACustomEditorSubView>& subView) { FHost.ViewTabs.Unregister(subView); });
    }
    EnvironmentOptions().EvEditorOptionsChanged.Add(receiver, [this] {
        FHost.Pages.RepaintTabs();
        FHost.UpdateCaption();
    });
    if (const auto events = Service<IModuleEvents>()) {
        events->EvModuleModified.Add(receiver, [this] { UpdateModifiedMarks(); });
        events->EvModuleSaved.Add(receiver, [this] { UpdateModifiedMarks(); });
    }
    // False spares the selected page, even if the debugger opened it.
    EditorDebuggerEvents.DebuggingFilesDone.Add(receiver, [this] { FHost.Pages.CloseOpenedDuringDebug(false); });
}

void TEditWindowNotifications::TakeRegisteredSubViews() {
    // Guarded one by one, so that a sub-view that fails to register does not keep the later ones
    // out.
    for (const auto& subView : RegisteredEditorSubViews())
        Guarded([&] { FHost.ViewTabs.Register(subView); });
}

// The event does not say which module changed, so the tabs are all repainted and the editor's own
// mark is taken up again.
void TEditWindowNotifications::UpdateModifiedMarks() {
    FHost.Pages.RepaintTabs();
    FHost.Editor.UpdateModified();
}

}  // namespace tavrin
