/*
 * Answers three further sides of the project's interface: what it builds and runs, which files it
 * lists, and the log of changes to them. Most methods pass the call to TBaseProject or one of its
 * helpers and give a neutral answer when Project() is null. The build settings are all reached
 * through GetOptions, which is asked anew on each call. The file lists are put together here, from
 * semicolon-separated check-in lists or from the project's entries.
 */
#include <ranges>

#include "base/Paths.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/ProjectBuilder.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using TTransactionItems = std::vector<Ref<IOTATransactionItem>>;

TStrings SplitFileList(std::string_view list) {
    TStrings files = Split(list, ";");
    // Doubled or trailing separators leave empty names, which are dropped: "a.cpp;;b.cpp;" gives
    // two files.
    std::erase(files, "");
    return files;
}

}  // namespace

// What it builds and how it runs

Ref<IOTAProjectOptions> TCodeIProjectTarget::GetProjectOptions() {
    return Supports<IOTAProjectOptions>(GetOptions());
}

Ref<IOTAProjectBuilder> TCodeIProjectTarget::GetProjectBuilder() {
    // The builder is looked for on this same object, not on the project.
    return Supports<IOTAProjectBuilder>(this);
}

std::string TCodeIProjectTarget::GetCurrentConfiguration() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    // Empty if the options have no active build target, so callers must be ready for a
    // configuration without a name.
    return target ? target->GetActiveConfigurationName() : "";
}

std::string TCodeIProjectTarget::GetCurrentPlatform() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    // The fallback is the one platform that SupportedPlatforms lists in the same case, so the two
    // answers agree.
    return target ? target->GetActivePlatform() : cLinux64Platform;
}

TStrings TCodeIProjectTarget::SupportedPlatforms() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    return target ? target->GetSupportedPlatforms() : TStrings{cLinux64Platform};
}

TTextMap<std::string> TCodeIProjectTarget::GetProjectProperties() {
    // Built afresh on each call, so a map kept by a caller does not follow a later change of
    // configuration or platform.
    return {{"Config", GetCurrentConfiguration()}, {"Platform", GetCurrentPlatform()}};
}

bool TCodeIProjectTarget::GetCanDebugProject() {
    // While a background compile is active the answer is no, whatever the project itself would
    // say.
    return Project() && !GetBackgroundCompileActive() && Project()->GetCanDebugProject();
}

int TCodeIProjectTarget::GetCompState() {
    // -1 stands for no project; other values come from the project.
    return Project() ? Project()->GetCompState() : -1;
}

Ref<ICustomProjectOptions> TCodeIProjectTarget::GetOptions() {
    return Project() ? Project()->GetOptions() : nullptr;
}

bool TCodeIProjectTarget::GetRequiresDebuggingHost() {
    return Project() && Project()->GetRequiresDebuggingHost();
}

void TCodeIProjectTarget::ProjectTargetNameChanged() {
    if (Project())
        Project()->Target().ProjectTargetNameChanged();
}

std::string TCodeIProjectTarget::GetTargetName() {
    return Project() ? Project()->GetTargetName() : "";
}

void TCodeIProjectTarget::EditProjectOptions(std::string_view pageName, std::string_view controlName) {
    if (Project())
        Project()->EditProjectOptions(pageName, controlName);
}

void TCodeIProjectTarget::EditLocalOptions(std::string_view pageName) {
    if (Project())
        Project()->EditLocalOptions(pageName);
}

bool TCodeIProjectTarget::IsProcessProject(int processId) {
    return Project() && Project()->Target().Processes().Contains(processId);
}

void TCodeIProjectTarget::AddProcessId(int processId) {
    // The ids recorded here are the ones that IsProcessProject looks up.
    if (Project())
        Project()->Target().Processes().AddProcessId(processId);
}

// The files that it lists

