/*
 * Implements the part of the module handler through which the designer and the source model change
 * each other. Requests about event handlers and component fields go to small helpers made for the
 * one call from the current form updater and root. TFormFace carries the other direction: renames
 * already made in the source are applied to the live components. The remaining methods find the
 * ancestor class, keep the modified state of form and unit in step, and pass renames to the
 * naming, project and file helpers.
 */
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "pellam/packages/modules/ComponentFields.h"
#include "pellam/packages/modules/DesignedComponents.h"
#include "pellam/packages/modules/EventHandlers.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/build/compiling/AgeCache.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"

namespace pellam {
/// The form as the source model sees it. Its RenameMethod follows a rename that the source has already made, so it
/// cannot be the handler's own, which makes that rename.
class TPascalCodeMgrModHandler::TFormFace : public IForm {
public:
    explicit TFormFace(TPascalCodeMgrModHandler& handler) : FHandler(&handler) {}

    // Null when there is no ancestor module or when that module offers no IForm.
    Ref<IForm> GetAncestorForm() override {
        TDocModule* ancestor = FHandler ? FHandler->GetAncestorModule() : nullptr;
        return ancestor ? Supports<IForm>(ancestor) : nullptr;
    }
    std::string GetDesignClassName() override { return Root() ? Root()->GetDesignClassName() : ""; }
    std::string GetName() override { return Root() ? Root()->GetName() : ""; }
    void SetName(std::string_view name) override {
        if (Root())
            Root()->SetName(name);
    }
    TStrings GetMethods(const Ref<IEventInfo>& event) override { return FHandler->GetMethods(event); }
    bool MethodExists(std::string_view name) override { return FHandler->MethodExists(name); }
    bool ProviderExists(std::string_view) override { return false; }

    /// The root's event references follow the method's new name.
    void RenameMethod(std::string_view oldName, std::string_view newName) override {
        // Only live components hold event references that can be changed, so without a designer
        // there is nothing to do.
        const auto designer = Root() ? Root()->GetDesigner() : nullptr;
        if (!designer)
            return;
        for (const auto& component : designer->GetComponents())
            ForEachEvent(*component,
                         [&](IPersistentObject& object, const TPropertyDescription&, const std::string& path) {
                             if (SameText(object.GetPropValue(path), oldName))
                                 object.SetPropValue(path, newName);
                             // Going on after a match matters because several events can share a
                             // handler: if two buttons both name ButtonClick, both must take the
                             // new name.
                             return true;
                         });
    }

    bool RenameComponent(std::string_view oldName, std::string_view newName) override {
        const auto designer = Root() ? Root()->GetDesigner() : nullptr;
        const auto component = designer ? designer->FindComponent(oldName) : nullptr;
        // The root is refused just as an unknown name is, so this call cannot rename the form
        // itself.
        if (!component || component->IsRoot())
            return false;
        component->SetPropValue("Name", newName);
        return true;
    }

private:
    const Ref<IRoot>& Root() const {
        // Root answers by reference, so it needs an empty Ref that outlives the call for when the
        // handler is gone.
        static const Ref<IRoot> none;
        return FHandler ? FHandler->GetRoot() : none;
    }

