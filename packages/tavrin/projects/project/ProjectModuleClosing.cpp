/*
 * Takes a project out of use, either by hiding it or by closing it for good. HideOrClose settles
 * what happens to the modules the project alone owns, then to the project itself, and gives up
 * with EAbort as soon as a save is refused. FreeingWaits puts the freeing off while a compile
 * thread runs. End sends the closing notices, closes the modules that are left and then runs the
 * caller's own last step under the same flag and lock.
 */
#include <ranges>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {

// Closing

void TProjectClosing::HideOrClose() {
    TBaseProject& project = FProject;
    if (project.GetProjectState().Has(TProjectState::Debugging))
        throw Exception(Format("Cannot close %s while it is running", project.GetFileName()));
    if (project.IsUnnamed && !project.Save(false, false))
        throw EAbort();
    // Closing a module changes the list, so the walk goes over a snapshot, whose entries may have
    // become null by their turn.
    for (const auto& module : ModuleSnapshot() | std::views::reverse) {
        // The owner list must be exactly this project: a module with a second owner is left alone.
        if (!module || module->GetIsProject() || module->Owners().List() != TDocModules{&project})
            continue;
        // Files that the project lists are only hidden here, as the project may itself just be
        // hidden below.
        if (project.FileInProject(module->GetFileName()))
            module->Hide();
        else if (!module->SaveAndClose())
            throw EAbort();
    }

    if (project.IsUnnamed) {
        project.Close(true);
    } else if (TBaseProject* owner = project.Membership().Owner();
               owner && owner->FileInProject(project.GetProjectGroupSourceName())) {
        if (const auto group = project.FMembership.Group())
            group->OwnedProjectClosing(project.GetProjectGroupSourceName());
        project.Hide();
    } else if (!project.SaveAndClose()) {
        throw EAbort();
    }
}

// Its end

bool TProjectClosing::FreeingWaits() {
    // A build may be using the project: it is stopped, and the project freed once its thread has ended. Closed, the
    // project has left the window by then.
    if (FProject.GetIsDefaultProject() || !CompileThreadActive())
        return false;
    CancelBackgroundCompileThen(
        [project = TWeak<TBaseProject>(&FProject)] {
            // The callback may run after the project has gone by another way, hence the weak
            // pointer.
            if (project)
                project->Free();
        },
        &FProject);
    // True tells the caller not to free the project: the callback does it.
    return true;
}

void TProjectClosing::End(const std::function<void()>& rest) {
    TScopedValue closing(FProjectIsClosing, true);
    if (const auto storage = Service<IOTAProjectFileStorage>())
        for (const auto& notifier : storage->GetNotifiers())
            Guarded([&] { notifier->ProjectClosing(FProject.GetProjectIntf()); });
    Guarded([] { LineBufferList().BuildGroup().Clear(); });

    LockClosedFileUpdates();
    TFinally unlock(UnlockClosedFileUpdates);
    Guarded([this] {
        CloseOwnedModules();
        if (FProject.FOpening.FullyOpened())
            FProject.ClosedFile().Record();
        ProjectChanged();
    });
    // Not guarded, unlike the steps above: an exception from here reaches the caller.
    rest();
}

void TProjectClosing::CloseOwnedModules() {
    auto isOursAlone = [this](TDocModule& module) {
        return !module.GetIsProject() && FProject.FileInProject(module.GetFileName()) &&
               (!module.IsOwned() || module.Owners().List() == TDocModules{&FProject});
    };
    // Closing one module can release another.
    for (size_t before = 0; before != ModuleList().size();) {
        // Passes repeat until one leaves the count as it was. With 5 modules, a pass that closes 2
        // leaves 3, so another runs; if that closes none, 3 equals 3 and the loop ends.
        before = ModuleList().size();
        for (const auto& module : ModuleSnapshot() | std::views::reverse)
            if (module && isOursAlone(*module))
                module->Close(true);
    }
    // Modules that stay open must not keep an owner that is about to go.
    for (TDocModule* module : ModuleList())
        module->RemoveOwner(&FProject);
}

}  // namespace tavrin
