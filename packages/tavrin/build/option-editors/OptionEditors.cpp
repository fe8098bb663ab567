/*
 * Makes the row of a single option and chooses its class from a registry. The row keeps no copy of
 * the value: it reads and writes the configuration under the option's name. Its sub-rows, for
 * inherited values, a gathered option and child options, come from CreateOptionEditor again with a
 * changed context, so they get their special classes as well. The registry is shared by all rows
 * and has to be filled before rows are made, or they become plain TOptionEditor rows.
 */
#include "tavrin/build/option-editors/OptionEditors.h"

#include <algorithm>
#include <ranges>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/options/OptionArguments.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

namespace {

using enum TPropertyDisplayOption;

struct TRegistration {
    TOptionEditorClass Class;
    std::string Name;
    TOTAOptionArgumentTypes Types;
};

std::vector<TRegistration> Registrations;

const TRegistration* FindRegistration(std::string_view name, TOTAOptionArgumentType type) {
    // Searched from the back, so a later registration wins over an earlier one that also fits. An
    // empty name matches just those registered without a name.
    for (const TRegistration& each : Registrations | std::views::reverse)
        if (each.Name == name && (each.Types.Empty() || each.Types.Has(type)))
            return &each;
    return nullptr;
}

// The sub-row for a gathered environment option. It looks the value up at each call and has none
// if the personality has no such options or the editor names no option.
class TEnvOptionProperty : public virtual IProperty {
public:
    TEnvOptionProperty(std::optional<TCompilerEnvOption> id, std::string personality, std::string platform)
        : FId(id), FPersonality(std::move(personality)), FPlatform(std::move(platform)) {}

    std::string GetName() override { return "From environment options"; }
    TPropertyAttributes GetAttributes() override {
        return {TPropertyAttribute::ReadOnly, TPropertyAttribute::DisplayReadOnly};
    }
    std::optional<std::string> GetEditValue() override {
        const auto options = GetCompilerEnvOptions(FPersonality);
        return options && FId ? std::optional(options->GetValue(*FId, FPlatform)) : std::nullopt;
    }

private:
    std::optional<TCompilerEnvOption> FId;
    std::string FPersonality, FPlatform;
};

}  // namespace

TOptionEditor::TOptionEditor(const TOptionContext& context)
    : FOption(context.Option),
      FProject(context.Project),
      FConfig(context.Config),
      FDisplay(context.Display),
      FInherited(context.AsInherited) {
    // An option set shows its own values alone, so what it does not set reads "(not set)". The
    // changed flags also pass to child rows and to Context.
    if (InOptionSet())
        FDisplay -= FullEvaluate;
    if (!ValidForCurrentPlatform())
        FDisplay |= ReadOnly;
}

bool TOptionEditor::ValidForCurrentPlatform() const {
    // Without a configuration there is no platform to conflict with, so the option counts as
    // valid.
    return !FConfig || FOption->SupportsPlatform(FConfig->GetPlatform(), FProject);
}

bool TOptionEditor::InOptionSet() const {
    return Supports<IOptionSet>(FConfig) != nullptr;
}

bool TOptionEditor::ShowsGatheredValues() const {
    return FDisplay.Has(FullEvaluate) && !FDisplay.Has(NoAggregateValues);
}

std::string TOptionEditor::GetName() {
    // The row above already bears the option's name, so this one tells the source. SetDisplayName
    // has no effect on it.
    if (FInherited)
        return Format("Value from \"%s\"", DisplayNameOf(*FConfig));
    return FDisplayName.empty() ? FOption->Description() : FDisplayName;
}

std::string TOptionEditor::GetDescription() {
    std::string text = FOption->LongDescription().empty() ? FOption->Description() : FOption->LongDescription();
    const auto enumeration = Supports<IOTAEnumerationArgument>(FOption->Argument());
    // For an enumeration the stored default is turned into its description, the word that the user
    // sees in the list.
    if (const std::string value = FOption->DefaultValue(); !value.empty())
        text += Format(" (default: %s)", enumeration ? enumeration->ValueDescription(value) : value);
    if (enumeration) {
        text += text.empty() ? "Allowed values:" : "\nAllowed values:";
        for (const auto& item : enumeration->Values())
            text += "\n\t" + item.Description + (item.LongDescription.empty() ? "" : ": " + item.LongDescription);
    }
    return text;
}

