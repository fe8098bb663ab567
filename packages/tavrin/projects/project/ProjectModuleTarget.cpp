/*
 * Holds a project's state, passes questions about its options on to them, and makes the part that
 * the build keeps of it. Options are fetched anew for each call and may be missing, in which case
 * the answers are false or empty and editing does nothing.
 */
#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace tavrin {

// The callbacks keep this object's address and a reference to the project, so both must stay in
// place as long as FProcesses can call them.
TProjectTarget::TProjectTarget(TBaseProject& project)
    : FProject(project),
      FProcesses(std::make_unique<TProjectProcesses>(TWatchedProject{
          .IsGroup = [&project] { return project.GetIsProjectGroup(); },
          .TargetName = [this] { return GetTargetName(); },
          .RequiresDebuggingHost = [&project] { return project.GetRequiresDebuggingHost(); },
          .SetDebugging =
              [&project](bool debugging) {
                  // The answer to whether to rebuild holds for the programs that asked it: the next run builds.
                  project.SetProjectState(debugging ? project.GetProjectState() | TProjectState::Debugging
                                                    : project.GetProjectState() - TProjectState::Debugging -
                                                          TProjectState::ModifyPrompted);
              },
      })) {}

// Defined here because destroying the unique_ptr FProcesses needs the complete TProjectProcesses.
TProjectTarget::~TProjectTarget() = default;

// Its state

void TProjectTarget::SetProjectState(TProjectStates state) {
    // The new state is stored before the event goes out, so listeners read the new one. Setting
    // the same state twice sends one event.
    if (std::exchange(FProjectState, state) == state)
        return;
    SendServiceEvent(&IProjectEvents::EvProjectStateChanged, &FProject);
}

// Its options

bool TProjectTarget::GetOptionsModified() {
    auto options = FProject.GetOptions();
    return options && options->GetModified();
}

std::string TProjectTarget::GetTargetName() {
    auto options = FProject.GetOptions();
    return options ? options->GetTargetName() : "";
}

void TProjectTarget::EditProjectOptions(std::string_view pageName, std::string_view controlName) {
    if (auto options = FProject.GetOptions()) {
        TScopedTimer timer(Format("Open %s Project Options", FProject.GetProjectPersonality()), "Options Dialog");
        options->Edit(pageName, controlName);
    }
}

void TProjectTarget::ProjectTargetNameChanged() {
    // Old and new file name are the same, as only the target name has changed and the file stays
    // where it is.
    FProject.AfterRename(FProject.GetFileName(), FProject.GetFileName());
}

// What the build keeps of it

IProjectPart* TProjectTarget::GetPart() {
    if (!FPart)
        if (const auto parts = Service<IProjectParts>()) {
            // Stored before Load, so a call of GetPart during the load gets this part instead of
            // making a second. Without the service the result is null, and the next call tries
            // again.
            FPart = parts->NewPart(FProject);
            FPart->Load();
        }
    return FPart.Get();
}

}  // namespace tavrin
