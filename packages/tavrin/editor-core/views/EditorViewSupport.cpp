/*
 * Keeps the registered sub-views in a map by handle, and follows a context to its module, form and
 * designer. Registering ties a sub-view to the package group that is current at that moment, and a
 * group change takes that group's sub-views out again. The context functions build on one another,
 * so an empty answer at one step makes those after it empty too.
 */
#include "tavrin/editor-core/views/EditorViewSupport.h"

#include <map>

#include "plugin-api/DesignIntf.h"
#include "plugin-api/Modules.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

struct TCustomEditorViewInfo {
    Ref<INTACustomEditorSubView> SubView;
    int Group;
};

/// By handle.
std::map<int, TCustomEditorViewInfo> SubViews;
int LastHandle = 0;
TEventBase::THandlerId GroupHandler = 0;
/// Offered while editor-core is started; before and after, nobody hears of sub-views.
TEventsSlot<IEditorSubViewRegistry> Registry;

void FreeEditorGroup(int group) {
    // Walks a copy, because UnregisterEditorSubView erases from SubViews, which would invalidate
    // the iterator of a loop over the map itself.
    for (const auto& [handle, info] : std::map(SubViews))
        if (info.Group == group)
            UnregisterEditorSubView(handle);
}

}  // namespace

int RegisterEditorSubView(Ref<INTACustomEditorSubView> subView) {
    // Handles count up from 1 and are not given out again, so an old handle cannot hit a newer
    // sub-view.
    const int handle = ++LastHandle;
    SubViews[handle] = {subView, CurrentGroup};
    Registry.Send(&IEditorSubViewRegistry::EvRegistered, subView);
    return handle;
}

void UnregisterEditorSubView(int handle) {
    // An unknown handle is ignored, so unregistering by hand after the group has already gone does
    // nothing.
    if (!SubViews.contains(handle))
        return;
    // This reference keeps the sub-view alive for the listeners and past the erase.
    const auto subView = SubViews[handle].SubView;
    Registry.Send(&IEditorSubViewRegistry::EvUnregistered, subView);
    SubViews.erase(handle);
}

std::vector<Ref<INTACustomEditorSubView>> RegisteredEditorSubViews() {
    std::vector<Ref<INTACustomEditorSubView>> result;
    for (const auto& [handle, info] : SubViews)
        result.push_back(info.SubView);
    return result;
}

Ref<IOTAModule> ContextToModule(const Ref<IInterface>& context) {
    return Supports<IOTAModule>(context);
}

std::string ContextToFilename(const Ref<IInterface>& context) {
    const auto module = ContextToModule(context);
    return module ? module->GetFileName() : "";
}

Ref<IOTAFormEditor> ContextToFormEditor(const Ref<IInterface>& context) {
    const auto module = ContextToModule(context);
    for (int index = 0; module && index < module->GetModuleFileCount(); ++index)
        if (auto editor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(index)))
            return editor;
    return nullptr;
}

Ref<IDesigner> ContextToDesigner(const Ref<IInterface>& context) {
    const auto editor = ContextToFormEditor(context);
    if (!editor)
        return nullptr;
    // The form editor is asked for the root first, and its module only if the editor is none.
    auto root = Supports<IRoot>(editor);
    if (!root)
        root = Supports<IRoot>(editor->GetModule());
    return root ? root->GetDesigner() : nullptr;
}

Ref<IDesignComponent> ContextToRootComponent(const Ref<IInterface>& context) {
    const auto designer = ContextToDesigner(context);
    return designer && !designer->GetIsDormant() ? designer->GetRootComponent() : nullptr;
}

bool ContextResurrect(const Ref<IInterface>& context) {
    const auto designer = ContextToDesigner(context);
    const auto root = designer && designer->GetIsDormant() ? designer->GetRoot() : nullptr;
    if (!root)
        return false;
    root->Resurrect();
    return true;
}

void InitEditorViewSupport() {
    GroupHandler = NotifyGroupChange().Add(&FreeEditorGroup);
    Registry.Add();
}

void DoneEditorViewSupport() {
    NotifyGroupChange().Remove(GroupHandler);
    SubViews.clear();
    Registry.Remove();
}

}  // namespace tavrin