Ref<IOTAModuleInfo> TCodeIProjectFiles::FindModuleInfo(std::string_view fileName) {
    // The count is read once, before the loop, so nothing in the loop may change the list. Empty
    // entries are skipped and the first match wins.
    for (int index = 0, count = GetModuleCount(); index < count; ++index)
        if (auto info = GetModule(index); info && SameFileName(info->GetFileName(), fileName))
            return info;
    return nullptr;
}

void TCodeIProjectFiles::AddFileWithParent(std::string_view fileName, bool isUnitOrForm, std::string_view parent) {
    if (!Project())
        return;
    // A plain file is listed by name under its parent. A unit or form is opened instead and its
    // module adds itself; if it cannot be opened as a module, nothing is added. The parent is used
    // only for plain files.
    if (!isUnitOrForm)
        Project()->AddModule(fileName, ExtractModuleName(fileName), parent);
    else if (auto module = Supports<IBaseModule>(OpenProjectFile(fileName, false, Project())))
        module->AddToProject(this);
}

bool TCodeIProjectFiles::CanRemoveModule(std::string_view fileName) {
    TDocModule* module = FindDocModule(fileName);
    // A file that is not open can be removed; an open one only if its module is not owned.
    return !module || !IsModuleOwned(module->GetModuleIntf());
}

bool TCodeIProjectFiles::Rename(std::string_view fileName, std::string_view newFileName) {
    // Answers whether the name really changed: asking for the name that the file already has gives
    // false.
    return InplaceRename(fileName, newFileName);
}

bool TCodeIProjectFiles::IsUniqueName(std::string_view name) {
    // Without a project there is nothing to clash with, so every name counts as unique.
    return !Project() || Project()->IsUniqueName(name);
}

bool TCodeIProjectFiles::SaveFileName(std::string_view fileName, bool changeName) {
    TDocModule* module = FindDocModule(fileName);
    // The module does the saving, so a file that is not open is an error here, not a false answer.
    if (!module)
        throw Exception("This operation requires that the selected module be open in the editor");
    return module->Save(changeName, true);
}

TStrings TCodeIProjectFiles::GetCompleteFileList() {
    // The check-in list is a further interface of this object; without it the file list is empty.
    auto checkin = Supports<IProjectCheckinFiles>(this);
    return checkin ? SplitFileList(checkin->GetCheckinList()) : TStrings{};
}

TStrings TCodeIProjectFiles::GetAssociatedFiles(std::string_view fileName) {
    auto checkin = Supports<IProjectCheckinFiles>(this);
    return checkin ? SplitFileList(checkin->GetAdditionalCheckinFiles(fileName)) : TStrings{};
}

TStrings TCodeIProjectFiles::GetProjectSearchList() {
    if (!Project())
        return {};
    // The project's own search files come first and are not filtered; the exclusions below apply
    // only to the entries.
    TStrings files = Project()->GetSearchFiles();
    // Extensions are separated by commas here, unlike the semicolons of the check-in lists.
    const TStrings excluded = SplitList(SearchExcludeExtensions(), ',');
    auto add = [&](const std::string& fileName) {
        // IndexText gives the extension's place in the excluded list: 0 or more leaves the file
        // out, a negative result lets it in. Duplicates are not looked for.
        if (!fileName.empty() && IndexText(ExtractFileExt(fileName), excluded) < 0)
            files.push_back(fileName);
    };
    for (const auto& entry : GetProjectFileEntries()) {
        add(entry->FileName());
        // An entry of this kind can bring more files along, and they pass through the same filter.
        if (auto uses = Supports<TUsesEntry>(entry))
            std::ranges::for_each(uses->AdditionalFiles, add);
    }
    return files;
}

bool TCodeIProjectFiles::FileInProject(std::string_view fileName) {
    return Project() && Project()->FileInProject(fileName);
}

// To change an entry, get it from here: the list from GetProjectFileEntries may hold copies, as
// TProjectMembers::Rename allows for.
TCustomFileEntry* TCodeIProjectFiles::FindFileEntry(std::string_view fileName) {
    return Project() ? Project()->FindFileEntry(fileName) : nullptr;
}

