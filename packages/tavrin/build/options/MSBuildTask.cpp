/*
 * Turns an XML task file into a task with its groups and options, in two stages.
 * ReadTaskDescription first reads the file into plain structs, touching neither the option manager
 * nor OptionClasses, and puts what goes wrong into Fault instead of throwing it. Initialize then
 * makes the objects on the main thread, from a description handed over by TakeReadAhead or from
 * one it reads itself, and throws the fault if there is one. While making options it looks in
 * OptionClasses for a class registered under the option's name.
 */
#include "tavrin/build/options/MSBuildTask.h"

#include <optional>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/xml/XmlDocument.h"
#include "tavrin/build/options/OptionArguments.h"

namespace tavrin {
namespace {

// Factories by exact option name. MakeOption reads it and RegisterOptionClass fills it without a
// lock, so both belong on one thread.
std::map<std::string, TProjectOptionClass, std::less<>> OptionClasses;

// The fallback also covers text that is no boolean, so a misspelt flag is not reported.
bool ReadFlag(const IXMLNode& node, std::string_view name, bool fallback = false) {
    return TryStrToBool(node.Attribute(name)).value_or(fallback);
}

// Looks at direct children only and keeps their order, which decides the order of groups and
// values.
std::vector<Ref<IXMLNode>> ChildrenNamed(const IXMLNode& node, std::string_view name) {
    auto children = node.ChildNodes();
    std::erase_if(children, [&](const Ref<IXMLNode>& child) { return child->NodeName() != name; });
    return children;
}

std::string ReadName(const IXMLNode& node) {
    std::string name = node.Attribute("Name");
    // Options, groups and tasks are looked up by this name, and a Value element's name is the
    // value itself, so an empty one fails the whole file.
    if (name.empty())
        throw Exception(Format("An element \"%s\" has no name", node.NodeName()));
    return name;
}

TOTAOptionArgumentType ReadArgumentType(const IXMLNode& option) {
    const std::string name = option.FindAttribute("Type").value_or("None");
    // The position in this list is cast to the enumerator below, so the list must keep the order
    // of TOTAOptionArgumentType.
    const int index = IndexText(name, {"String", "StringList", "Filename", "FileList", "Directory", "DirectoryList",
                                       "Number", "DecimalNumber", "Enumeration", "None"});
    if (index < 0)
        throw Exception(Format("Option \"%s\" has the unknown type \"%s\"", ReadName(option), name));
    return static_cast<TOTAOptionArgumentType>(index);
}

// Gives null for the type None, which is how an option without a Type becomes a plain switch.
Ref<IOTAOptionArgument> ReadArgument(const IXMLNode& option) {
    TArgumentInfo info{.Type = ReadArgumentType(option),
                       .Description = option.Attribute("Description"),
                       .Separator = option.Attribute("Separator"),
                       .Filter = option.Attribute("Filter"),
                       .AllowsMerging = ReadFlag(option, "Merge", true),
                       .ValueDelimiter = option.FindAttribute("Delimiter").value_or(";")[0]};
    // A missing or unreadable limit leaves the default, the range of a 32-bit integer. With only a
    // Min of 0, the limits are 0 and 2147483647.
    info.LowerLimit = TryStrToInt64(option.Attribute("Min")).value_or(info.LowerLimit);
    info.UpperLimit = TryStrToInt64(option.Attribute("Max")).value_or(info.UpperLimit);
    for (const auto& item : ChildrenNamed(option, "Value"))
        info.Values.push_back({.Description = item->Attribute("Description"),
                               .LongDescription = item->Attribute("Help"),
                               .EnabledText = item->Attribute("On"),
                               .Value = ReadName(*item)});
    return CreateArgumentInfo(std::move(info));
}

/// A warning is off, on or an error, and stands for some of the compiler's message numbers.
Ref<IOTAOptionArgument> ReadWarningArgument(const IXMLNode& warning) {
    const std::string numbers = warning.Attribute("Messages");
    // Puts the prefix before each number: "5024 5025" with "-vm-" gives "-vm-5024 -vm-5025".
    auto switches = [&](std::string_view prefix) {
        TStrings each = SplitList(numbers, ' ');
        for (std::string& number : each)
            number.insert(0, prefix);
        return Join(each, " ");
    };
    // The columns are description, help, switches and value. True and Error share their switches
    // and differ only in the value.
    return CreateArgumentInfo({.Type = TOTAOptionArgumentType::Enumeration,
                               .Values = {{"True", "", switches("-vm-"), "true"},
                                          {"False", "", switches("-vm"), "false"},
                                          {"Error", "Here the same as True", switches("-vm-"), "error"}}});
}

// Without a Help text the description starts the sentence: "Inline" gives "Inline. It has no
// effect here."
std::string ReadLongDescription(const IXMLNode& node, bool hasEffect) {
    std::string help = node.Attribute("Help");
    if (hasEffect)
        return help;
    return (help.empty() ? node.Attribute("Description") + "." : help) + " It has no effect here.";
}

/// Where an element stands.
struct TPlace {
    // Group is empty for options directly under the task, and ParentOption for those that are no
    // child of another option.
    std::string Task, Group, ParentOption;
};

/// An option as its file describes it; its children are made before it, as they are part of its information.
struct TOptionDescription {
    TOptionInfo Info;
    std::vector<TOptionDescription> Children;
};

struct TGroupDescription {
    TOptionGroupInfo Info;
    std::string Task;
    std::vector<TGroupDescription> Groups;
    std::vector<TOptionDescription> Options;
};

// Declared ahead because ReadOption and ReadOptions call each other, once for each level of
// nesting.
std::vector<TOptionDescription> ReadOptions(const IXMLNode& parent, const TPlace& place);

TOptionDescription ReadOption(const IXMLNode& node, const TPlace& place) {
    const bool isWarning = node.NodeName() == "Warning";
    // A warning has an effect only if it names message numbers, any other option unless the file
    // says NoEffect.
    const bool hasEffect = isWarning ? !node.Attribute("Messages").empty() : !ReadFlag(node, "NoEffect");
    const std::string name = ReadName(node);
    const auto argument = isWarning ? ReadWarningArgument(node) : ReadArgument(node);
    // A warning without a Default is on. An option with neither Default nor argument gets its
    // default of false from TProjectOption's constructor.
    TOptionInfo info{.Name = name,
                     .Description = node.Attribute("Description"),
                     .LongDescription = ReadLongDescription(node, hasEffect),
                     .DefaultValue = node.FindAttribute("Default").value_or(isWarning ? "true" : ""),
                     .Argument = argument,
                     .ArgumentRequired = argument != nullptr,
                     .EnabledText = node.Attribute("On"),
                     .DisabledText = node.Attribute("Off"),
                     .Hidden = ReadFlag(node, "Hidden"),
                     .ExcludeFromDefaultSave = ReadFlag(node, "ExcludeFromDefaultSave"),
                     .GroupName = place.Group,
                     .TaskName = place.Task,
                     .ParentName = place.ParentOption,
                     .Platforms = SplitList(node.Attribute("Platforms"))};
    // The children get this option as parent but stay in the same group. They take the separate
    // name, as info has been moved from by then.
    return {std::move(info), ReadOptions(node, {place.Task, place.Group, name})};
}

// Passes over elements of other names, such as Value and Group, which other functions read.
std::vector<TOptionDescription> ReadOptions(const IXMLNode& parent, const TPlace& place) {
    std::vector<TOptionDescription> options;
    for (const auto& node : parent.ChildNodes())
        if (node->NodeName() == "Option" || node->NodeName() == "Warning")
            options.push_back(ReadOption(*node, place));
    return options;
}

// Calls itself for subgroups. ParentName is the outer group's name, and empty for a group directly
// under the task.
TGroupDescription ReadGroup(const IXMLNode& node, const TPlace& parent) {
    const TPlace place{parent.Task, ReadName(node)};
    TGroupDescription group{.Info = {.Name = place.Group,
                                     .Description = node.Attribute("Description"),
                                     .HelpKeyword = node.Attribute("HelpKeyword"),
                                     .ParentName = parent.Group,
                                     .Hidden = ReadFlag(node, "Hidden"),
                                     .PageIndex = StrToIntDef(node.Attribute("PageIndex"), 0),
                                     .Platforms = SplitList(node.Attribute("Platforms"))},
                            .Task = place.Task};
    for (const auto& subgroup : ChildrenNamed(node, "Group"))
        group.Groups.push_back(ReadGroup(*subgroup, place));
    group.Options = ReadOptions(node, place);
    return group;
}

// Making the objects, on the main thread, in the order in which they were read: an option joins the option manager as
// it is made, and the last of two of a name is the manager's.

Ref<TProjectOption> MakeOption(TOptionDescription& option) {
    // Children come first because the option takes them in its Info. The Info is then moved out,
    // so a description can be made into objects only once.
    for (auto& child : option.Children)
        option.Info.Children.push_back(MakeOption(child));
    // Looked up when the option is made, not when the file is read, so a class registered between
    // the two still counts.
    auto optionClass = OptionClasses.find(option.Info.Name);
    return optionClass == OptionClasses.end() ? New<TProjectOption>(std::move(option.Info))
                                              : optionClass->second(std::move(option.Info));
}

TOTAProjectOptionArray MakeOptions(std::vector<TOptionDescription>& options) {
    TOTAProjectOptionArray made;
    for (auto& option : options)
        made.push_back(MakeOption(option));
    return made;
}

Ref<TMSBuildOptionGroup> MakeGroup(TGroupDescription& description) {
    auto group = New<TMSBuildOptionGroup>(std::move(description.Info), description.Task);
    // AddGroup passes over a second subgroup of the same name, while AddOption below throws
    // EOptionAlreadyExists for a second option of the same name.
    for (auto& subgroup : description.Groups)
        group->AddGroup(MakeGroup(subgroup));
    for (const auto& option : MakeOptions(description.Options))
        group->AddOption(option);
    return group;
}

}  // namespace

// Carries the outcome of a reading to the main thread. With a Fault, Options and Groups are empty
// and Info is unset.
class TTaskDescription : public TTaskReadAhead {
public:
    TTaskInfo Info;
    std::vector<TOptionDescription> Options;
    std::vector<TGroupDescription> Groups;
    /// Why the file describes no task; nothing else is read then.
    std::optional<std::string> Fault;
};

std::shared_ptr<TTaskDescription> ReadTaskDescription(std::string_view fileName) {
    auto description = std::make_shared<TTaskDescription>();
    try {
        const auto root = LoadXMLDocument(fileName)->FindRoot("Task");
        if (!root)
            throw Exception("The file describes no task");
        const TPlace place{ReadName(*root)};
        description->Options = ReadOptions(*root, place);
        for (const auto& group : ChildrenNamed(*root, "Group"))
            description->Groups.push_back(ReadGroup(*group, place));
        description->Info = {.Name = place.Task,
                             .Description = root->Attribute("Description"),
                             .PageIndex = StrToIntDef(root->Attribute("PageIndex"), 0),
                             .FileExtensions = SplitList(root->Attribute("Extensions")),
                             .Platforms = SplitList(root->Attribute("Platforms"))};
    } catch (const std::exception& error) {
        // Drops what was read before the fault. Info needs no clearing, as it is set last.
        description->Options.clear();
        description->Groups.clear();
        description->Fault = error.what();
    }
    return description;
}

TMSBuildTask::TMSBuildTask(std::string_view resourceName)
    : TCustomTask({.Name = std::string(resourceName)}), FResourceName(resourceName) {}

std::string TMSBuildTask::FileName() const {
    return JoinPath(ResourcePath("options"), FResourceName);
}

std::function<std::shared_ptr<TTaskReadAhead>()> TMSBuildTask::AheadReader() const {
    // Captures the path rather than the task, so the function does not depend on the task while it
    // runs.
    return [file = FileName()] { return ReadTaskDescription(file); };
}

void TMSBuildTask::TakeReadAhead(std::shared_ptr<TTaskReadAhead> description) {
    // A description of another kind becomes null here, and Initialize then reads the file itself.
    FDescription = std::dynamic_pointer_cast<TTaskDescription>(std::move(description));
}

// The exchange empties FDescription, so a description handed over is used once and a later call
// reads the file again.
void TMSBuildTask::Initialize() {
    // All is read before anything is kept, so that a faulty file leaves no half of a task.
    const auto description = FDescription ? std::exchange(FDescription, nullptr) : ReadTaskDescription(FileName());
    if (description->Fault)
        throw Exception(*description->Fault);
    const TOTAProjectOptionArray options = MakeOptions(description->Options);
    TOTAOptionGroupArray groups;
    for (auto& group : description->Groups)
        groups.push_back(MakeGroup(group));

    // AddGroup below also adds a group's own options to the task, so an option name must be unique
    // across the task and its top-level groups.
    for (const auto& option : options)
        AddOption(option);
    for (const auto& group : groups)
        AddGroup(group);
    // The name in the file replaces the resource name only now, when nothing above has thrown.
    Info = std::move(description->Info);
}

// When a second class for a name throws, the first one stays registered.
void RegisterOptionClass(TProjectOptionClass optionClass, std::string_view optionName) {
    if (!OptionClasses.emplace(optionName, std::move(optionClass)).second)
        throw EListError(Format("Option \"%s\" has a class already", optionName));
}

}  // namespace tavrin
