#include "tavrin/editor-core/views/EditorViewSupport.h"

#include <map>

#include "plugin-api/Modules.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/projects/documents/CodeIDocModule.h"
#include "tavrin/projects/documents/DocModule.h"

namespace tavrin {

TEvent<const Ref<INTACustomEditorSubView>&> EvEditorSubViewRegistered, EvEditorSubViewUnregistered;

namespace {

struct TCustomEditorViewInfo {
    Ref<INTACustomEditorSubView> SubView;
    int Group;
};

/// By handle.
std::map<int, TCustomEditorViewInfo> SubViews;
int LastHandle = 0;
TEventBase::THandlerId GroupHandler = 0;

void FreeEditorGroup(int group) {
    for (const auto& [handle, info] : std::map(SubViews))
        if (info.Group == group)
            UnregisterEditorSubView(handle);
}

}  // namespace

int RegisterEditorSubView(Ref<INTACustomEditorSubView> subView) {
    const int handle = ++LastHandle;
    SubViews[handle] = {subView, CurrentGroup};
    EvEditorSubViewRegistered.Send(subView);
    return handle;
}

void UnregisterEditorSubView(int handle) {
    if (!SubViews.contains(handle))
        return;
    const auto subView = SubViews[handle].SubView;
    EvEditorSubViewUnregistered.Send(subView);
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

std::string ContextToFormFilename(const Ref<IInterface>& context) {
    const auto document = Supports<IDocModule>(context);
    TDocModule* module = document ? document->GetDocModule()->Module() : nullptr;
    return module ? module->GetFormFileName() : "";
}

void InitEditorViewSupport() {
    GroupHandler = NotifyGroupChange().Add(&FreeEditorGroup);
}

void DoneEditorViewSupport() {
    NotifyGroupChange().Remove(GroupHandler);
    SubViews.clear();
}

}  // namespace tavrin
