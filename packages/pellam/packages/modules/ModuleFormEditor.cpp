/*
 * Presents a unit's form to plugins as one of its module's editors, and turns the edit window
 * between the form and the code. TModuleFormEditor makes the editor on first demand and keeps it
 * until Forget; the editor holds no state of the form, but asks the handler at each call. The
 * handler's own editor queries at the end go through the same Get.
 */
#include "base/NotifierList.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/Modules.h"
#include "tavrin/projects/documents/DocModule.h"

namespace pellam {

// A plugin may hold the editor longer than the handler lives, so what needs the handler answers
// without one too: an empty name, not modified, null.
class TModuleFormEditor::TEditor : public IOTAFormEditor {
public:
    explicit TEditor(TPascalCodeMgrModHandler& handler) : FHandler(&handler) {}

    int AddNotifier(Ref<IOTANotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    std::string GetFileName() override { return Root() ? Root()->GetFileName() : ""; }
    bool GetModified() override { return FHandler && FHandler->GetIsModuleModified(); }
    Ref<IOTAModule> GetModule() override {
        TSourceModule* module = FHandler ? FHandler->GetSourceModule() : nullptr;
        return module ? Supports<IOTAModule>(module->GetModuleIntf()) : nullptr;
    }
    bool MarkModified() override {
        if (!Root())
            return false;
        // A root comes only from a handler that is there, so FHandler needs no check of its own.
        FHandler->RootModified();
        return true;
    }
    /// With the embedded designer, the form is its unit's "Design" tab.
    void Show() override {
        if (!FHandler)
            return;
        FHandler->ShowExternalViewer();
        if (TSourceModule* module = FHandler->GetSourceModule()) {
            module->ShowEditor(true);
            ShowEmbeddedDesigner();
        }
    }
    Ref<IDesignComponent> GetRootComponent() override {
        // A dormant form has no components to hand out, so it answers null until it wakes.
        const auto designer = Root() && !Root()->GetIsDormant() ? Root()->GetDesigner() : nullptr;
        return designer ? designer->GetRootComponent() : nullptr;
    }

    /// The module is going away.
    void Forget() {
        // Let go of first, so that a notifier that calls back while it is told gets the empty
        // answers.
        FHandler = nullptr;
        for (const auto& notifier : FNotifiers.Items())
            notifier->Destroyed();
        FNotifiers.Clear();
    }

private:
    const Ref<IRoot>& Root() const {
        // Root returns a reference, so the empty answer needs an object that outlives the call.
        static const Ref<IRoot> none;
        return FHandler ? FHandler->GetRoot() : none;
    }

    TWeak<TPascalCodeMgrModHandler> FHandler;
    TNotifierList<IOTANotifier> FNotifiers;
};

Ref<IOTAFormEditor> TModuleFormEditor::Get(TPascalCodeMgrModHandler& handler) {
    if (!handler.GetRoot() || !handler.GetSourceModule())
        return nullptr;
    // The same editor is handed out each time, so notifiers added through one caller's reference
    // stay with the one that others get.
    if (!FEditor)
        FEditor = New<TEditor>(handler);
    return FEditor;
}

bool TModuleFormEditor::Shown(TPascalCodeMgrModHandler& handler) {
    const auto editor = Get(handler);
    return editor && EmbeddedDesignerShows(editor->GetModule());
}

void TModuleFormEditor::ShowDesignPage() {
    ShowEmbeddedDesigner();
}

bool TModuleFormEditor::ShowInEditWindow(TPascalCodeMgrModHandler& handler) {
    if (Shown(handler))
        return true;
    TSourceModule* module = handler.GetSourceModule();
    if (!module)
        return false;
    module->ShowEditor(false);
    return ShowEmbeddedDesigner();
}

void TModuleFormEditor::ShowCodePage(TSourceModule& module) {
    ShowCodeInPlaceOfDesign(Supports<IOTAModule>(module.GetModuleIntf()));
}

void TModuleFormEditor::Forget() {
    // FEditor is emptied before the notifiers are told, so a call that comes back here finds
    // nothing to forget twice.
    if (const auto editor = std::exchange(FEditor, {}))
        editor->Forget();
}

// The form among the module's editors

int TPascalCodeMgrModHandler::GetExtraEditorCount() {
    // A root alone is not enough: without a form updater the form is not listed among the editors.
    return FFormUpdater && FRoot ? 1 : 0;
}

Ref<IOTAEditor> TPascalCodeMgrModHandler::GetExtraEditor(int index) {
    return index == 0 && GetExtraEditorCount() == 1 ? Ref<IOTAEditor>(FFormEditor.Get(*this)) : nullptr;
}

Ref<IOTAEditor> TPascalCodeMgrModHandler::GetActiveEditor() {
    return FActive ? Ref<IOTAEditor>(FFormEditor.Get(*this)) : nullptr;
}

}  // namespace pellam
