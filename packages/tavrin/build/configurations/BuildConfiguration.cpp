#include "tavrin/build/configurations/BuildConfiguration.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/configurations/ConfigurationLayout.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// Has its parent's name, and is not among its children.
class TSubConfiguration : public TBuildConfiguration {
public:
    TSubConfiguration(std::string_view key, TWeak<IConfigurationOwner> owner) : TBuildConfiguration({}, key, owner) {}

    std::string GetName() override { return FParent ? FParent->GetName() : ""; }
    void SetName(std::string_view) override {}
    void SetParent(const Ref<IBuildConfiguration>& parent) override { FParent = Supports<TBuildConfiguration>(parent); }
};

class TPlatformConfiguration : public TSubConfiguration {
public:
    TPlatformConfiguration(TWeak<IConfigurationOwner> owner, TBuildConfiguration& parent, std::string_view platform)
        : TSubConfiguration(Concat({parent.Key(), "_", platform}), owner), FPlatform(platform) {
        FParent = &parent;
    }

    std::string GetPlatform() override { return FPlatform; }

    Ref<IBuildConfiguration> GetPlatformConfiguration(std::string_view platform) override {
        return FParent->GetPlatformConfiguration(platform);
    }

private:
    std::string FPlatform;
};

class TLocalOverride : public TSubConfiguration, public virtual ILocalOverride {
public:
    TLocalOverride(TWeak<IConfigurationOwner> owner, std::string_view fileName)
        : TSubConfiguration({}, owner), FTargetFilename(fileName) {}

    std::string Key() override { return ParentKey() + FTargetFilename; }
    std::string ParentKey() override { return FParent ? FParent->Key() : ""; }
    std::string GetTargetFilename() override { return FTargetFilename; }
    void SetTargetFilename(std::string_view fileName) override { FTargetFilename = fileName; }

    std::string GetGroupCondition() override {
        const auto project = GetProject();
        return LocalOverrideCondition(ParentKey(),
                                      ToStoredFileName(project ? project->GetFileName() : "", FTargetFilename));
    }

private:
    std::string FTargetFilename;
};

}  // namespace

Ref<ICustomProject> TBuildConfiguration::GetProject() const {
    return FOwner ? FOwner->GetProject() : nullptr;
}

std::string TBuildConfiguration::GetGroupCondition() {
    return ValueGroupCondition(FKey);
}

bool TBuildConfiguration::IsEmpty() {
    return TPropertyGroup::IsEmpty() && FOptionSets.empty() &&
           std::ranges::all_of(FChildren, &IBuildConfiguration::IsEmpty);
}

void TBuildConfiguration::SetName(std::string_view name) {
    const std::string oldName = FName;
    TPropertyGroup::SetName(TrimView(name));
    if (FName != oldName && FOwner)
        FOwner->ItemRenamed(this, oldName, FName);
}

void TBuildConfiguration::ValidateName(std::string_view name) {
    ValidConfigurationName(name);
    if (FOwner)
        FOwner->ValidateName(name, this);
}

// The tree

void TBuildConfiguration::SetParent(const Ref<IBuildConfiguration>& parent) {
    const Ref<IBuildConfiguration> self = this;
    if (parent == GetParent())
        return;
    for (auto ancestor = parent; ancestor; ancestor = ancestor->GetParent())
        if (ancestor == self)
            throw EInvalidOperation(Format("Configuration \"%s\" cannot inherit from itself", GetName()));
    if (FParent)
        std::erase(FParent->FChildren, self);
    FParent = Supports<TBuildConfiguration>(parent);
    if (FParent)
        FParent->FChildren.push_back(self);
}

bool TBuildConfiguration::GetActive() {
    return FOwner && FOwner->GetActiveConfiguration() == this;
}

void TBuildConfiguration::Delete(bool confirm) {
    if (FOwner)
        FOwner->Remove(this, confirm);
}

Ref<IBuildConfiguration> TBuildConfiguration::GetPlatformConfiguration(std::string_view platform) {
    if (platform.empty())
        return this;
    auto& config = FPlatforms[std::string(platform)];
    if (!config)
        config = New<TPlatformConfiguration>(FOwner, *this, platform);
    return config;
}

void TBuildConfiguration::SetPlatformConfiguration(std::string_view platform, IBuildConfiguration& values) {
    values.AssignTo(*GetPlatformConfiguration(platform), TPropertyAssignType::ReplaceAll);
}

Ref<ILocalOverride> TBuildConfiguration::GetLocalOverride(std::string_view fileName) {
    if (!HasLocalOverride(fileName))
        SetLocalOverride(fileName, New<TLocalOverride>(FOwner, fileName));
    return FLocals.find(fileName)->second;
}

