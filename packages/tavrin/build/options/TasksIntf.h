#pragma once

#include "base/Event.h"
#include "base/FlagSet.h"
#include "base/Text.h"
#include "plugin-api/Notifier.h"
#include "plugin-api/Options.h"

inline namespace dravel {
struct IOTAProject;
}

/// What is known about the options of a build: a task has groups, a group has options, an option may take an argument.
/// Names are exact, and lists keep the order of adding.
namespace tavrin {

struct ICustomProject;
struct IOTAOptionGroup;
struct IOTAProjectOption;
struct IOTATask;

using TOTAProjectOptionArray = std::vector<Ref<IOTAProjectOption>>;
using TOTAOptionGroupArray = std::vector<Ref<IOTAOptionGroup>>;
using TOTATaskArray = std::vector<Ref<IOTATask>>;

/// Indexed by the Boolean.
inline constexpr const char* MSBoolStrs[] = {"false", "true"};

enum class TOTAOptionArgumentType {
    String,
    StringList,
    Filename,
    FileList,
    Directory,
    DirectoryList,
    Number,
    DecimalNumber,
    Enumeration,
    None
};
using TOTAOptionArgumentTypes = TFlagSet<TOTAOptionArgumentType>;

struct IOTAOptionArgument : virtual IInterface {
    virtual std::string Description() = 0;
    virtual TOTAOptionArgumentType GetType() = 0;
    /// What stands between the switch and the value on a command line.
    virtual std::string Separator() = 0;
};

struct IOTAIntegerArgument : virtual IOTAOptionArgument {
    virtual int64_t LowerLimit() = 0;
    virtual int64_t UpperLimit() = 0;
};

struct IOTAFileNameArgument : virtual IOTAOptionArgument {
    virtual std::string Filter() = 0;
};

struct IOTAListArgument : virtual IOTAOptionArgument {
    /// Whether a configuration may add to the items that it inherits.
    virtual bool AllowsMerging() = 0;
    virtual char ValueDelimiter() = 0;
};

struct TOTAArgumentEnumerationItem {
    std::string Description, LongDescription;
    /// The switches that stand for this value.
    std::string EnabledText;
    std::string Value;
};
using TOTAArgumentEnumeration = std::vector<TOTAArgumentEnumerationItem>;

struct IOTAEnumerationArgument : virtual IOTAOptionArgument {
    virtual const TOTAArgumentEnumeration& Values() = 0;
    /// Ignores case. Empty for a value that no item has.
    virtual std::string ValueDescription(std::string_view value) = 0;
};

/// Whether an option, group or task is to be offered: without a project, and for one.
struct IOTAFilter : virtual IInterface {
    virtual bool ValidFor(std::string_view personality) = 0;
    virtual bool ValidFor(const Ref<IOTAProject>& project, std::string_view platform) = 0;
};

struct IOTAOptionFilter : virtual IInterface {
    virtual void Destroyed() {}
    virtual bool OptionValidFor(IOTAProjectOption& option, std::string_view personality) = 0;
    virtual bool OptionValidFor(IOTAProjectOption& option, const Ref<IOTAProject>& project,
                                std::string_view platform) = 0;
};

struct IOTAOptionGroupFilter : virtual IOTANotifier {
    virtual void GroupDestroyed() {}
    virtual bool GroupValidFor(IOTAOptionGroup& group, std::string_view personality) = 0;
    virtual bool GroupValidFor(IOTAOptionGroup& group, const Ref<IOTAProject>& project, std::string_view platform) = 0;
};

struct IOTATaskFilter : virtual IOTANotifier {
    virtual void TaskDestroyed() {}
    virtual bool TaskValidFor(IOTATask& task, std::string_view personality) = 0;
    virtual bool TaskValidFor(IOTATask& task, const Ref<IOTAProject>& project, std::string_view platform) = 0;
};

struct IOTAProjectOption : virtual IOTAFilter {
    /// That of its MSBuild property.
    virtual std::string Name() = 0;
    virtual std::string Description() = 0;
    virtual std::string LongDescription() = 0;
    virtual std::string DefaultValue() = 0;
    /// Null for a Boolean.
    virtual Ref<IOTAOptionArgument> Argument() = 0;
    virtual bool ArgumentRequired() = 0;
    /// The switches that turn it on, or that lead its argument; and those that turn it off.
    virtual std::string EnabledText() = 0;
    virtual std::string DisabledText() = 0;
    virtual bool Hidden() = 0;
    /// Whether it stays out of the defaults for new projects, and out of option sets.
    virtual bool ExcludeFromDefaultSave() = 0;

    virtual std::string GroupName() = 0;
    virtual std::string TaskName() = 0;
    virtual Ref<IOTAProjectOption> Parent() = 0;
    virtual TOTAProjectOptionArray Children() = 0;

    /// Asked before a configuration stores a value; false refuses it.
    virtual bool Changing(std::string_view value) = 0;
    /// An empty platform stands for the project's, if that has only one.
    virtual bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) = 0;
    virtual int AddFilter(Ref<IOTAOptionFilter> filter) = 0;
    virtual void RemoveFilter(int index) = 0;
};

struct IOTAOptionGroup : virtual IOTAFilter {
    virtual std::string Name() = 0;
    virtual std::string Description() = 0;
    virtual bool Hidden() = 0;
    virtual int GetPageIndex() = 0;
    virtual std::string GetHelpKeyword() = 0;
    virtual void SetHelpKeyword(std::string_view keyword) = 0;

    virtual Ref<IOTAOptionGroup> Parent() = 0;
    virtual TOTAOptionGroupArray Groups() = 0;
    virtual Ref<IOTAOptionGroup> GetGroup(std::string_view name) = 0;
    virtual TOTAProjectOptionArray Options() = 0;
    /// These throw EOptionNotFound and EOptionAlreadyExists.
    virtual Ref<IOTAProjectOption> GetOption(std::string_view name) = 0;
    virtual void AddOption(Ref<IOTAProjectOption> option) = 0;

    virtual bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) = 0;
    virtual int AddFilter(Ref<IOTAOptionGroupFilter> filter) = 0;
    virtual void RemoveFilter(int index) = 0;
};

struct IOTATaskOptionGroup : virtual IOTAOptionGroup {
    virtual std::string TaskName() = 0;
};

struct IOTATask : virtual IOTAFilter {
    /// Called once, when it is registered.
    virtual void Initialize() = 0;

    virtual std::string Name() = 0;
    virtual std::string Description() = 0;
    virtual int GetPageIndex() = 0;
    virtual TStrings GetFileExtensions() = 0;

    virtual TOTAOptionGroupArray Groups() = 0;
    virtual Ref<IOTAOptionGroup> GetGroup(std::string_view name) = 0;
    /// Its own and those of its groups, without their children and subgroups; see CollectOptions.
    virtual TOTAProjectOptionArray GetAllOptions() = 0;
    virtual std::vector<TOTAOptionName> GetAllOptionNames() = 0;
    /// Throws EOptionNotFound.
    virtual Ref<IOTAProjectOption> GetOption(std::string_view name) = 0;
    /// The option that a switch stands for, or none.
    virtual Ref<IOTAProjectOption> FindOption(std::string_view switchText) = 0;

    virtual bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) = 0;
    virtual int AddFilter(Ref<IOTATaskFilter> filter) = 0;
    virtual void RemoveFilter(int index) = 0;
};

}  // namespace tavrin
