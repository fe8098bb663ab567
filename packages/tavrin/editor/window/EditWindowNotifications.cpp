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
    const TObject* receiver = &FReceiver;
    if (const auto subViews = Service<IEditorSubViewRegistry>()) {
        subViews->EvRegistered.Add(
            receiver, [this](const Ref<INTACustomEditorSubView>& subView) { FViewTabs.Register(subView); });
        subViews->EvUnregistered.Add(
            receiver, [this](const Ref<INTACustomEditorSubView>& subView) { FViewTabs.Unregister(subView); });
    }
    EnvironmentOptions().EvEditorOptionsChanged.Add(receiver, [this] {
        FPages.RepaintTabs();
        FWindow.UpdateCaption();
    });
    EvModuleModified.Add(receiver, [this] { UpdateModifiedMarks(); });
    EvModuleSaved.Add(receiver, [this] { UpdateModifiedMarks(); });
    EditorDebuggerEvents.DebuggingFilesDone.Add(receiver, [this] { FPages.CloseOpenedDuringDebug(false); });
}

void TEditWindowNotifications::TakeRegisteredSubViews() {
    for (const auto& subView : RegisteredEditorSubViews())
        Guarded([&] { FViewTabs.Register(subView); });
}

void TEditWindowNotifications::UpdateModifiedMarks() {
    FPages.RepaintTabs();
    FEditor.UpdateModified();
}

}  // namespace tavrin