void TBuildConfiguration::SetLocalOverride(std::string_view fileName, const Ref<ILocalOverride>& local) {
    const auto old = FLocals.extract(std::string(fileName));
    if (old)
        old.mapped()->SetParent(nullptr);
    if (local) {
        local->SetParent(this);
        FLocals.emplace(fileName, local);
    }
    if ((old || local) && FOwner)
        FOwner->Modified();
}

TLocalOverrideArray TBuildConfiguration::GetLocalOverrides() {
    TLocalOverrideArray locals;
    for (const auto& [fileName, local] : FLocals)
        locals.push_back(local);
    return locals;
}

// Option sets

int TBuildConfiguration::OptionSetIndex(const Ref<IOptionSet>& optionSet) const {
    int index = static_cast<int>(FOptionSets.size()) - 1;
    while (index >= 0 && !SameFileName(FOptionSets[index]->GetFilename(), optionSet->GetFilename()))
        --index;
    return index;
}

void TBuildConfiguration::AddReference(const Ref<IOptionSet>& optionSet, int index) {
    const int count = static_cast<int>(FOptionSets.size());
    if (const int existing = OptionSetIndex(optionSet); existing >= 0) {
        index = std::min(index, count - 1);
        if (index < 0 || index == existing)
            return;
        std::swap(FOptionSets[index], FOptionSets[existing]);
        if (FOwner)
            FOwner->ItemMoved(this, existing, index);
    } else {
        index = index < 0 ? count : std::min(index, count);
        FOptionSets.insert(FOptionSets.begin() + index, optionSet);
        if (FOwner)
            FOwner->ItemAdded(optionSet, this, index);
    }
    ReferencesChanged();
}

void TBuildConfiguration::RemoveReference(const Ref<IOptionSet>& optionSet, bool confirm) {
    if (!HasReference(optionSet))
        return;
    if (confirm && !Confirm(Format("Remove reference to \"%s\"?", ExtractFileName(optionSet->GetFilename()))))
        return;
    const Ref<IOptionSet> removed = FOptionSets.at(OptionSetIndex(optionSet));
    std::erase(FOptionSets, removed);
    if (FOwner)
        FOwner->ItemRemoved(removed, this);
    ReferencesChanged();
}

void TBuildConfiguration::ReferencesChanged() {
    MarkModified();
    if (FOwner)
        FOwner->MarkModifiedForRebuild();
}

// The file

void TBuildConfiguration::Load(IMSProjectFile& projectFile, std::string_view condition) {
    TPropertyGroup::Load(projectFile, condition);
    if (auto project = GetProject())
        LoadReferences(*project);
}

void TBuildConfiguration::LoadReferences(ICustomProject& project) {
    const TStrings files = SplitList(TPropertyGroup::GetValue(CfgDependentOnProperty));
    Remove(CfgDependentOnProperty);
    const TOptionSetArray keptOpen = std::exchange(FOptionSets, {});
    for (const std::string& file : files) {
        try {
            auto optionSet = FOwner->OpenOptionSet(FromStoredFileName(project.GetFileName(), file));
            if (!optionSet)
                throw EProjectFileException("File not found");
            if (!HasReference(optionSet))
                FOptionSets.push_back(optionSet);
        } catch (const EProjectFileException& error) {
            ShowError(Format(
                "Option set \"%s\" cannot be loaded. It has been removed from project \"%s\".\nError message: %s",
                NativePath(file), project.GetFileName(), error.what()));
            FOwner->MarkProjectModified();
        }
    }
}

void TBuildConfiguration::Save(IMSProjectFile& projectFile) {
    TPropertyGroup::Save(projectFile);
    if (auto project = GetProject(); project && HasOptionSets() && !FSaveToDefaults)
        SaveReferences(projectFile, *project);
}

void TBuildConfiguration::SaveReferences(IMSProjectFile& projectFile, ICustomProject& project) {
    xml::TProjectNode& root = As<IProjectNodeAccess>(&projectFile)->GetProjectNode();
    xml::TPropertyGroup& group = *root.GetPropertyGroup(GetGroupCondition(), true);
    TStrings files;
    for (const auto& optionSet : FOptionSets) {
        files.push_back(optionSet->RelativeFilename(project));
        root.AddImport(files.back(), optionSet->GetImportCondition(project, this)).SetIndex(group.GetIndex());
    }
    group.AddProperty(CfgDependentOnProperty, {}, Join(files, ";"));
}

void TBuildConfiguration::SaveAsDefaults(IMSProjectFile& projectFile) {
    TScopedValue defaults(FSaveToDefaults, true);
    TBuildConfiguration::Save(projectFile);
}

}  // namespace tavrin
