#include "tavrin/build/configurations/NamedOptionSet.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/configurations/ConfigurationLayout.h"
#include "tavrin/build/configurations/OptionSetDialogs.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// Those that were opened or saved, in that order. They are found by the name that they have now.
std::vector<TWeak<IOptionSet>> OpenOptionSets;

void Remember(const Ref<IOptionSet>& optionSet) {
    std::erase_if(OpenOptionSets, [&](const TWeak<IOptionSet>& each) { return !each || each == optionSet.Get(); });
    OpenOptionSets.push_back(optionSet);
}

TFileDialog FileDialogFor(std::string_view fileName, std::string_view title) {
    return {.Title = std::string(title), .Filter = OptionsetFilter(), .InitialDir = ExtractFilePath(fileName)};
}

}  // namespace

TNamedOptionSet::TNamedOptionSet(std::string_view fileName, std::string_view personality, bool loadIfExists)
    : TBuildConfiguration(fileName, {}, nullptr), FPersonality(personality) {
    if (loadIfExists && FileExists(fileName)) {
        FProjectFile = ProjectOpen(fileName);
        FPersonality = FProjectFile->GetPersonality();
        Load(*FProjectFile);
    } else {
        FProjectFile = ProjectCreate(fileName, personality, "OptionSet");
    }
}

std::string TNamedOptionSet::RelativeFilename(ICustomProject& project) {
    return ToStoredFileName(project.GetFileName(), FName);
}

std::string TNamedOptionSet::GetImportCondition(ICustomProject& project, const Ref<IBuildConfiguration>& config) {
    return ImportCondition(config ? config->Key() : "", RelativeFilename(project));
}

bool TNamedOptionSet::IsReferencedBy(ICustomProject& project, const Ref<IBuildConfiguration>& config) {
    auto configurations = ConfigurationsOf(&project);
    if (!configurations)
        return false;
    for (auto each : config ? TConfigurationArray{config} : configurations->GetGlobalConfigurations())
        for (; each; each = each->GetParent())
            if (each->HasReference(this))
                return true;
    return false;
}

std::string TNamedOptionSet::GetPersonalityVersion() {
    return IsValid() ? FProjectFile->GetPersonalityVersion() : "";
}

void TNamedOptionSet::SetPersonalityVersion(std::string_view version) {
    if (IsValid())
        FProjectFile->SetPersonalityVersion(version);
}

void TNamedOptionSet::SetContents(std::string_view xml) {
    try {
        FProjectFile = ProjectCreateFromXml(FName, FPersonality, xml);
        FIfNotValidWhy.clear();
    } catch (const std::exception& error) {
        FProjectFile = nullptr;
        FIfNotValidWhy = error.what();
        return;
    }
    Load(*FProjectFile);
    MarkProjectsModified();
}

void TNamedOptionSet::SaveToFile() {
    if (!IsValid())
        return;
    FProjectFile->SetPersonality(FPersonality);
    Save(*FProjectFile);
}

void TNamedOptionSet::Save(IMSProjectFile& projectFile) {
    if (!IsValid())
        return;
    SaveAsDefaults(projectFile);
    projectFile.SaveToFile(FName);
}

void TNamedOptionSet::Edit(const std::function<bool()>& edit) {
    if (!IsValid())
        return;
    const auto document = FProjectFile;
    document->PreserveProject();
    TFinally takeBack([&, properties = FProperties, modified = FModified] {
        FProperties = properties;
        FModified = modified;
        document->RestoreProject();
    });
    if (!edit())
        return;
    SaveToFile();
    takeBack.Dismiss();
    document->DiscardPreserved();
    MarkProjectsModified();
}

void TNamedOptionSet::MarkProjectsModified() {
    for (TBaseProject* project : ProjectList())
        if (IsReferencedBy(*project->GetProjectIntf()))
            project->SetProjectState(project->GetProjectState() | TProjectState::ModSinceCompile);
}

std::string OptionsetFilter() {
    return Format("Option sets (*%s)|*%s|All Files (*.*)|*.*", OptionSetExt, OptionSetExt);
}

Ref<IOptionSet> NewOptionSet(std::string_view personality, std::string_view fileName, bool loadIfExists) {
    auto services = PersonalityServices();
    std::optional<std::string> chosen(personality);
    if (personality.empty() || !services->PersonalityExists(personality)) {
        TStrings candidates = services->GetPersonalities();
        std::erase_if(candidates, [&](const std::string& each) { return !services->FindTrait<IOptionSetTrait>(each); });
        chosen = SelectPersonalityDlg(candidates);
    }
    auto trait = chosen ? services->FindTrait<IOptionSetTrait>(*chosen) : nullptr;
    return trait ? trait->CreateOptionSet(fileName, loadIfExists) : nullptr;
}

Ref<IOptionSet> FindOpenOptionSet(std::string_view fileName) {
    for (const auto& optionSet : OpenOptionSets)
        if (optionSet && SameFileName(optionSet->GetFilename(), fileName))
            return optionSet.Lock();
    return nullptr;
}

Ref<IOptionSet> OpenNamedOptionSet(std::string_view fileName, bool prompt, bool mustExist, std::string_view title) {
    const std::string path = prompt ? FileDialogFor(fileName, title).Open().value_or("") : ExpandFileName(fileName);
    if (path.empty() || (mustExist && !FileExists(path)))
        return nullptr;
    auto optionSet = FindOpenOptionSet(path);
    if (!optionSet) {
        optionSet = New<TNamedOptionSet>(path, PersonalityServices()->GetCurrentPersonality(), true);
        Remember(optionSet);
    }
    return optionSet;
}

bool SaveNamedOptionSet(const Ref<IOptionSet>& optionSet, bool prompt, std::string_view title) {
    if (!prompt)
        return false;
    const std::string oldName = optionSet->GetName();
    TFileDialog dialog = FileDialogFor(oldName, title);
    dialog.FileName = ExtractFileName(oldName);
    dialog.DefaultExt = OptionSetExt;
    const auto fileName = dialog.Save();
    if (!fileName)
        return false;
    if (!optionSet->IsValid())
        throw EProjectFileException(optionSet->IfNotValidWhy());

    const auto overwritten = FindOpenOptionSet(*fileName);
    optionSet->SetName(*fileName);
    TFinally keepName([&] { optionSet->SetName(oldName); });
    optionSet->SaveToFile();
    keepName.Dismiss();
    if (overwritten && overwritten != optionSet)
        overwritten->SetContents(ReadDocumentFile(*fileName));
    Remember(optionSet);
    return true;
}

bool SaveConfigurationToOptionSet(IBuildConfiguration& config, std::string_view personality) {
    auto optionSet = NewOptionSet(personality, {}, true);
    if (!optionSet)
        return false;
    config.AssignTo(*optionSet, TPropertyAssignType::ReplaceAll);
    return SaveNamedOptionSet(optionSet, true);
}

}  // namespace tavrin
