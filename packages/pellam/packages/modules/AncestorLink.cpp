/*
 * Ties a unit's form to the module of the form it inherits from. Find asks a TAncestorForms, built
 * from the handler's present state, for that module, and Watch then attaches the notifier and
 * remembers the ancestor's stream. From there Modified compares each new stream with the
 * remembered one and hands a different one to the root. The handler's state is reached through
 * references in FHost, so every call sees it as it is now.
 */
#include "pellam/packages/modules/AncestorLink.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/packages/modules/HandlerNotifiers.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {

TAncestorForms TAncestorLink::Forms() const {
    if (!FHost.SourceBuffer)
        return {{}, {}};
    // Stays an empty function without an updater, which tells TAncestorForms that the used units
    // cannot be read. The lambda holds its own reference to the updater, so it still works if the
    // handler takes another one.
    std::function<TStrings()> usedUnits;
    if (FHost.Updater)
        usedUnits = [updater = FHost.Updater] { return updater->GetUsedInterfaceUnits(); };
    return {FHost.SourceBuffer->FileName(), std::move(usedUnits)};
}

void TAncestorLink::Find() {
    const Ref<IRoot>& root = FHost.Root;
    TEditBuffer* source = FHost.SourceBuffer.Get();
    // The root's own file name wins; without a root the name comes from the source, so Main.pas
    // gives Main with FormExt.
    const std::string formFile =
        root ? root->GetFileName() : source ? ChangeFileExt(source->FileName(), FormExt) : std::string();
    FModule = Forms().FindAncestor(FHost.AncestorClassName, formFile);
}

void TAncestorLink::Watch() {
    Find();
    // Checked before the notifier is attached, so a form refused here is not left watching.
    CheckCycle();
    if (!FModule || FHost.Notifiers.WatchesAncestor())
        return;
    // Taken as the watch begins, so that the first change has a stream to be compared with.
    if (IRoot* ancestor = FHost.FormOf(FModule.Get()))
        FStream = ancestor->GetStream(false);
    FHost.Notifiers.WatchAncestor(*FModule);
}

void TAncestorLink::CheckCycle() const {
    std::vector<TDocModule*> seen;
    for (TDocModule* module = FModule.Get(); module; seen.push_back(module)) {
        if (module == FHost.Module.Get())
            throw EModuleError("Cannot load a form that has itself as an ancestor");
        if (std::ranges::find(seen, module) != seen.end())
            return;
        module = FHost.AncestorOf(module);
    }
}

void TAncestorLink::Destroyed() {
    // The form and FStream stay as they are; the next watch that begins on an ancestor with a form
    // replaces the stream.
    FHost.Notifiers.ForgetAncestor();
    FModule = nullptr;
}

void TAncestorLink::Modified() {
    IRoot* ancestor = FHost.FormOf(FModule.Get());
    if (!FHost.Root || !ancestor || FHost.Reloading)
        return;
    // Typing in the ancestor's unit changes its module too: only a new stream is worth reading.
    std::string stream = ancestor->GetStream(false);
    if (stream == FStream)
        return;
    FStream = std::move(stream);
    // Set for the length of the call: a change notice that comes back while the form follows ends
    // at the test of Reloading above.
    const TScopedValue following(FHost.Reloading, true);
    FHost.Root->AncestorChanged(FStream);
}

}  // namespace pellam
