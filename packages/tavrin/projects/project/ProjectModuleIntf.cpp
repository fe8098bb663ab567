/*
 * Answers the project's interface by passing calls on to the TBaseProject behind it. Project() can
 * be null, so the methods ask it on each call and fall back to an empty value, false or doing
 * nothing. Interfaces that belong to the project's target are handed to its part by
 * QueryDelegates. The Notify methods go the other way: TProjectMembers calls them when the list of
 * files changes, and they tell the notifiers registered on this object.
 */
#include "tavrin/projects/project/ProjectModule.h"

#include <ranges>

#include "base/Paths.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/ProjectBuilder.h"
#include "plugin-api/ProjectOptions.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {

TCustomCodeIProject::TCustomCodeIProject(TBaseProject* project) : TCodeIDocModule(project) {}

TBaseProject* TCustomCodeIProject::Project() const {
    // The cast holds because the constructor takes nothing but a TBaseProject; a null module stays
    // null.
    return static_cast<TBaseProject*>(Module());
}

// The project's part is asked first, but only for interfaces that IProjectParts says the parts
// answer. Once a part is asked, its answer is final, even if it is no; without a part the question
// goes on to the base class.
bool TCustomCodeIProject::QueryDelegates(TInterfaceQuery& query) {
    if (Project())
        if (const auto parts = Service<IProjectParts>(); parts && parts->Answers(query))
            if (IProjectPart* part = Project()->Target().GetPart())
                return query.Ask(part);
    return TCodeIDocModule::QueryDelegates(query);
}

// Options and building

// The project's own files

std::string TCustomCodeIProject::GetProjectDirectory() {
    return ExtractFileDir(GetProjectFileName());
}

Ref<IXMLNode> TCustomCodeIProject::GetProjectNode() {
    auto document = GetProjectDocument();
    // The node is looked up by personality, so it depends on GetPersonality as well as on the
    // document.
    return document ? GetPersonalityNode(document, GetPersonality(), true) : nullptr;
}

Ref<ISource> TCustomCodeIProject::GetSource() {
    TEditBuffer* buffer = Project() ? Project()->GetMainSource() : nullptr;
    return buffer ? SourceOf(*buffer) : nullptr;
}

bool TCustomCodeIProject::CloseProject() {
    // Held weakly because saving may run other code that frees the project, which is why it is
    // tested again after Save.
    TWeak project = Project();
    // A refused save leaves the project open and answers false. A project that is already gone
    // counts as closed and answers true.
    if (project && !project->Save(false, false))
        return false;
    if (project)
        project->Free();
    return true;
}

// The files that it lists

void TCustomCodeIProject::AddToProject() {
    // The batch lasts until the method returns, so it covers all that AddProjectModule opens or
    // closes.
    TBatchOpenClose batch;
    if (Project())
        Project()->AddProjectModule();
}

void TCustomCodeIProject::RemoveFromProject() {
    TBatchOpenClose batch;
    if (Project())
        Project()->RemoveProjectModule();
}

void TCustomCodeIProject::NotifyModuleAdded(std::string_view fileName) {
    // Goes from the last notifier to the first. TProjectMembers calls this after the service event
    // and before the file enters the transaction log.
    for (const auto& notifier : Notifiers<IOTAProjectNotifier>() | std::views::reverse)
        notifier->ModuleAdded(fileName);
}

// Called also while the project is closing, when TProjectMembers leaves the log and the tree nodes
// alone.
void TCustomCodeIProject::NotifyModuleRemoved(std::string_view fileName) {
    for (const auto& notifier : Notifiers<IOTAProjectNotifier>() | std::views::reverse)
        notifier->ModuleRemoved(fileName);
}

// TProjectMembers calls this only if the two names differ as file names, so a rename that keeps
// the file does not get here.
void TCustomCodeIProject::NotifyModuleRenamed(std::string_view oldFileName, std::string_view newFileName) {
    for (const auto& notifier : Notifiers<IOTAProjectNotifier>() | std::views::reverse)
        notifier->ProjectModuleRenamed(oldFileName, newFileName);
}

// What the project answers itself

TGuid TCustomCodeIProject::GetProjectGUID() {
    return Project() ? Project()->GetProjectGUID() : TGuid{};
}

std::string TCustomCodeIProject::GetPersonality() {
    return Project() ? Project()->GetProjectPersonality() : "";
}

std::string TCustomCodeIProject::GetProjectType() {
    return Project() ? Project()->GetProjectType() : "";
}

bool TCustomCodeIProject::GetIsValid() {
    // A missing project is reported as not valid, so callers need no separate test for it.
    return Project() && Project()->GetIsValid();
}

bool TCustomCodeIProject::GetIsUnnamed() {
    return Project() && Project()->IsUnnamed;
}

TProjectStates TCustomCodeIProject::GetProjectState() {
    return Project() ? Project()->GetProjectState() : TProjectStates{};
}

void TCustomCodeIProject::SetProjectState(TProjectStates state) {
    if (Project())
        Project()->SetProjectState(state);
}

bool TCustomCodeIProject::GetSupportMSBuild() {
    return Project() && Project()->GetSupportMSBuild();
}

Ref<IMSProjectFile> TCustomCodeIProject::GetMSProjectFile() {
    return Project() ? Project()->GetMSProjectFile() : nullptr;
}

Ref<IXMLDocument> TCustomCodeIProject::GetProjectDocument() {
    return Project() ? Project()->GetProjectDocument() : nullptr;
}

Ref<IXMLDocument> TCustomCodeIProject::GetLocalProjectDocument() {
    // This is the document of the file named after the project with ".local" added, kept by
    // TProjectLocalFile, not the project file's own.
    return Project() ? Project()->LocalFile().Document() : nullptr;
}

void TCustomCodeIProject::AddProjectContainer(Ref<IInterface> container) {
    if (Project())
        Project()->AddProjectContainer(container);
}

void TCustomCodeIProject::DisplayProject() {
    if (Project())
        Project()->DisplayProject();
}

bool TCustomCodeIProject::PromptForSave() {
    // False also when there is no project, so the answer alone does not tell the two cases apart.
    return Project() && Project()->PromptForSave();
}

void TCustomCodeIProject::HideOrClose() {
    if (Project())
        Project()->HideOrClose();
}

std::string TCustomCodeIProject::GetProjectGroupSourceName() {
    return Project() ? Project()->GetProjectGroupSourceName() : "";
}

void TCustomCodeIProject::AddToProjectGroup(TBaseProject* group) {
    // Joining a group is the work of Membership, the same object that TProjectClosing asks for the
    // project's owner.
    if (Project())
        Project()->Membership().AddToProjectGroup(group);
}

void TCustomCodeIProject::SetActive(bool active) {
    if (Project())
        Project()->SetActive(active);
}
}  // namespace tavrin
