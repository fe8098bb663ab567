/*
 * Options, groups and tasks answer questions about names, platforms and validity, and one manager
 * keeps the registered ones in lists and maps on the main thread. An option enters the manager's
 * map as it is constructed, while tasks and groups are registered explicitly. Parents, groups and
 * tasks are referred to by name and looked up in the offered manager at each question. Tasks
 * registered on demand wait in a queue that the manager's lookups empty first, so even a simple
 * question can initialize tasks. InitOptionManager must come before objects are made that are to
 * join the manager, and DoneOptionManager withdraws it before clearing it.
 */
#include "tavrin/build/options/OptionManager.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/options/OptionArguments.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

template <class I>
Ref<I> FindNamed(const std::vector<Ref<I>>& items, std::string_view name) {
    auto found = std::ranges::find(items, name, &I::Name);
    return found == items.end() ? nullptr : *found;
}

// The throwing lookup behind GetOption of groups and tasks; the manager's GetOption makes an
// option instead.
Ref<IOTAProjectOption> RequireOption(const TOTAProjectOptionArray& options, std::string_view name) {
    if (auto option = FindNamed(options, name))
        return option;
    throw EOptionNotFound(name);
}

// The name is checked before the list is touched, so a clash leaves the list as it was.
void AddUnique(TOTAProjectOptionArray& options, Ref<IOTAProjectOption> option) {
    if (FindNamed(options, option->Name()))
        throw EOptionAlreadyExists(option->Name());
    options.push_back(std::move(option));
}

// True without filters. The first filter that disagrees ends the search, so a filter cannot count
// on being asked.
template <class I, class F>
bool AllAgree(const TNotifierList<I>& filters, F agrees) {
    return std::ranges::all_of(filters.Items(), [&](const Ref<I>& filter) { return agrees(*filter); });
}

// A name that no task has restricts nothing, and neither does a missing manager. GetTask empties
// the queue of pending tasks, so this question may initialize them.
bool TaskSupports(std::string_view taskName, std::string_view platform, const Ref<ICustomProject>& project) {
    auto* const manager = OfferedOptionManager();
    auto task = manager ? manager->GetTask(taskName) : nullptr;
    return !task || task->SupportsPlatform(platform, project);
}

// An enumeration has a switch for each of its values, so the text may be one of those instead of
// the option's own.
bool HasSwitch(IOTAProjectOption& option, std::string_view text) {
    auto enumeration = Supports<IOTAEnumerationArgument>(option.Argument());
    return option.EnabledText() == text ||
           (enumeration && std::ranges::count(enumeration->Values(), text, &TOTAArgumentEnumerationItem::EnabledText));
}

// Depth first: an option A with children B and C, where B has a child D, gives A, B, D, C.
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

// The list is taken by value, so the manager's own list stays whole while the copy is thinned out.
template <class TArray, class... TArgs>
TArray ValidOnes(TArray items, const TArgs&... args) {
    std::erase_if(items, [&](const auto& item) { return !item->ValidFor(args...); });
    return items;
}

void ReportFailure(IOTATask& task, std::string_view reason) {
    const Exception error(Format("The options of task \"%s\" cannot be loaded: %s", task.Name(), reason));
    if (auto messages = Service<IOTAMessageServices>())
        messages->AddToolMessage({.MessageStr = error.Message(), .ToolName = "Error"});
    else
        Guarded([&] { throw error; });
}

}  // namespace

EOptionNotFound::EOptionNotFound(std::string_view name) : Exception(Format("Option \"%s\" not found", name)) {}

EOptionAlreadyExists::EOptionAlreadyExists(std::string_view name)
    : Exception(Format("An option named \"%s\" is already registered", name)) {}

