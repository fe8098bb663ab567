#pragma once

#include <functional>

#include "controls/Property.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/build/options/TasksIntf.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"

/// The rows that show the options of a configuration in an inspector list, and the choice of a class for each.
namespace tavrin {

struct IBuildConfiguration;

struct EOptionEditorsError : ENonAIRException {
    using ENonAIRException::ENonAIRException;
};

enum class TPropertyDisplayOption {
    /// The value with inheritance and default, not only the configuration's own.
    FullEvaluate,
    ReadOnly,
    /// The inherited values are sub-rows.
    ShowInheritance,
    /// A value that the configuration sets itself stands out.
    ShowOverrideState,
    /// A list has no "Inherit" row.
    NoShowMerge,
    /// The gathered value is no part of the one shown.
    NoAggregateValues,
};
using TPropertyDisplayOptions = TFlagSet<TPropertyDisplayOption>;

/// For an editor whose value also gathers that of another option.
struct IOptionAggregator : virtual IInterface {
    virtual std::string OptionName() = 0;
    /// Where the user finds that option.
    virtual std::string Location() = 0;
};

/// For an editor whose value also gathers that of an environment option.
struct IEnvOptionAggregator : virtual IInterface {
    virtual std::optional<TCompilerEnvOption> EnvOptionId() = 0;
    virtual std::string Personality() = 0;
};

struct TOptionContext {
    Ref<IOTAProjectOption> Option;
    /// These two may be null.
    Ref<ICustomProject> Project;
    Ref<IBuildConfiguration> Config;
    TPropertyDisplayOptions Display;
    /// The row stands below another, for a value which that one inherits.
    bool AsInherited = false;
};

/// One option in one configuration, as plain text. A change goes into the configuration at once.
class TOptionEditor : public virtual IProperty {
public:
    explicit TOptionEditor(const TOptionContext& context);

    std::string GetName() override;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    std::string GetValue() override;
    void SetValue(std::string_view value) override;
    TIPropertyArray GetProperties() override;
    bool GetIsDefault() override;
    std::string GetDescription() override;
    TPropertyStyle GetStyle() override;

    void SetDisplayName(std::string name) { FDisplayName = std::move(name); }
    /// The read-only rows of the gathered values; null without one.
    Ref<IProperty> AggregateProperty();
    Ref<IProperty> EnvOptionProperty();

protected:
    /// Without what is gathered.
    std::optional<std::string> ConfiguredValue();
    bool ShowsGatheredValues() const;
    bool ValidForCurrentPlatform() const;
    bool InOptionSet() const;
    TOptionContext Context() const { return {FOption, FProject, FConfig, FDisplay}; }

    const Ref<IOTAProjectOption> FOption;
    const Ref<ICustomProject> FProject;
    const Ref<IBuildConfiguration> FConfig;
    TPropertyDisplayOptions FDisplay;

private:
    std::string SupportedPlatformsValue() const;
    void AddInheritedValues(TIPropertyArray& rows) const;

    const bool FInherited;
    std::string FDisplayName;
    Ref<IProperty> FAggregate, FEnvOption;
};

using TOptionEditorClass = std::function<Ref<TOptionEditor>(const TOptionContext&)>;
/// For the option of that name or, without one, for all options. No argument types stand for any. A name has the first
/// say, and then the latest registration.
void RegisterOptionEditor(TOptionEditorClass editorClass, std::string_view name, TOTAOptionArgumentTypes types = {});
template <std::derived_from<TOptionEditor> T>
void RegisterOptionEditor(std::string_view name, TOTAOptionArgumentTypes types = {}) {
    RegisterOptionEditor([](const TOptionContext& context) { return New<T>(context); }, name, types);
}
void DoneOptionEditors();

/// The one way to make the row of an option.
Ref<TOptionEditor> CreateOptionEditor(TOptionContext context);
/// Ignores case.
void SortByName(TIPropertyArray& rows);
/// As rows and dialogs call it: an option set goes without its folder.
std::string DisplayNameOf(IBuildConfiguration& config);

}  // namespace tavrin
