#include "tavrin/projects/documents/DocModule.h"

#include <algorithm>
#include <optional>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr int ReloadHelpContext = 1596;

bool MayReload(TDocModule& module, TReloadPrompt prompt) {
    std::string_view question;
    if (module.GetModified() && prompt != TReloadPrompt::Never)
        question =
            "Module %s's time/date on disk has changed.  In-memory changes to this module have been detected as "
            "well.  Reloading the module from disk will overwrite these changes. Reload?";
    else if (prompt == TReloadPrompt::Usual && EnvironmentOptions().AskToReloadModifiedFiles.Value())
        question = "Module %s's time/date changed. Reload?";
    return question.empty() || MessageDlg(Format(question, module.GetChangedFileName()), TMsgDlgType::Information, Yes | No,
                                          ReloadHelpContext) == Yes;
}

/// The most careful of the checks asked for while saves were on their way, which the check that waits for them asks
/// with: a plug-in's refresh, which asks only where unsaved changes would be lost, and the user's return to the IDE
/// meanwhile ask as the environment options say.
std::optional<TReloadPrompt> WaitingPrompt;

}  // namespace

void CheckFileDates(TReloadPrompt prompt) {
    // Answering a question activates the application, which asks for this check again.
    static bool checking = false;
    if (checking)
        return;
    TScopedValue once(checking, true);
    for (const auto& module : ModuleSnapshot())
        Guarded([&] {
            // One whose save is still reaching the disk counts as modified until it is there, and the save may yet be
            // undone: it is asked about once the save has ended, each change noticed meanwhile still unanswered, in one
            // check however many were asked for meanwhile.
            if (module && module->Saves().AnyOnItsWay()) {
                WaitingPrompt = std::min(WaitingPrompt.value_or(prompt), prompt);
                return module->Saves().CheckWhenSettled([] {
                    Post(nullptr, [] {
                        if (const auto waiting = std::exchange(WaitingPrompt, std::nullopt))
                            CheckFileDates(*waiting);
                    });
                });
            }
            // One that is still being made may lack its buffers yet.
            if (module && !module->InConstructor() && module->CheckFileDate() && module->CanReloadFile() &&
                MayReload(*module, prompt) && module)
                module->ReloadFile();
        });
}

bool TModuleReload::FileChanged() {
    return FModule.GetModuleIntf()->FirstAnswer(&IInternalModule::CheckFileDate);
}

bool TModuleReload::CanReload() {
    return FModule.GetModuleIntf()->AllAgree(&IInternalModule::CanReloadFile);
}

void TModuleReload::Reload() {
    FModule.GetModuleIntf()->TellHandlers(&IInternalModule::ReloadFile);
    for (TDocModule* owner : FModule.Owners().List())
        if (auto project = Supports<IProject>(owner))
            project->SetProjectState(project->GetProjectState() | TProjectState::ModSinceCompile);
    SendServiceEvent(&IModuleEvents::EvModuleModified, &FModule, FModule.GetFileName());
}

}  // namespace tavrin