// An example with the list {Win32, Win64}: the platform Linux64 fails. With no platform, a project
// that supports only Linux64 fails too, but one that supports Win32 and Linux64 passes, as does a
// project without configurations, since neither supports exactly one.
bool PlatformIsValid(std::string_view platform, const TStrings& platforms, const Ref<ICustomProject>& project) {
    if (platforms.empty())
        return true;
    if (!platform.empty())
        return std::ranges::count(platforms, platform);
    auto configurations = ConfigurationsOf(project);
    const TStrings supported = configurations ? configurations->GetSupportedPlatforms() : TStrings{};
    return supported.size() != 1 || std::ranges::count(platforms, supported.front());
}

TOTAProjectOptionArray CollectOptions(IOTATask& task) {
    TOTAProjectOptionArray all;
    Collect(task.GetAllOptions(), all);
    // TCustomTask::AddGroup has already copied the options of the task's direct groups into the
    // task's own list, so only their subgroups are added here. Collecting the groups themselves
    // would list those options twice.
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
    if (!Info.Argument && Info.DefaultValue.empty())
        Info.DefaultValue = MSBoolStrs[false];
}

// An option of the same name that the manager already holds is replaced, not refused.
void TProjectOption::AfterConstruction() {
    if (TOptionManager* manager = OfferedOptionManager())
        manager->AddOption(this);
}

void TProjectOption::BeforeDestruction() {
    for (const auto& filter : FFilters)
        filter->Destroyed();
}

// An unknown parent name has GetOption make an option, so while a manager is offered the answer is
// null only for an empty name.
Ref<IOTAProjectOption> TProjectOption::Parent() {
    auto* const manager = OfferedOptionManager();
    return manager ? manager->GetOption(Info.ParentName) : nullptr;
}

// The option, its group and its task must all support the platform. GetGroup knows only the groups
// registered with the manager itself, so a group that is held by a task or by another group adds
// no restriction here.
bool TProjectOption::SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) {
    auto* const manager = OfferedOptionManager();
    auto group = manager ? manager->GetGroup(Info.GroupName) : nullptr;
    return PlatformIsValid(platform, Info.Platforms, project) &&
           (!group || group->SupportsPlatform(platform, project)) && TaskSupports(Info.TaskName, platform, project);
}

bool TProjectOption::ValidFor(std::string_view personality) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.OptionValidFor(*this, personality); });
}

// Only the filters decide here. Groups and tasks also check the platform in their version of this
// method; for an option, SupportsPlatform has to be asked separately.
bool TProjectOption::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.OptionValidFor(*this, project, platform); });
}

// Groups

void TOptionGroup::BeforeDestruction() {
    for (const auto& filter : FFilters)
        filter->GroupDestroyed();
}

// Unlike an option's parent, a group that is not registered is not made up: the answer is null.
Ref<IOTAOptionGroup> TOptionGroup::Parent() {
    auto* const manager = OfferedOptionManager();
    return manager ? manager->GetGroup(Info.ParentName) : nullptr;
}

Ref<IOTAOptionGroup> TOptionGroup::GetGroup(std::string_view name) {
    return FindNamed(FGroups, name);
}

void TOptionGroup::AddGroup(Ref<IOTAOptionGroup> group) {
    if (!GetGroup(group->Name()))
        FGroups.push_back(std::move(group));
}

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

// SupportsPlatform is virtual, so a TMSBuildOptionGroup has its task checked here as well. The
// project matters to the platform check only when the platform is empty or a task is asked.
bool TOptionGroup::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.GroupValidFor(*this, project, platform); }) &&
           SupportsPlatform(platform, Supports<ICustomProject>(project));
}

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

void TCustomTask::AddGroup(Ref<IOTAOptionGroup> group) {
    if (GetGroup(group->Name()))
        return;
    // The options are copied now, so one added to the group later does not reach the task. A name
    // clash throws from here before the group is listed, with the options ahead of it already
    // taken.
    for (const auto& option : group->Options())
        AddOption(option);
    FGroups.push_back(std::move(group));
}

std::vector<TOTAOptionName> TCustomTask::GetAllOptionNames() {
    std::vector<TOTAOptionName> names;
    // Children of options are not named, and the kind is String whatever argument the option has.
    for (const auto& option : FOptions)
        names.push_back({option->Name(), TOTAOptionKind::String});
    return names;
}

