#pragma once

#include <map>

#include "tavrin/build/HostObjects.h"
#include "tavrin/build/options/TasksIntf.h"

namespace tavrin {

/// All the options, tasks and groups that personalities have registered. Names are exact. Main thread only.
/// A task registered on demand is initialized before anything about options or tasks is answered, so that no reader
/// ever sees the manager without it.
class TOptionManager {
public:
    /// Replaces the option of that name.
    void AddOption(Ref<IOTAProjectOption> option);
    void RemoveOption(std::string_view name);
    bool OptionExists(std::string_view name);
    /// Null only for an empty name. An unknown one becomes a text option that is left out of the defaults.
    Ref<IOTAProjectOption> GetOption(std::string_view name);

    /// Throws when the name is taken. A task that cannot be initialized is reported in the message view.
    void RegisterTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass = {});
    /// Leaves reading the task's options until they are first asked for, which spares start-up the reading of its
    /// file. Throws when the name that the task has now is taken; a task that cannot be initialized then, or whose
    /// name then turns out to be taken, is reported in the message view and left out.
    void RegisterTaskOnDemand(Ref<IOTATask> task, THostObjectClass hostObjectClass = {});
    /// Initializes the tasks registered on demand, as every question about options or tasks does first.
    void LoadPendingTasks();
    void UnregisterTask(const Ref<IOTATask>& task);
    Ref<IOTATask> GetTask(std::string_view name);
    const TOTATaskArray& AllTasks();

    /// For groups that belong to no task. Throws when the name is taken.
    void RegisterGroup(const Ref<IOTAOptionGroup>& group);
    void UnregisterGroup(const Ref<IOTAOptionGroup>& group);
    Ref<IOTAOptionGroup> GetGroup(std::string_view name);

    TOTATaskArray FilterTasks(std::string_view personality);
    TOTATaskArray FilterTasks(const Ref<IOTAProject>& project, std::string_view platform);
    TOTAOptionGroupArray FilterGroups(std::string_view personality);
    TOTAOptionGroupArray FilterGroups(const Ref<IOTAProject>& project, std::string_view platform);
    std::vector<TOTAOptionName> GetOptionNames(std::string_view personality);

private:
    friend void DoneOptionManager();

    struct TPendingTask {
        Ref<IOTATask> Task;
        THostObjectClass HostObjectClass;
    };

    /// Initializes the task and keeps it. Throws when its name is taken, and then keeps nothing of it.
    void AddTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass);
    Ref<IOTATask> FindTask(std::string_view name) const;

    std::map<std::string, Ref<IOTAProjectOption>, std::less<>> FOptions;
    TOTATaskArray FTasks;
    TOTAOptionGroupArray FGroups;
    /// In the order of registration.
    std::vector<TPendingTask> FPending;
};

TOptionManager& OptionManager();
void DoneOptionManager();

}  // namespace tavrin
