/*
 * Turns the selected nodes into work for other services: compiling, running, removing, excluding
 * from the build, or opening a directory. An Execute here narrows its menu contexts to the
 * interface it needs, and nodes that lack it are passed over or end the command without a message.
 * Running is the one command that finishes later, in a callback after a background compile has
 * stopped. Excluding a file changes the entry, its node's colour and the project's list of created
 * forms, in an order that matters.
 */
#include "tavrin/project-manager/menus/ProjectManagerMenus.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/MainCommands.h"
#include "ui/Dialogs.h"

namespace tavrin {

namespace {

// Gives null both for an empty selection and for a first context that is no project context, so
// callers need a single null check.
Ref<IOTAProject> FirstProject(const TOTAMenuContexts& contexts) {
    auto context = contexts.empty() ? nullptr : Supports<IOTAProjectMenuContext>(contexts.front());
    return context ? context->GetProject() : nullptr;
}

/// The list with the unit's form put back or taken out. While it is out, the unit's metadata keeps its place.
TStrings SwitchCreatedForm(TStrings forms, TUsesEntry& unit, bool include) {
    constexpr char CreateIndex[] = "CreateIndex";
    const int place = IndexText(unit.FormName, forms);
    // The list is already as wanted, so neither it nor the stored index is touched.
    if (include == (place >= 0))
        return forms;
    // Metadata that is missing or not a number gives -1, and the form then stays out of the list
    // when its unit is included again.
    const int stored = StrToIntDef(unit.Metadata.GetMetadata(CreateIndex).value_or(""), -1);
    if (!include) {
        // With forms A, B, C, taking out B stores "1" and leaves A, C. Including it reads 1 and
        // inserts at min(1, 2), which restores A, B, C.
        unit.Metadata.AddMetadata(CreateIndex, std::to_string(place));
        forms.erase(forms.begin() + place);
    } else if (stored >= 0) {
        // The list may have shrunk in the meantime. A stored 3 with two forms left becomes 2,
        // which appends instead of inserting past the end.
        forms.insert(forms.begin() + std::min<size_t>(stored, forms.size()), unit.FormName);
    }
    return forms;
}

}  // namespace

bool ConfirmRemoveItems(const TInterfaceArray& nodes) {
    constexpr size_t Named = 4;
    std::string question = "Remove these items from the project?";
    for (const auto& node : nodes | std::views::take(Named))
        if (auto item = Supports<IPathNamedItem>(node))
            question += Concat({CRLF, ExtractFileName(item->GetPathName())});
    // Seven nodes use up the four places and then add "and 3 more...".
    if (nodes.size() > Named)
        question += Concat({CRLF, Format("and %d more...", nodes.size() - Named)});
    // Any answer but Yes counts as a refusal.
    return MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, 5741, No) == Yes;
}

void TPMMRemoveItem::Execute(const TOTAMenuContexts& contexts) {
    if (ConfirmRemoveItems(NodesOf(contexts)))
        TIDEProjectManagerMenuObject::Execute(contexts);
}

void TPMMBuildProject::Execute(const TOTAMenuContexts& contexts) {
    TCustomProjects projects;
    for (const auto& node : NodesOf(contexts))
        if (auto project = Supports<IProjectContainer>(node))
            projects.push_back(As<ICustomProject>(project->GetProjectGroupProject()));
    // The projects are handed over in a single call, which is left out if no project was among the
    // nodes.
    if (!projects.empty())
        CompileProjectArray(projects, FMode, true, true, true);
}

void TPMMBuildFile::Execute(const TOTAMenuContexts& contexts) {
    TStrings files;
    for (const auto& node : NodesOf(contexts))
        if (auto file = Supports<ICustomProjectFileItemContainer>(node))
            files.push_back(file->GetFileName());
    if (auto project = Supports<ICustomProject>(FirstProject(contexts)))
        CompileFiles(project, std::move(files), {.Mode = TCompileMode::Check});
}

TPMMRunProject::TPMMRunProject(TMenuObjectInfo info, bool debug)
    : TIDEProjectManagerMenuObject(std::move(info)), FCommand(debug ? "RunRunCommand" : "RunRunNoDebugCommand") {}

bool TPMMRunProject::IsAvailable() {
    return FindMainCommand(FCommand);
}

void TPMMRunProject::Execute(const TOTAMenuContexts& contexts) {
    TBaseProject* project = contexts.size() == 1 ? ProjectOf(FirstProject(contexts)) : nullptr;
    if (!project)
        return;
    // The project runs once a build in the background has stopped, which the user is asked first.
    static const bool waiter = false;
    // The callback can run after Execute has returned. It therefore holds the project weakly and
    // does nothing if that was closed during the wait, and `waiter` is static so that its address
    // outlives the call.
    CancelBackgroundCompileThen(
        [wanted = TWeak<TBaseProject>(project), command = FCommand] {
            if (!wanted)
                return;
            // The command is given by name alone, so the project has to be the active one before
            // it runs.
            MainProjectGroup().ActivateProject(wanted.Get());
            ExecuteMainCommand(command);
        },
        &waiter, true);
}

TPMMExcludeFromBuild::TPMMExcludeFromBuild(TCustomFileEntry& entry)
    : TIDEProjectManagerMenuObject({"Exclude From Build", "ExcludeFromBuild", 4000400, 2212}), FFileEntry(&entry) {}

bool TPMMExcludeFromBuild::GetChecked() {
    // The tick means "excluded", the opposite of Enabled. An entry that no longer exists shows no
    // tick.
    return FFileEntry && !FFileEntry->Enabled();
}

void TPMMExcludeFromBuild::Execute(const TOTAMenuContexts& contexts) {
    // The strong reference keeps the entry alive to the end, even when the project replaces its
    // entries on the way.
    const Ref entry = FFileEntry.Lock();
    auto node = contexts.empty() ? nullptr : Supports<IContainerProject>(NodeOf(contexts.front()));
    if (!entry || !node)
        return;
    if (auto project = Supports<IProject>(node->GetProject());
        project && SameFileName(project->GetMainSourceName(), entry->FileName()))
        return ShowError(Format("Cannot exclude \"%s\", it contains the program's entry point.",
                                ExtractFileName(entry->FileName())));

    const bool include = !entry->Enabled();
    auto unit = Supports<TUsesEntry>(entry);
    auto updater = Supports<IProjectUpdater>(node->GetProject());
    // Unset means that the form list is left alone. An empty list is a real result, as when the
    // only form is taken out, and must still be written.
    std::optional<TStrings> forms;
    if (unit && updater && !unit->FormName.empty() && EnvironmentOptions().AutoCreateForms.Value())
        forms = SwitchCreatedForm(updater->GetCreateFormList(), *unit, include);
    // This stores the entry with its metadata. A change of the source makes the entries anew, so that comes last.
    entry->SetEnabled(include);
    if (auto status = Supports<IProjectItemStatusEx>(node))
        status->SetTextColor(include ? clWindowText : clGrayText);
    if (forms)
        updater->SetCreateFormList(*forms);
}

void TPMMExplore::Execute(const TOTAMenuContexts& contexts) {
    auto item = contexts.empty() ? nullptr : Supports<IPathNamedItem>(NodeOf(contexts.front()));
    // A missing item, a relative path or a placeholder such as "<No Project Group>" fails the
    // test, and nothing is started. A directory is opened itself, and for /a/b.pas it is /a.
    if (const std::string path = item ? item->GetPathName() : ""; IsAbsolutePath(path))
        StartDetached({.Arguments = {"xdg-open", DirectoryExists(path) ? path : ExtractFileDir(path)}});
}

}  // namespace tavrin