Ref<IOTAProjectOption> TCustomTask::GetOption(std::string_view name) {
    return RequireOption(FOptions, name);
}

Ref<IOTAProjectOption> TCustomTask::FindOption(std::string_view switchText) {
    // An empty text would match the first option that has no enabled text.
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

bool TCustomTask::ValidFor(const Ref<IOTAProject>& project, std::string_view platform) {
    return AllAgree(FFilters, [&](auto& filter) { return filter.TaskValidFor(*this, project, platform); }) &&
           SupportsPlatform(platform, Supports<ICustomProject>(project));
}

// The manager

void TOptionManager::AddOption(Ref<IOTAProjectOption> option) {
    // Pending tasks are deliberately not loaded here: options are made while a task initializes,
    // and each would otherwise set off the initialization of the remaining tasks.
    FOptions[option->Name()] = option;
}

void TOptionManager::RemoveOption(std::string_view name) {
    // Without this, a pending task could bring an option of this name back after its removal.
    LoadPendingTasks();
    FOptions.erase(std::string(name));
}

bool TOptionManager::OptionExists(std::string_view name) {
    LoadPendingTasks();
    return FOptions.contains(name);
}

Ref<IOTAProjectOption> TOptionManager::GetOption(std::string_view name) {
    if (name.empty())
        return nullptr;
    LoadPendingTasks();
    if (auto found = FOptions.find(name); found != FOptions.end())
        return found->second;
    // Making the option is enough to register it: AfterConstruction adds it to the offered
    // manager. The next call finds the same object, and OptionExists answers true for the name
    // from then on.
    return New<TProjectOption>(
        TOptionInfo{.Name = std::string(name), .Argument = CreateArgumentInfo({}), .ExcludeFromDefaultSave = true});
}

void TOptionManager::RegisterTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass) {
    // Tasks queued earlier get their names and their places in the list before this one.
    LoadPendingTasks();
    AddTask(task, std::move(hostObjectClass));
}

void TOptionManager::RegisterTaskOnDemand(Ref<IOTATask> task, THostObjectClass hostObjectClass) {
    const std::string name = task->Name();
    // Both the loaded and the queued tasks are searched without loading anything, as GetTask here
    // would initialize the queue that this method means to put off.
    if (FindTask(name) || std::ranges::any_of(FPending, [&](const auto& each) { return each.Task->Name() == name; }))
        throw Exception(Format("Task with name \"%s\" is already registered", name));
    FPending.push_back({std::move(task), std::move(hostObjectClass)});
}

void TOptionManager::LoadPendingTasks() {
    // A task's initialization asks the manager again, so each one leaves the queue before it is read.
    while (!FPending.empty()) {
        // A question from within an initialization empties the rest of the queue. With A and B
        // pending, a lookup by A initializes B first, so B can be listed ahead of A, and A itself
        // cannot be found until it is done.
        TPendingTask next = std::move(FPending.front());
        FPending.erase(FPending.begin());
        // One task that fails must not keep the others in the queue from loading, nor throw into
        // whichever lookup came first.
        try {
            AddTask(next.Task, std::move(next.HostObjectClass));
        } catch (const std::exception& error) {
            ReportFailure(*next.Task, error.what());
        }
    }
}