TPropertyStyle TOptionEditor::GetStyle() {
    const auto& options = EnvironmentOptions();
    TPropertyStyle style;
    if (!FOption->Children().empty())
        style.NameColor = options.ObjInspReferenceColor.GetColor();
    else if (FInherited)
        style.NameColor = options.ObjInspSubPropColor.GetColor();
    // Greys the "(not set)" that ConfiguredValue gives in this mode.
    if (!FDisplay.Has(FullEvaluate) && FConfig && !FConfig->HasValue(FOption->Name()))
        style.ValueColor = clGrayText;
    return style;
}

bool TOptionEditor::GetIsDefault() {
    // Without ShowOverrideState or a configuration the row counts as default, whatever it holds.
    return !(FDisplay.Has(ShowOverrideState) && FConfig && FConfig->IsOverride(FOption->Name()));
}

TPropertyAttributes TOptionEditor::GetAttributes() {
    TPropertyAttributes attributes;
    // Asking for these rows also creates them, if the editor gathers anything.
    bool expands = EnvOptionProperty() || AggregateProperty();
    if (FDisplay.Has(ReadOnly)) {
        attributes = {TPropertyAttribute::ReadOnly, TPropertyAttribute::DisplayReadOnly};
    } else {
        // Inheritance and children make just a writable row expand; a read-only one expands for
        // gathered values alone.
        const bool inherits = FConfig && (FConfig->GetParent() || FConfig->HasOptionSets());
        expands = expands || (inherits && FDisplay.Has(ShowInheritance)) || !FOption->Children().empty();
    }
    // An inherited row stays closed, in line with GetProperties, which gives it no rows. Otherwise
    // the same chain of parents would open again below it.
    attributes.Set(TPropertyAttribute::SubProperties, expands && !FInherited);
    return attributes;
}

// The value

