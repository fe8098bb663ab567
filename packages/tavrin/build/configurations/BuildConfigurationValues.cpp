#include "tavrin/build/configurations/BuildConfiguration.h"

#include <algorithm>

#include "base/Format.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/options/OptionArguments.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

/// The option of that name that the option manager answers; throws while none is offered.
Ref<IOTAProjectOption> OptionNamed(std::string_view name) {
    if (TOptionManager* manager = OfferedOptionManager())
        return manager->GetOption(name);
    return As<TOptionManager>(QuorvelIDEServices)->GetOption(name);
}

/// An option, as far as it decides how its values are compared and split.
class TValueRules {
public:
    explicit TValueRules(std::string_view name)
        : FOption(OptionNamed(name)), FList(Supports<IOTAListArgument>(FOption->Argument())) {}

    IOTAProjectOption& Option() const { return *FOption; }
    bool IsList() const { return FList != nullptr; }
    bool AllowsMerging() const { return FList && FList->AllowsMerging(); }
    /// The item that stands for the inherited ones in a project file.
    std::string SelfReference() const { return Concat({"$(", FOption->Name(), ")"}); }

    const TValueRules& RequireList() const {
        if (!FList)
            throw ERequiresListArgument(FOption->Name());
        return *this;
    }

    TStrings Items(std::string_view text) const { return text.empty() ? TStrings{} : Split(text, Delimiter()); }
    std::string Text(const TStrings& items) const { return Join(items, Delimiter()); }

    bool Same(std::string_view a, std::string_view b) const { return HoldsPaths(*FOption) ? a == b : SameText(a, b); }
    TStrings::const_iterator Find(const TStrings& items, std::string_view value) const {
        return std::ranges::find_if(items, [&](const std::string& item) { return Same(item, value); });
    }
    bool Contains(const TStrings& items, std::string_view value) const { return Find(items, value) != items.end(); }

private:
    std::string Delimiter() const { return {RequireList().FList->ValueDelimiter()}; }

    Ref<IOTAProjectOption> FOption;
    Ref<IOTAListArgument> FList;
};

}  // namespace

/// All that it takes values from, nearest first.
auto TBuildConfiguration::InheritsFrom() -> TSources {
    TSources sources(FOptionSets.rbegin(), FOptionSets.rend());
    const std::string platform = GetPlatform();
    for (TBuildConfiguration* ancestor = FParent.Get(); ancestor; ancestor = ancestor->FParent.Get()) {
        if (!platform.empty() && ancestor != FParent.Get())
            sources.push_back(ancestor->GetPlatformConfiguration(platform));
        sources.push_back(ancestor);
        sources.insert(sources.end(), ancestor->FOptionSets.rbegin(), ancestor->FOptionSets.rend());
    }
    return sources;
}

std::string TBuildConfiguration::GetValue(std::string_view name, bool includeInherited) {
    std::string value = TPropertyGroup::GetValue(name);
    if (!includeInherited)
        return value;
    const TValueRules rules(name);
    if (rules.IsList())
        value = rules.Text(GetValues(name));
    else if (value.empty())
        value = InheritedValue(name);
    return value.empty() && !IsOptionSet() ? rules.Option().DefaultValue() : value;
}

std::string TBuildConfiguration::InheritedValue(std::string_view name) {
    for (const auto& source : InheritsFrom())
        if (std::string value = source->GetValue(name); !value.empty())
            return value;
    return {};
}

void TBuildConfiguration::StoreValue(std::string_view name, std::string_view value) {
    const TValueRules rules(name);
    if (!rules.Option().Changing(value))
        return;
    if (!IsOptionSet()) {
        const bool inherits = std::ranges::any_of(InheritsFrom(), [&](auto& source) { return source->HasValue(name); });
        if (rules.Same(value, inherits ? InheritedValue(name) : rules.Option().DefaultValue()))
            value = {};
    }
    TPropertyGroup::SetValue(name, value);
}

void TBuildConfiguration::SetValue(std::string_view name, std::string_view value) {
    if (const TValueRules rules(name); rules.IsList() && GetMerged(name))
        SetValues(name, rules.Items(value));
    else
        StoreValue(name, value);
}