void TOptionManager::ReadPendingTasksAside(std::function<void()> done) {
    std::vector<Ref<TCustomTask>> tasks;
    std::vector<std::function<std::shared_ptr<TTaskReadAhead>()>> readers;
    // The readers are gathered here on the main thread, so the worker calls only them and never a
    // task. Both lists grow together: the result of a reader belongs to the task at the same
    // index.
    for (const TPendingTask& pending : FPending)
        if (auto* task = dynamic_cast<TCustomTask*>(pending.Task.Get()))
            if (auto reader = task->AheadReader()) {
                tasks.emplace_back(task);
                readers.push_back(std::move(reader));
            }
    // The thread object stays after its read is handed over, so it alone does not show a read
    // under way; the waiting calls do, as the handover empties them. Tasks queued since that read
    // began are not read ahead.
    if (FAsideReader && !FAsideDone.empty()) {
        // A read under way: this one ends with it.
        FAsideDone.push_back(std::move(done));
        return;
    }
    FAsideReader.reset();
    // Even with nothing to read, the call is posted, so it never runs before this method returns.
    if (readers.empty())
        return Post(this, std::move(done));
    FAsideDone.push_back(std::move(done));
    FAsideReader = std::make_unique<TWorkerThread>(
        "Option files", [this, tasks = std::move(tasks), readers = std::move(readers)](TWorkerThread& worker) mutable {
            std::vector<std::shared_ptr<TTaskReadAhead>> read;
            for (const auto& reader : readers) {
                // Checked before each file, so stopping waits for one reader at most.
                if (worker.Terminated())
                    return;
                read.push_back(reader());
            }
            // Asked to stop as the manager ends: nobody is left to take them.
            if (worker.Terminated())
                return;
            Post(this, [this, tasks = std::move(tasks), read = std::move(read)] {
                // Those that were asked for meanwhile have read theirs already.
                for (size_t index = 0; index < tasks.size(); ++index)
                    if (std::ranges::any_of(FPending, [&](const TPendingTask& pending) {
                            return pending.Task.Get() == static_cast<IOTATask*>(tasks[index].Get());
                        }))
                        tasks[index]->TakeReadAhead(read[index]);
                // The list is emptied before the calls run, so one that asks for another read
                // starts a new one instead of joining this finished one.
                for (const auto& done : std::exchange(FAsideDone, {}))
                    done();
            });
        });
}

void TOptionManager::AddTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass) {
    auto checkName = [&] {
        if (FindTask(task->Name()))
            throw Exception(Format("Task with name \"%s\" is already registered", task->Name()));
    };
    // A name that is already taken is refused before any of the task's work is done.
    checkName();
    // Options join the manager as the initialization makes them, so only a copy taken beforehand
    // can undo them.
    const auto optionsBefore = FOptions;
    // Covers the throws after the initialization: a name that turns out to be taken, or a second
    // host object. It is dismissed only once the task is listed.
    TFinally rollBack([&] { FOptions = optionsBefore; });
    try {
        task->Initialize();
    } catch (const std::exception& error) {
        FOptions = optionsBefore;
        ReportFailure(*task, error.what());
    }
    checkName();  // A task may learn its name only now.
    // Comes before the task is listed, so that a refused host object leaves no task behind.
    if (hostObjectClass)
        RegisterHostObjectClass(task->Name(), std::move(hostObjectClass));
    FTasks.push_back(task);
    rollBack.Dismiss();
}

void TOptionManager::RegisterHostObjectClass(std::string_view taskName, THostObjectClass hostObjectClass) {
    // Emplacing leaves an existing entry as it is, so the first host object stays when the second
    // is refused.
    if (!FHostObjects.emplace(taskName, std::move(hostObjectClass)).second)
        throw Exception(Format("A host object for task \"%s\" is already registered", taskName));
}

void TOptionManager::UnregisterHostObjectClass(std::string_view taskName) {
    FHostObjects.erase(std::string(taskName));
}

void TOptionManager::UnregisterTask(const Ref<IOTATask>& task) {
    LoadPendingTasks();
    UnregisterHostObjectClass(task->Name());
    // Options of subgroups and children were registered with the manager as well, each under its
    // own name, so all of them are collected and removed.
    for (const auto& option : CollectOptions(*task))
        RemoveOption(option->Name());
    // The entry is found by name. A name that is not listed gives null, and nothing is erased.
    std::erase(FTasks, FindTask(task->Name()));
}

Ref<IOTATask> TOptionManager::GetTask(std::string_view name) {
    LoadPendingTasks();
    return FindTask(name);
}

