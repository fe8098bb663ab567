#include "plugin-api/Platforms.h"
#include "plugin-api/ProjectBuilder.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using TTransactionItems = std::vector<Ref<IOTATransactionItem>>;

}  // namespace

// What it builds and how it runs

Ref<IOTAProjectOptions> TCodeIProjectTarget::GetProjectOptions() {
    return Supports<IOTAProjectOptions>(GetOptions());
}

Ref<IOTAProjectBuilder> TCodeIProjectTarget::GetProjectBuilder() {
    return Supports<IOTAProjectBuilder>(this);
}

std::string TCodeIProjectTarget::GetCurrentConfiguration() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    return target ? target->GetActiveConfigurationName() : "";
}

std::string TCodeIProjectTarget::GetCurrentPlatform() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    return target ? target->GetActivePlatform() : cLinux64Platform;
}

TStrings TCodeIProjectTarget::SupportedPlatforms() {
    const auto target = Supports<IActiveBuildTarget>(GetOptions());
    return target ? target->GetSupportedPlatforms() : TStrings{cLinux64Platform};
}

TTextMap<std::string> TCodeIProjectTarget::GetProjectProperties() {
    return {{"Config", GetCurrentConfiguration()}, {"Platform", GetCurrentPlatform()}};
}

bool TCodeIProjectTarget::GetCanDebugProject() {
    return Project() && !GetBackgroundCompileActive() && Project()->GetCanDebugProject();
}

int TCodeIProjectTarget::GetCompState() {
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
        Project()->ProjectTargetNameChanged();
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
    return Project() && Project()->Processes().Contains(processId);
}

void TCodeIProjectTarget::AddProcessId(int processId) {
    if (Project())
        Project()->Processes().AddProcessId(processId);
}

// Its log

void TCodeIProjectTransactions::BeginFileTransactionUpdate() {
    if (Project())
        Project()->Transactions().List().BeginUpdate();
}

void TCodeIProjectTransactions::EndFileTransactionUpdate(bool commit) {
    if (Project())
        Project()->Transactions().List().EndUpdate(commit);
}

TTransactionItems TCodeIProjectTransactions::GetAddedDeletedFiles() {
    return Project() ? Project()->Transactions().List().GetAddedDeletedFiles() : TTransactionItems{};
}

std::optional<TOTAFileTransaction> TCodeIProjectTransactions::GetFileTransaction(std::string_view fileName) {
    auto found = Project() ? GetTransactionList().GetFileTransaction(fileName) : std::nullopt;
    if (!found)
        return std::nullopt;
    return TOTAFileTransaction{found->InitialName, found->CurrentName};
}

TTransactionItems TCodeIProjectTransactions::GetFileTransactionList(std::string_view fileName) {
    return Project() ? Project()->Transactions().List().GetFileTransactionList(fileName) : TTransactionItems{};
}

TTransactionList& TCodeIProjectTransactions::GetTransactionList() {
    return TWeak(Project())->Transactions().List();
}

}  // namespace tavrin