std::optional<std::string> TOptionEditor::ConfiguredValue() {
    if (!FConfig || !ValidForCurrentPlatform())
        return std::nullopt;
    // No value at all means that it can't be read, which differs from an empty one: GetEditValue
    // replaces the empty value by the gathered one but passes the other on.
    try {
        const bool full = FDisplay.Has(FullEvaluate);
        return full || FConfig->HasValue(FOption->Name()) ? FConfig->GetValue(FOption->Name(), full) : "(not set)";
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> TOptionEditor::GetEditValue() {
    const auto value = ConfiguredValue();
    // A missing value also differs from "" and is returned here. So the gathered value stands in
    // just where the configured one is empty; it is not appended, as it is in TListOptionEditor.
    if (value != "" || !ShowsGatheredValues())
        return value;
    const auto gathered = AggregateProperty() ? AggregateProperty() : EnvOptionProperty();
    return gathered ? gathered->GetValue() : "";
}

std::string TOptionEditor::GetValue() {
    if (!ValidForCurrentPlatform())
        return SupportedPlatformsValue();
    const std::string value = GetEditValue().value_or("");
    // Converted for display alone; GetEditValue gives the paths as they are stored.
    return HoldsPaths(*FOption) ? NativePath(value) : value;
}

std::string TOptionEditor::SupportedPlatformsValue() const {
    TStrings names;
    for (const std::string& platform : PlatformManager().AllPlatforms())
        if (FOption->SupportsPlatform(platform, FProject))
            names.push_back(PlatformManager().GetPlatform(platform)->GetDisplayName());
    return names.empty() ? "" : Format("%s platform only", Join(names, ", "));
}

void TOptionEditor::SetValue(std::string_view value) {
    // The row then shows the text of SupportedPlatformsValue, which must not end up in the
    // configuration.
    if (!ValidForCurrentPlatform())
        return;
    if (!HoldsPaths(*FOption))
        return FConfig->SetValue(FOption->Name(), value);
    // The project file has relative paths with "\".
    TStrings paths = Split(value, ";");
    std::ranges::transform(paths, paths.begin(), [](const std::string& path) { return StoredPath(path); });
    FConfig->SetValue(FOption->Name(), Join(paths, ";"));
}

// The sub-rows

TIPropertyArray TOptionEditor::GetProperties() {
    TIPropertyArray rows;
    // Ends the recursion: the rows that AddInheritedValues makes have no rows of their own.
    if (FInherited)
        return rows;
    if (FDisplay.Has(ShowInheritance))
        AddInheritedValues(rows);
    if (auto gathered = AggregateProperty() ? AggregateProperty() : EnvOptionProperty())
        rows.push_back(gathered);

    TIPropertyArray children;
    // The children take over FDisplay as the constructor left it, so they are read-only if this
    // row is.
    for (const auto& child : FOption->Children())
        children.push_back(CreateOptionEditor({child, FProject, FConfig, FDisplay}));
    SortByName(children);
    rows.insert(rows.end(), children.begin(), children.end());
    return rows;
}

void TOptionEditor::AddInheritedValues(TIPropertyArray& rows) const {
    // Runs from the nearest source to the farthest. For a configuration with the option set S,
    // whose parent P has the option set T, the rows are S, P, T. The configuration itself is
    // skipped, as its value is in the row above. Option sets are read-only here, while a parent
    // can be edited unless this row is read-only.
    for (auto config = FConfig; config; config = config->GetParent()) {
        if (config != FConfig)
            rows.push_back(CreateOptionEditor({FOption, FProject, config, FDisplay, true}));
        for (const auto& optionSet : config->GetReferences())
            rows.push_back(CreateOptionEditor({FOption, FProject, optionSet, FDisplay | ReadOnly, true}));
    }
}

Ref<IProperty> TOptionEditor::AggregateProperty() {
    // Derived editors opt in by implementing the interface. The cast finds it only once the object
    // is fully built, so this must not be called from a constructor.
    auto* aggregator = dynamic_cast<IOptionAggregator*>(this);
    if (!FAggregate && aggregator && !InOptionSet() && !aggregator->OptionName().empty()) {
        // The row is made once and kept. NoAggregateValues stops its value from gathering a
        // further option in turn.
        const auto row = CreateOptionEditor({Service<TOptionManager>()->GetOption(aggregator->OptionName()),
                                             FProject,
                                             FConfig,
                                             {FullEvaluate, ReadOnly, NoShowMerge, NoAggregateValues}});
        // An option "Defines" found under "Compiler" reads "Defines (from Compiler)".
        row->SetDisplayName(Format("%s (from %s)", row->GetName(), aggregator->Location()));
        FAggregate = row;
    }
    return FAggregate;
}

Ref<IProperty> TOptionEditor::EnvOptionProperty() {
    auto* aggregator = dynamic_cast<IEnvOptionAggregator*>(this);
    // The platform is taken once, which is enough because the row's configuration never changes.
    if (!FEnvOption && aggregator && !InOptionSet())
        FEnvOption = New<TEnvOptionProperty>(aggregator->EnvOptionId(), aggregator->Personality(),
                                             FConfig ? FConfig->GetPlatform() : "");
    return FEnvOption;
}

// The registry

void RegisterOptionEditor(TOptionEditorClass editorClass, std::string_view name, TOTAOptionArgumentTypes types) {
    Registrations.push_back({std::move(editorClass), std::string(name), types});
}

void DoneOptionEditors() {
    // Rows made after this are plain text until editors are registered again.
    Registrations.clear();
}

Ref<TOptionEditor> CreateOptionEditor(TOptionContext context) {
    // An option without an argument is looked up under None, the type that InitOptionEditors gives
    // to the boolean editor.
    const auto argument = context.Option->Argument();
    const auto type = argument ? argument->GetType() : TOTAOptionArgumentType::None;
    // A registration under the name is skipped if its types don't include this one; the search by
    // type alone then follows.
    const TRegistration* found = FindRegistration(context.Option->Name(), type);
    if (!found)
        found = FindRegistration({}, type);
    return found ? found->Class(context) : New<TOptionEditor>(context);
}

void SortByName(TIPropertyArray& rows) {
    // The sort is not stable, so rows of equal name may come in any order.
    std::ranges::sort(rows, TLessText(), [](const Ref<IProperty>& row) { return row->GetName(); });
}

std::string DisplayNameOf(IBuildConfiguration& config) {
    return Supports<IOptionSet>(&config) ? ExtractFileName(config.GetName()) : config.GetName();
}

}  // namespace tavrin