bool TBuildConfiguration::GetBoolean(std::string_view name, bool includeInherited) {
    const std::string text = GetValue(name, includeInherited);
    if (auto value = text.empty() ? false : TryStrToBool(text))
        return *value;
    throw EConvertError(Format("'%s' is not a valid boolean value", text));
}

void TBuildConfiguration::SetBoolean(std::string_view name, bool value) {
    SetValue(name, MSBoolStrs[value]);
}

int TBuildConfiguration::GetInt(std::string_view name, bool includeInherited) {
    try {
        return StrToInt(GetValue(name, includeInherited));
    } catch (const EConvertError& error) {
        throw EInvalidOptionValue(name, error.what());
    }
}

void TBuildConfiguration::ValueChanged(std::string_view name) {
    const auto option = OptionNamed(name);
    if (option)
        SendServiceEvent(&IConfigurationEvents::EvOptionValueChange, option, Supports<IOTAProject>(GetProject()));
    if (FOwner)
        FOwner->OptionValueChanged(this, option);
}

// Lists

TStrings TBuildConfiguration::GetValues(std::string_view name, bool includeInherited) {
    TStrings items = TValueRules(name).RequireList().Items(TPropertyGroup::GetValue(name));
    if (includeInherited)
        std::ranges::move(InheritedValues(name), std::back_inserter(items));
    return items;
}

TStrings TBuildConfiguration::InheritedValues(std::string_view name, bool force) {
    TValueRules(name).RequireList();
    TStrings items;
    if (!force && !GetMerged(name))
        return items;
    for (const auto& source : InheritsFrom()) {
        std::ranges::move(source->GetValues(name, false), std::back_inserter(items));
        if (!source->GetMerged(name))
            break;
    }
    return items;
}

bool TBuildConfiguration::ContainsValue(std::string_view name, std::string_view value) {
    return TValueRules(name).Contains(GetValues(name), value);
}

void TBuildConfiguration::SetValues(std::string_view name, const TStrings& values) {
    const TValueRules rules(name);
    const TStrings inherited = InheritedValues(name);
    TStrings own = values;
    std::erase_if(own, [&](const std::string& item) { return item.empty() || rules.Contains(inherited, item); });
    StoreValue(name, rules.Text(own));
}

void TBuildConfiguration::InsertValues(std::string_view name, const TStrings& values, int index) {
    const TValueRules rules(name);
    TStrings own = GetValues(name, false);
    for (const std::string& value : values)
        if (!rules.Contains(own, value))
            own.insert(index < 0 || index > std::ssize(own) ? own.end() : own.begin() + index, value);
    SetValues(name, own);
}

void TBuildConfiguration::RemoveValues(std::string_view name, const TStrings& values) {
    const TValueRules rules(name);
    TStrings own = GetValues(name, false);
    for (const std::string& value : values)
        if (auto found = rules.Find(own, value); found != own.end())
            own.erase(found);
    SetValues(name, own);
}

void TBuildConfiguration::SetMerged(std::string_view name, bool merged) {
    if (TValueRules(name).AllowsMerging())
        TPropertyGroup::SetMerged(name, merged);
}

// Values in the file

void TBuildConfiguration::ReadProperty(TPropData property) {
    if (const TValueRules rules(property.Name); rules.AllowsMerging()) {
        TStrings items = rules.Items(property.Value);
        auto isReference = [&](const std::string& item) { return SameText(TrimView(item), rules.SelfReference()); };
        property.Merged = std::erase_if(items, isReference) > 0;
        property.Value = rules.Text(items);
        if (property.Merged && property.Value.empty())
            return;
    }
    TPropertyGroup::ReadProperty(std::move(property));
}

bool TBuildConfiguration::ShouldSaveProperty(std::string_view name) {
    return !FSaveToDefaults || !OptionNamed(name)->ExcludeFromDefaultSave();
}

void TBuildConfiguration::WriteProperty(IMSProjectFile& projectFile, const TPropData& property) {
    TPropData written = property;
    if (const TValueRules rules(property.Name); property.Merged && rules.AllowsMerging())
        written.Value = rules.Text({property.Value, rules.SelfReference()});
    TPropertyGroup::WriteProperty(projectFile, written);
}

}  // namespace tavrin
