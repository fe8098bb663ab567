/*
 * Holds the options and groups of tasks and decides where each applies. Lists are searched by
 * name, and an option or group finds its parent, group or task by name in the option manager.
 * SupportsPlatform compares lists of platforms, while ValidFor asks the registered filters. An
 * option joins the option manager right after its construction, and a group's options join the
 * task through TCustomTask::AddGroup.
 */
#include "tavrin/build/options/OptionInfo.h"

#include <algorithm>

#include "base/Format.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
namespace {

// Gives the first item whose name is exactly equal, or null.
template <class I>
Ref<I> FindNamed(const std::vector<Ref<I>>& items, std::string_view name) {
    auto found = std::ranges::find(items, name, &I::Name);
    return found == items.end() ? nullptr : *found;
}

Ref<IOTAProjectOption> RequireOption(const TOTAProjectOptionArray& options, std::string_view name) {
    if (auto option = FindNamed(options, name))
        return option;
    throw EOptionNotFound(name);
}

// Checks this one list only; the same name may stand in another group or task.
void AddUnique(TOTAProjectOptionArray& options, Ref<IOTAProjectOption> option) {
    if (FindNamed(options, option->Name()))
        throw EOptionAlreadyExists(option->Name());
    options.push_back(std::move(option));
}

// With no filters the answer is true. The first filter that disagrees ends the search, so later
// ones may not be asked.
template <class I, class F>
bool AllAgree(const TNotifierList<I>& filters, F agrees) {
    return std::ranges::all_of(filters.Items(), [&](const Ref<I>& filter) { return agrees(*filter); });
}

// A task that the manager does not know restricts nothing.
bool TaskSupports(std::string_view taskName, std::string_view platform, const Ref<ICustomProject>& project) {
    auto task = OptionManager().GetTask(taskName);
    return !task || task->SupportsPlatform(platform, project);
}

// Compares the whole text. An enumeration value with the switches "-a -b" is found by "-a -b", not
// by "-a" alone.
bool HasSwitch(IOTAProjectOption& option, std::string_view text) {
    auto enumeration = Supports<IOTAEnumerationArgument>(option.Argument());
    return option.EnabledText() == text ||
           (enumeration && std::ranges::count(enumeration->Values(), text, &TOTAArgumentEnumerationItem::EnabledText));
}

// Puts each option before its children: A with the child A1, then B, gives A, A1, B.
void Collect(const TOTAProjectOptionArray& options, TOTAProjectOptionArray& all) {
    for (const auto& option : options) {
        all.push_back(option);
        Collect(option->Children(), all);
    }
}

void Collect(const TOTAOptionGroupArray& groups, TOTAProjectOptionArray& all) {
    for (const auto& group : groups) {
        Collect(group->Options(), all);
        Collect(group->Groups(), all);
    }
}

}  // namespace

TEvent<const Ref<IOTAProjectOption>&, const Ref<IOTAProject>&> EvOptionValueChange;

EOptionNotFound::EOptionNotFound(std::string_view name) : Exception(Format("Option \"%s\" not found", name)) {}

EOptionAlreadyExists::EOptionAlreadyExists(std::string_view name)
    : Exception(Format("An option named \"%s\" is already registered", name)) {}

bool PlatformIsValid(std::string_view platform, const TStrings& platforms, const Ref<ICustomProject>& project) {
    // An empty list means every platform.
    if (platforms.empty())
        return true;
    if (!platform.empty())
        return std::ranges::count(platforms, platform);
    // Without a platform to test, the project decides, and only if it supports exactly one. For
    // the list {Win32}, a project with just Linux64 gives false, while one with Win32 and Linux64
    // gives true.
    auto configurations = ConfigurationsOf(project);
    const TStrings supported = configurations ? configurations->GetSupportedPlatforms() : TStrings{};
    return supported.size() != 1 || std::ranges::count(platforms, supported.front());
}

TOTAProjectOptionArray CollectOptions(IOTATask& task) {
    TOTAProjectOptionArray all;
    Collect(task.GetAllOptions(), all);
    // Only the subgroups are walked here, because AddGroup has already put the top groups' own
    // options among the task's. Walking those groups too would list their options twice.
    for (const auto& group : task.Groups())
        Collect(group->Groups(), all);
    return all;
}

TOTAProjectOptionArray CollectOptions(IOTAOptionGroup& group) {
    TOTAProjectOptionArray all;
    Collect(group.Options(), all);
    Collect(group.Groups(), all);
    return all;
}

// Options

TProjectOption::TProjectOption(TOptionInfo info) : Info(std::move(info)) {
    // An option without an argument is a switch, so an empty default becomes the text for false.
    if (!Info.Argument && Info.DefaultValue.empty())
        Info.DefaultValue = MSBoolStrs[false];
}

// Waits until the constructors are done, so that the manager meets the complete object, with the
// overrides of a derived class in place.
void TProjectOption::AfterConstruction() {
    OptionManager().AddOption(this);
}

