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
namespace {

using TTransactionItems = std::vector<Ref<IOTATransactionItem>>;

TStrings SplitFileList(std::string_view list) {
    TStrings files = Split(list, ";");
    std::erase(files, "");
    return files;
}

}  // namespace

TCustomCodeIProject::TCustomCodeIProject(TBaseProject* project) : TCodeIDocModule(project) {}

TBaseProject* TCustomCodeIProject::Project() const {
    return static_cast<TBaseProject*>(Module());
}

bool TCustomCodeIProject::QueryDelegates(TInterfaceQuery& query) {
    if (Project())
        if (const auto parts = Service<IProjectParts>(); parts && parts->Answers(query))
            if (IProjectPart* part = Project()->GetPart())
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
    return document ? GetPersonalityNode(document, GetPersonality(), true) : nullptr;
}

Ref<ISource> TCustomCodeIProject::GetSource() {
    TEditBuffer* buffer = Project() ? Project()->GetMainSource() : nullptr;
    return buffer ? SourceOf(*buffer) : nullptr;
}

bool TCustomCodeIProject::CloseProject() {
    TWeak project = Project();
    if (project && !project->Save(false, false))
        return false;
    if (project)
        project->Free();
    return true;
}

// The files that it lists

Ref<IOTAModuleInfo> TCustomCodeIProject::FindModuleInfo(std::string_view fileName) {
    for (int index = 0, count = GetModuleCount(); index < count; ++index)
        if (auto info = GetModule(index); info && SameFileName(info->GetFileName(), fileName))
            return info;
    return nullptr;
}

void TCustomCodeIProject::AddFileWithParent(std::string_view fileName, bool isUnitOrForm, std::string_view parent) {
    if (!Project())
        return;
    if (!isUnitOrForm)
        Project()->AddModule(fileName, ExtractModuleName(fileName), parent);
    else if (auto module = Supports<IBaseModule>(OpenProjectFile(fileName, false, Project())))
        module->AddToProject(this);
}

void TCustomCodeIProject::AddToProject() {
    TBatchOpenClose batch;
    if (Project())
        Project()->AddProjectModule();
}

void TCustomCodeIProject::RemoveFromProject() {
    TBatchOpenClose batch;
    if (Project())
        Project()->RemoveProjectModule();
}

bool TCustomCodeIProject::CanRemoveModule(std::string_view fileName) {
    TDocModule* module = FindDocModule(fileName);
    return !module || !IsModuleOwned(module->GetModuleIntf());
}

bool TCustomCodeIProject::Rename(std::string_view fileName, std::string_view newFileName) {
    return InplaceRename(fileName, newFileName);
}

bool TCustomCodeIProject::IsUniqueName(std::string_view name) {
    return !Project() || Project()->IsUniqueName(name);
}

bool TCustomCodeIProject::SaveFileName(std::string_view fileName, bool changeName) {
    TDocModule* module = FindDocModule(fileName);
    if (!module)
        throw Exception("This operation requires that the selected module be open in the editor");
    return module->Save(changeName, true);
}

TStrings TCustomCodeIProject::GetCompleteFileList() {
    auto checkin = Supports<IProjectCheckinFiles>(this);
    return checkin ? SplitFileList(checkin->GetCheckinList()) : TStrings{};
}

TStrings TCustomCodeIProject::GetAssociatedFiles(std::string_view fileName) {
    auto checkin = Supports<IProjectCheckinFiles>(this);
    return checkin ? SplitFileList(checkin->GetAdditionalCheckinFiles(fileName)) : TStrings{};
}

TStrings TCustomCodeIProject::GetProjectSearchList() {
    if (!Project())
        return {};
    TStrings files = Project()->GetSearchFiles();
    const TStrings excluded = SplitList(SearchExcludeExtensions(), ',');
    auto add = [&](const std::string& fileName) {
        if (!fileName.empty() && IndexText(ExtractFileExt(fileName), excluded) < 0)
            files.push_back(fileName);
    };
    for (const auto& entry : GetProjectFileEntries()) {
        add(entry->FileName());
        if (auto uses = Supports<TUsesEntry>(entry))
            std::ranges::for_each(uses->AdditionalFiles, add);
    }
    return files;
}

void TCustomCodeIProject::NotifyModuleAdded(std::string_view fileName) {
    for (const auto& notifier : Notifiers<IOTAProjectNotifier>() | std::views::reverse)
        notifier->ModuleAdded(fileName);
}

void TCustomCodeIProject::NotifyModuleRemoved(std::string_view fileName) {
    for (const auto& notifier : Notifiers<IOTAProjectNotifier>() | std::views::reverse)
        notifier->ModuleRemoved(fileName);
}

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
    return Project() ? Project()->LocalFile().Document() : nullptr;
}

bool TCustomCodeIProject::FileInProject(std::string_view fileName) {
    return Project() && Project()->FileInProject(fileName);
}

TCustomFileEntry* TCustomCodeIProject::FindFileEntry(std::string_view fileName) {
    return Project() ? Project()->FindFileEntry(fileName) : nullptr;
}

TFileEntries TCustomCodeIProject::GetProjectFileEntries() {
    return Project() ? Project()->GetProjectFileEntries() : TFileEntries{};
}

TStrings TCustomCodeIProject::GetProjectFileList() {
    return Project() ? Project()->GetProjectFileList() : TStrings{};
}

std::string TCustomCodeIProject::GetModuleFileName(std::string_view name) {
    return Project() ? Project()->GetModuleFileName(name) : "";
}

TCanAddRemove TCustomCodeIProject::CanAddRemoveModule() {
    return Project() ? Project()->CanAddRemoveModule() : TCanAddRemove{};
}

TDocModule* TCustomCodeIProject::OpenModule(std::string_view fileName, bool show) {
    return Project() ? Project()->OpenModule(fileName, show) : nullptr;
}

void TCustomCodeIProject::RemoveModule(std::string_view fileName) {
    if (Project())
        Project()->RemoveModule(fileName);
}

void TCustomCodeIProject::RenameModule(std::string_view fileName, std::string_view newFileName,
                                       std::string_view newModuleName) {
    if (Project())
        Project()->RenameModule(std::string(fileName), std::string(newFileName), std::string(newModuleName));
}

void TCustomCodeIProject::AttachToModules() {
    if (Project())
        Project()->Members().AttachAll();
}

void TCustomCodeIProject::AddProjectContainer(Ref<IInterface> container) {
    if (Project())
        Project()->Nodes().Add(container);
}

void TCustomCodeIProject::DisplayProject() {
    if (Project())
        Project()->DisplayProject();
}

bool TCustomCodeIProject::PromptForSave() {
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
    if (Project())
        Project()->AddToProjectGroup(group);
}

void TCustomCodeIProject::SetActive(bool active) {
    if (Project())
        Project()->SetActive(active);
}

std::string TCustomCodeIProject::SearchExcludeExtensions() {
    return Project() ? Project()->SearchExcludeExtensions() : "";
}

void TCustomCodeIProject::AddFilesToProject(const TStrings& files) {
    if (Project())
        Project()->AddFiles(files);
}

bool TCustomCodeIProject::AddProjectFile(std::string_view fileName, std::string_view parent) {
    return Project() && Project()->AddProjectFile(fileName, parent);
}

void TCustomCodeIProject::RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) {
    if (Project())
        Project()->RemoveItemFromProject(item, prompt);
}

bool TCustomCodeIProject::InplaceRename(std::string_view fileName, std::string_view newFileName) {
    return Project() && Project()->Members().RenameInPlace(fileName, newFileName);
}
}  // namespace tavrin