    // Weak, because the handler keeps this object in FFormFace: a strong reference back would keep
    // both alive.
    TWeak<TPascalCodeMgrModHandler> FHandler;
};

Ref<IForm> TPascalCodeMgrModHandler::GetForm() {
    // Made at the first request and handed out again after that, so callers share one face.
    if (!FFormFace)
        FFormFace = New<TFormFace>(*this);
    return FFormFace;
}

// The form's event handlers, which are TEventHandlers' work

TStrings TPascalCodeMgrModHandler::GetMethods(const Ref<IEventInfo>& event) {
    // The helper holds a plain pointer to the form updater, so it is made anew for each call and
    // not kept: a kept one could point to an updater that the handler has since given up.
    return TEventHandlers(FFormUpdater.Get()).Compatible(event);
}

std::string TPascalCodeMgrModHandler::GetMethod(std::string_view name) {
    return TEventHandlers(FFormUpdater.Get()).Text(name);
}

bool TPascalCodeMgrModHandler::MethodExists(std::string_view name) {
    return TEventHandlers(FFormUpdater.Get()).Exists(name);
}

std::string TPascalCodeMgrModHandler::CreateMethod(std::string_view name, const Ref<IEventInfo>& event) {
    return TEventHandlers(FFormUpdater.Get()).Create(name, event);
}

void TPascalCodeMgrModHandler::RenameMethod(std::string_view oldName, std::string_view newName) {
    TEventHandlers(FFormUpdater.Get()).Rename(oldName, newName);
}

void TPascalCodeMgrModHandler::ShowMethod(std::string_view name) {
    TEventHandlers(FFormUpdater.Get()).Show(name);
}

TStrings TPascalCodeMgrModHandler::AddMethods(std::string_view text) {
    return TEventHandlers(FFormUpdater.Get()).Add(text);
}

void TPascalCodeMgrModHandler::ChainCall(std::string_view methodName, std::string_view instanceName,
                                         std::string_view instanceMethod, const Ref<IEventInfo>& event) {
    TEventHandlers(FFormUpdater.Get()).ChainCall(methodName, instanceName, instanceMethod, event);
}

// The fields of the components, which are TComponentFields' work

void TPascalCodeMgrModHandler::ValidateEdit() {
    // Comes first, so that the helper is made from the form updater and root as FollowRoot leaves
    // them.
    FFormOpen.FollowRoot();
    TComponentFields(FFormUpdater.Get(), FRoot.Get()).Validate();
}

void TPascalCodeMgrModHandler::RenameComponent(std::string_view oldName, std::string_view newName,
                                               std::string_view className) {
    TComponentFields(FFormUpdater.Get(), FRoot.Get()).Rename(oldName, newName, className);
}

void TPascalCodeMgrModHandler::RestoreComponentName(std::string_view oldName, std::string_view newName,
                                                    std::string_view className) {
    // The final true marks the rename as one brought back by Undo or Redo, which is all that sets
    // this call apart from RenameComponent.
    TComponentFields(FFormUpdater.Get(), FRoot.Get()).Rename(oldName, newName, className, true);
}

TStrings TPascalCodeMgrModHandler::GetComponentFields() {
    return TComponentFields(FFormUpdater.Get(), FRoot.Get()).Published();
}

void TPascalCodeMgrModHandler::RestoreComponent(std::string_view name, std::string_view className,
                                                std::string_view previous) {
    TComponentFields(FFormUpdater.Get(), FRoot.Get()).Restore(name, className, previous);
}

// The form

std::string TPascalCodeMgrModHandler::GetAncestorClassName() {
    // A live root is asked first and FNaming only when there is no root. If the answer is empty,
    // the form updater's class name is the last resort.
    std::string className = FRoot ? FRoot->GetDesignClassName() : FNaming.ClassName();
    if (className.empty() && FFormUpdater)
        className = FFormUpdater->GetFormClassName();
    // Without an updater or a class name the last known ancestor class is kept and answered.
    if (FUpdater && !className.empty())
        FAncestorClassName = FUpdater->GetAncestorClassName(className);
    // An inherited form is read over its ancestor's, which must be open by then.
    if (FLoading && !FAncestorClassName.empty())
        FAncestor.Find();
    return FAncestorClassName;
}

void TPascalCodeMgrModHandler::RootModified() {
    // While the form reloads or follows its ancestor, its changes are not the user's and must not
    // mark anything as modified.
    if (FReloading)
        return;
    FFormOpen.FollowRoot();
    FModified = true;
    // Loading sets properties as well, so the unit is not told of a change until the form has been
    // read; FModified is set in either case.
    if (!FLoading && FSourceModule)
        FSourceModule->Modified();
    // Drops the age remembered for the form's file, since the form in memory no longer has to
    // match it; RootUnmodified drops it again for the way back.
    if (FRoot)
        FileAgeCache.Remove(FRoot->GetFileName());
}

void TPascalCodeMgrModHandler::RootUnmodified() {
    if (FReloading)
        return;
    FModified = false;
    // The unit stays modified while its text is not as saved. The step took out what the form's change put in by an
    // edit of its own, not by undoing that change's, so the editor cannot tell that its text is back where it was.
    if (!FLoading && FSourceModule) {
        // Each buffer is judged by its own text: one whose text differs from what was saved keeps
        // its flag. This runs before UnModifySource, so that call finds the buffers' flags already
        // settled.
        for (TEditBuffer* buffer : FSourceModule->GetSourceBuffers())
            if (buffer->GetIsModified() && buffer->TextIsAsSaved())
                buffer->SetModified(false);
        FSourceModule->UnModifySource();
    }
    if (FRoot)
        FileAgeCache.Remove(FRoot->GetFileName());
}

void TPascalCodeMgrModHandler::RenameRoot(std::string_view, std::string_view newName) {
    // The old name is not needed, and a refusal by RenameForm is not reported to the caller.
    RenameForm(newName);
}

bool TPascalCodeMgrModHandler::RenameForm(std::string_view newName) {
    // When the new name is not taken, the other modules are left alone.
    if (!FNaming.Rename(newName, FFormUpdater.Get()))
        return false;
    // Forms in other modules may inherit from the renamed class, so every open module with a
    // handler of this kind is asked to update its ancestor. Working on a snapshot keeps the loop
    // steady if modules come or go meanwhile.
    for (const auto& module : ModuleSnapshot())
        if (const auto handler = module ? Supports<ISarvikModHandler>(module.Get()) : nullptr)
            handler->UpdateAncestor();
    return true;
}

bool TPascalCodeMgrModHandler::RenameRoot(std::string_view newName) {
    // The answer is false whatever the name; the renaming itself is left to FProjects.
    FProjects.RenameForm(newName);
    return false;
}

// Projects

void TPascalCodeMgrModHandler::AddToProject(const Ref<ICustomProject>& project) {
    FProjects.Add(project);
}

void TPascalCodeMgrModHandler::AddToProject(Ref<ICustomProject> project) {
    FProjects.Add(project);
}

// Renaming the unit's files

void TPascalCodeMgrModHandler::PreRename(std::string_view newFileName) {
    // This call and the three after it share the one FRename member, unlike the helpers made for
    // each call above, so what one step records can still be there for the next.
    FRename.Begin(newFileName);
}

void TPascalCodeMgrModHandler::PostRename(std::string_view newFileName) {
    FRename.Finish(newFileName);
}

void TPascalCodeMgrModHandler::CancelRename(std::string_view fileName) {
    FRename.Cancel(fileName);
}

void TPascalCodeMgrModHandler::RenameFiles(std::string_view, std::string_view newName) {
    // Only the new name is passed on; the old one is not used.
    FRename.MoveFormFile(newName);
}

}  // namespace pellam
