#include "tavrin/build/options/OptionManager.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Services.h"
#include "tavrin/build/options/OptionArguments.h"
#include "tavrin/build/options/OptionInfo.h"

namespace tavrin {
namespace {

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

void TOptionManager::AddOption(Ref<IOTAProjectOption> option) {
    FOptions[option->Name()] = option;
}

void TOptionManager::RemoveOption(std::string_view name) {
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
    return New<TProjectOption>(
        TOptionInfo{.Name = std::string(name), .Argument = CreateArgumentInfo({}), .ExcludeFromDefaultSave = true});
}

void TOptionManager::RegisterTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass) {
    LoadPendingTasks();
    AddTask(task, std::move(hostObjectClass));
}

void TOptionManager::RegisterTaskOnDemand(Ref<IOTATask> task, THostObjectClass hostObjectClass) {
    const std::string name = task->Name();
    if (FindTask(name) || std::ranges::any_of(FPending, [&](const auto& each) { return each.Task->Name() == name; }))
        throw Exception(Format("Task with name \"%s\" is already registered", name));
    FPending.push_back({std::move(task), std::move(hostObjectClass)});
}

void TOptionManager::LoadPendingTasks() {
    // A task's initialization asks the manager again, so each one leaves the queue before it is read.
    while (!FPending.empty()) {
        TPendingTask next = std::move(FPending.front());
        FPending.erase(FPending.begin());
        try {
            AddTask(next.Task, std::move(next.HostObjectClass));
        } catch (const std::exception& error) {
            ReportFailure(*next.Task, error.what());
        }
    }
}

void TOptionManager::AddTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass) {
    auto checkName = [&] {
        if (FindTask(task->Name()))
            throw Exception(Format("Task with name \"%s\" is already registered", task->Name()));
    };
    checkName();
    const auto optionsBefore = FOptions;
    TFinally rollBack([&] { FOptions = optionsBefore; });
    try {
        task->Initialize();
    } catch (const std::exception& error) {
        FOptions = optionsBefore;
        ReportFailure(*task, error.what());
    }
    checkName();  // A task may learn its name only now.
    if (hostObjectClass)
        RegisterHostObjectClass(task->Name(), std::move(hostObjectClass));
    FTasks.push_back(task);
    rollBack.Dismiss();
}

void TOptionManager::UnregisterTask(const Ref<IOTATask>& task) {
    LoadPendingTasks();
    UnregisterHostObjectClass(task->Name());
    for (const auto& option : CollectOptions(*task))
        RemoveOption(option->Name());
    std::erase(FTasks, FindTask(task->Name()));
}

Ref<IOTATask> TOptionManager::GetTask(std::string_view name) {
    LoadPendingTasks();
    return FindTask(name);
}

Ref<IOTATask> TOptionManager::FindTask(std::string_view name) const {
    auto found = std::ranges::find(FTasks, name, &IOTATask::Name);
    return found == FTasks.end() ? nullptr : *found;
}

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

std::vector<TOTAOptionName> TOptionManager::GetOptionNames(std::string_view personality) {
    std::vector<TOTAOptionName> names;
    for (const auto& task : FilterTasks(personality))
        std::ranges::move(task->GetAllOptionNames(), std::back_inserter(names));
    return names;
}

TOptionManager& OptionManager() {
    static TOptionManager manager;
    return manager;
}

void DoneOptionManager() {
    // Tasks that nobody asked for have nothing to undo.
    OptionManager().FPending.clear();
    for (const auto& task : TOTATaskArray(OptionManager().AllTasks()))
        OptionManager().UnregisterTask(task);
    OptionManager() = {};
}

}  // namespace tavrin