TFileEntries TCodeIProjectFiles::GetProjectFileEntries() {
    return Project() ? Project()->GetProjectFileEntries() : TFileEntries{};
}

TStrings TCodeIProjectFiles::GetProjectFileList() {
    return Project() ? Project()->GetProjectFileList() : TStrings{};
}

std::string TCodeIProjectFiles::GetModuleFileName(std::string_view name) {
    // Empty both without a project and for a name that the project does not list.
    return Project() ? Project()->GetModuleFileName(name) : "";
}

TCanAddRemove TCodeIProjectFiles::CanAddRemoveModule() {
    return Project() ? Project()->CanAddRemoveModule() : TCanAddRemove{};
}

TDocModule* TCodeIProjectFiles::OpenModule(std::string_view fileName, bool show) {
    return Project() ? Project()->OpenModule(fileName, show) : nullptr;
}

void TCodeIProjectFiles::RemoveModule(std::string_view fileName) {
    if (Project())
        Project()->RemoveModule(fileName);
}

void TCodeIProjectFiles::RenameModule(std::string_view fileName, std::string_view newFileName,
                                      std::string_view newModuleName) {
    if (Project())
        Project()->RenameModule(std::string(fileName), std::string(newFileName), std::string(newModuleName));
}

void TCodeIProjectFiles::AttachToModules() {
    // Makes the project an owner of each open module whose file it lists.
    if (Project())
        Project()->Members().AttachToModules();
}

std::string TCodeIProjectFiles::SearchExcludeExtensions() {
    return Project() ? Project()->SearchExcludeExtensions() : "";
}

void TCodeIProjectFiles::AddFilesToProject(const TStrings& files) {
    if (Project())
        Project()->AddFiles(files);
}

bool TCodeIProjectFiles::AddProjectFile(std::string_view fileName, std::string_view parent) {
    return Project() && Project()->AddProjectFile(fileName, parent);
}

void TCodeIProjectFiles::RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) {
    if (Project())
        Project()->RemoveItemFromProject(item, prompt);
}

bool TCodeIProjectFiles::InplaceRename(std::string_view fileName, std::string_view newFileName) {
    // A tree node that can rename itself comes first; otherwise the module is opened and renamed.
    return Project() && Project()->Members().InplaceRename(fileName, newFileName);
}

// Its log

void TCodeIProjectTransactions::BeginFileTransactionUpdate() {
    if (Project())
        Project()->Transactions().List().BeginUpdate();
}

void TCodeIProjectTransactions::EndFileTransactionUpdate(bool commit) {
    // The commit flag goes to the list as it is; without a project both calls do nothing, so a
    // pair of them still matches.
    if (Project())
        Project()->Transactions().List().EndUpdate(commit);
}

TTransactionItems TCodeIProjectTransactions::GetAddedDeletedFiles() {
    return Project() ? Project()->Transactions().List().GetAddedDeletedFiles() : TTransactionItems{};
}

std::optional<TOTAFileTransaction> TCodeIProjectTransactions::GetFileTransaction(std::string_view fileName) {
    // The project is tested first because GetTransactionList has no empty answer to give.
    auto found = Project() ? GetTransactionList().GetFileTransaction(fileName) : std::nullopt;
    if (!found)
        return std::nullopt;
    // Only the first and the current name are handed out, as a copy that later changes to the log
    // do not touch.
    return TOTAFileTransaction{found->InitialName, found->CurrentName};
}

TTransactionItems TCodeIProjectTransactions::GetFileTransactionList(std::string_view fileName) {
    return Project() ? Project()->Transactions().List().GetFileTransactionList(fileName) : TTransactionItems{};
}

// Returns a reference, so there is no neutral answer for a missing project: callers must test
// Project() beforehand.
TTransactionList& TCodeIProjectTransactions::GetTransactionList() {
    return TWeak(Project())->Transactions().List();
}

}  // namespace tavrin