void TProjectOption::BeforeDestruction() {
    for (const auto& filter : FFilters)
        filter->Destroyed();
}

// Looked up at each call, so the answer follows what the manager now holds under that name.
Ref<IOTAProjectOption> TProjectOption::Parent() {
    return OptionManager().GetOption(Info.ParentName);
}

// The option, its group and its task must all agree. An option for Win32 and Linux64 in a group
// for Win32 supports only Win32. A group that the manager does not know restricts nothing.
bool TProjectOption::SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) {
    auto group = OptionManager().GetGroup(Info.GroupName);
    return PlatformIsValid(platform, Info.Platforms, project) &&
           (!group || group->SupportsPlatform(platform, project)) && TaskSupports(Info.TaskName, platform, project);
}

bool TProjectOption::ValidFor(std::string_view personality) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.OptionValidFor(*this, personality); });
}

bool TProjectOption::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.OptionValidFor(*this, project, platform); });
}

// Groups

void TOptionGroup::BeforeDestruction() {
    for (const auto& filter : FFilters)
        filter->GroupDestroyed();
}

Ref<IOTAOptionGroup> TOptionGroup::Parent() {
    return OptionManager().GetGroup(Info.ParentName);
}

Ref<IOTAOptionGroup> TOptionGroup::GetGroup(std::string_view name) {
    return FindNamed(FGroups, name);
}

// Ignores a second group of the same name, where AddOption throws.
void TOptionGroup::AddGroup(Ref<IOTAOptionGroup> group) {
    if (!GetGroup(group->Name()))
        FGroups.push_back(std::move(group));
}

// Searches the group's own options, not those of subgroups or child options, and throws
// EOptionNotFound when there is none.
Ref<IOTAProjectOption> TOptionGroup::GetOption(std::string_view name) {
    return RequireOption(FOptions, name);
}

void TOptionGroup::AddOption(Ref<IOTAProjectOption> option) {
    AddUnique(FOptions, std::move(option));
}

bool TOptionGroup::SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) {
    return PlatformIsValid(platform, Info.Platforms, project);
}

bool TOptionGroup::ValidFor(std::string_view personality) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.GroupValidFor(*this, personality); });
}

bool TOptionGroup::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    // A project must pass the group's platform list as well as the filters.
    return AllAgree(FFilters, [&](auto& filter) { return filter.GroupValidFor(*this, project, platform); }) &&
           SupportsPlatform(platform, Supports<ICustomProject>(project));
}

// Adds the task's platforms to the group's own test, so a group without a list is still bound by
// its task.
bool TMSBuildOptionGroup::SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) {
    return TOptionGroup::SupportsPlatform(platform, project) && TaskSupports(FTaskName, platform, project);
}

// Tasks

void TCustomTask::BeforeDestruction() {
    for (const auto& filter : FFilters)
        filter->TaskDestroyed();
}

Ref<IOTAOptionGroup> TCustomTask::GetGroup(std::string_view name) {
    return FindNamed(FGroups, name);
}

// Copies the group's direct options into the task, so that GetOption and FindOption see them;
// those of its subgroups stay out. A group whose name is taken adds nothing, and an option whose
// name is taken throws before the group is kept.
void TCustomTask::AddGroup(Ref<IOTAOptionGroup> group) {
    if (GetGroup(group->Name()))
        return;
    for (const auto& option : group->Options())
        AddOption(option);
    FGroups.push_back(std::move(group));
}

// Each option is reported as String, whatever the type of its argument.
std::vector<TOTAOptionName> TCustomTask::GetAllOptionNames() {
    std::vector<TOTAOptionName> names;
    for (const auto& option : FOptions)
        names.push_back({option->Name(), TOTAOptionKind::String});
    return names;
}

Ref<IOTAProjectOption> TCustomTask::GetOption(std::string_view name) {
    return RequireOption(FOptions, name);
}

Ref<IOTAProjectOption> TCustomTask::FindOption(std::string_view switchText) {
    // Without this test, an empty text would match the first option that has no EnabledText.
    if (switchText.empty())
        return nullptr;
    auto found = std::ranges::find_if(FOptions, [&](const auto& option) { return HasSwitch(*option, switchText); });
    return found == FOptions.end() ? nullptr : *found;
}

void TCustomTask::AddOption(Ref<IOTAProjectOption> option) {
    AddUnique(FOptions, std::move(option));
}

bool TCustomTask::SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) {
    return PlatformIsValid(platform, Info.Platforms, project);
}

bool TCustomTask::ValidFor(std::string_view personality) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.TaskValidFor(*this, personality); });
}

// The filters are asked first, and the platform list only when they all agree.
bool TCustomTask::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.TaskValidFor(*this, project, platform); }) &&
           SupportsPlatform(platform, Supports<ICustomProject>(project));
}

}  // namespace tavrin
