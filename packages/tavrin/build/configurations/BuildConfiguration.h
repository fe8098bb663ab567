#pragma once

#include <map>

#include "tavrin/build/configurations/PropertyGroup.h"

namespace tavrin {

/// What a configuration asks of the collection that owns it, beyond the collection's own interface: it reports its
/// changes, has its name checked against the others' and has the option sets it refers to opened.
struct IConfigurationOwner : virtual IProjectBuildConfigurations {
    using TConfig = const Ref<IBuildConfiguration>&;

    /// Throws EDuplicateConfiguration if another one has it as its name or key.
    virtual void ValidateName(std::string_view name, TConfig renamed = {}) = 0;
    virtual void ItemAdded(TConfig item, TConfig parent, int index) = 0;
    virtual void ItemMoved(TConfig config, int oldIndex, int newIndex) = 0;
    virtual void ItemRemoved(TConfig item, TConfig parent) = 0;
    virtual void ItemRenamed(TConfig config, std::string_view oldName, std::string_view newName) = 0;
    virtual void OptionValueChanged(TConfig config, const Ref<IOTAProjectOption>& option) = 0;
    /// The option set of that file, which must exist; null if it does not. Throws EProjectFileException.
    virtual Ref<IOptionSet> OpenOptionSet(std::string_view fileName) = 0;
};

/// A property group that inherits. It owns its children, its parts for platforms and files, and its references.
class TBuildConfiguration : public TPropertyGroup, public virtual IBuildConfiguration {
public:
    TBuildConfiguration(std::string_view name, std::string_view key, TWeak<IConfigurationOwner> owner)
        : TPropertyGroup(name), FOwner(std::move(owner)), FKey(key) {}

    std::string Key() override { return FKey; }
    void SetName(std::string_view name) override;
    std::string GetGroupCondition() override;
    /// Only if its children are empty too, and it has no references.
    bool IsEmpty() override;

    // Values

    std::string GetValue(std::string_view name) override { return GetValue(name, true); }
    std::string GetValue(std::string_view name, bool includeInherited) override;
    std::string InheritedValue(std::string_view name) override;
    void SetValue(std::string_view name, std::string_view value) override;
    bool IsOverride(std::string_view name) override { return HasValue(name); }
    void RemoveOverride(std::string_view name) override { StoreValue(name, {}); }
    bool GetBoolean(std::string_view name, bool includeInherited = true) override;
    void SetBoolean(std::string_view name, bool value) override;
    int GetInt(std::string_view name, bool includeInherited = true) override;
    void SetInt(std::string_view name, int value) override { SetValue(name, std::to_string(value)); }

    TStrings GetValues(std::string_view name, bool includeInherited = true) override;
    TStrings InheritedValues(std::string_view name, bool force = false) override;
    bool ContainsValue(std::string_view name, std::string_view value) override;
    void SetValues(std::string_view name, const TStrings& values) override;
    void InsertValues(std::string_view name, const TStrings& values, int index = -1) override;
    void RemoveValues(std::string_view name, const TStrings& values) override;
    void SetMerged(std::string_view name, bool merged) override;

    // The tree

    Ref<IOTABuildConfiguration> Parent() override { return GetParent(); }
    std::vector<Ref<IOTABuildConfiguration>> Children() override { return {FChildren.begin(), FChildren.end()}; }
    Ref<IBuildConfiguration> GetParent() override { return FParent.Get(); }
    void SetParent(const Ref<IBuildConfiguration>& parent) override;
    TConfigurationArray GetChildren() override { return FChildren; }
    bool GetActive() override;
    void Delete(bool confirm) override;

    std::string GetPlatform() override { return {}; }
    Ref<IBuildConfiguration> GetPlatformConfiguration(std::string_view platform) override;
    void SetPlatformConfiguration(std::string_view platform, IBuildConfiguration& values) override;

    Ref<ILocalOverride> GetLocalOverride(std::string_view fileName) override;
    void SetLocalOverride(std::string_view fileName, const Ref<ILocalOverride>& local) override;
    bool HasLocalOverride(std::string_view fileName) override { return FLocals.contains(fileName); }
    TLocalOverrideArray GetLocalOverrides() override;

    TOptionSetArray GetReferences() override { return FOptionSets; }
    bool HasOptionSets() override { return !FOptionSets.empty(); }
    bool HasReference(const Ref<IOptionSet>& optionSet) override { return OptionSetIndex(optionSet) >= 0; }
    void AddReference(const Ref<IOptionSet>& optionSet, int index = -1) override;
    void RemoveReference(const Ref<IOptionSet>& optionSet, bool confirm) override;

    // The file

    /// An option set that cannot be opened is reported and dropped.
    void Load(IMSProjectFile& projectFile, std::string_view condition = {}) override;
    void Save(IMSProjectFile& projectFile) override;
    void SaveAsDefaults(IMSProjectFile& projectFile) override;

protected:
    Ref<ICustomProject> GetProject() const;
    virtual bool IsOptionSet() const { return false; }

    void ValidateName(std::string_view name) override;
    void ValueChanged(std::string_view name) override;
    void ReadProperty(TPropData property) override;
    bool ShouldSaveProperty(std::string_view name) override;
    void WriteProperty(IMSProjectFile& projectFile, const TPropData& property) override;

    TWeak<IConfigurationOwner> FOwner;
    TWeak<TBuildConfiguration> FParent;

private:
    using TSources = std::vector<Ref<IBuildConfiguration>>;

    TSources InheritsFrom();
    void StoreValue(std::string_view name, std::string_view value);
    int OptionSetIndex(const Ref<IOptionSet>& optionSet) const;
    void ReferencesChanged();
    void LoadReferences(ICustomProject& project);
    void SaveReferences(IMSProjectFile& projectFile, ICustomProject& project);

    std::string FKey;
    TConfigurationArray FChildren;
    std::map<std::string, Ref<IBuildConfiguration>, std::less<>> FPlatforms;
    std::map<std::string, Ref<ILocalOverride>, std::less<>> FLocals;
    TOptionSetArray FOptionSets;
    bool FSaveToDefaults = false;
};

}  // namespace tavrin