// Does not load pending tasks, unlike GetTask, so registration and loading can use it without
// starting another round.
Ref<IOTATask> TOptionManager::FindTask(std::string_view name) const {
    auto found = std::ranges::find(FTasks, name, &IOTATask::Name);
    return found == FTasks.end() ? nullptr : *found;
}

// This is the live list, not a copy; registering or unregistering a task while going through it
// would invalidate the iteration.
const TOTATaskArray& TOptionManager::AllTasks() {
    LoadPendingTasks();
    return FTasks;
}

void TOptionManager::RegisterGroup(const Ref<IOTAOptionGroup>& group) {
    if (GetGroup(group->Name()))
        throw Exception(Format("OptionGroup with name \"%s\" is already registered", group->Name()));
    FGroups.push_back(group);
}

void TOptionManager::UnregisterGroup(const Ref<IOTAOptionGroup>& group) {
    for (const auto& option : CollectOptions(*group))
        RemoveOption(option->Name());
    std::erase(FGroups, GetGroup(group->Name()));
}

// Finds only groups registered with RegisterGroup, not their subgroups or the groups of tasks.
Ref<IOTAOptionGroup> TOptionManager::GetGroup(std::string_view name) {
    LoadPendingTasks();
    auto found = std::ranges::find(FGroups, name, &IOTAOptionGroup::Name);
    return found == FGroups.end() ? nullptr : *found;
}

TOTATaskArray TOptionManager::FilterTasks(std::string_view personality) {
    LoadPendingTasks();
    return ValidOnes(FTasks, personality);
}

TOTATaskArray TOptionManager::FilterTasks(const Ref<IOTAProject>& project, std::string_view platform) {
    LoadPendingTasks();
    return ValidOnes(FTasks, project, platform);
}

TOTAOptionGroupArray TOptionManager::FilterGroups(std::string_view personality) {
    LoadPendingTasks();
    return ValidOnes(FGroups, personality);
}

TOTAOptionGroupArray TOptionManager::FilterGroups(const Ref<IOTAProject>& project, std::string_view platform) {
    LoadPendingTasks();
    return ValidOnes(FGroups, project, platform);
}

// An option name that two tasks share appears twice, and options of groups outside tasks do not
// appear.
std::vector<TOTAOptionName> TOptionManager::GetOptionNames(std::string_view personality) {
    std::vector<TOTAOptionName> names;
    for (const auto& task : FilterTasks(personality))
        std::ranges::move(task->GetAllOptionNames(), std::back_inserter(names));
    return names;
}

void TOptionManager::UnregisterAll() {
    // Must come first: UnregisterTask loads pending tasks, which would initialize them only to
    // discard them.
    FPending.clear();
    // Goes through a copy, as UnregisterTask erases from the list itself.
    for (const auto& task : TOTATaskArray(FTasks))
        UnregisterTask(task);
    // What is left are options that no task holds, such as those GetOption made for unknown names.
    FOptions.clear();
    FGroups.clear();
}

namespace {

Ref<TOptionManager> TheOptionManager;
TOTAExtensionSlot OptionManagerSlot;

}  // namespace

TOptionManager* OfferedOptionManager() {
    // The slot decides, not the pointer, which is still set for a moment while the manager is
    // being withdrawn.
    return OptionManagerSlot.Added() ? TheOptionManager.Get() : nullptr;
}

void InitOptionManager() {
    if (OptionManagerSlot.Added())
        return;
    TheOptionManager = New<TOptionManager>();
    OptionManagerSlot.Add(TheOptionManager);
}

void DoneOptionManager() {
    // Withdrawn first, so that nothing finds the manager while it is being emptied. The local
    // reference keeps it alive until UnregisterAll returns, and a second call finds null and does
    // nothing more with it.
    OptionManagerSlot.Remove();
    if (const auto manager = std::exchange(TheOptionManager, nullptr))
        manager->UnregisterAll();
}

}  // namespace tavrin
