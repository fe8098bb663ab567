#pragma once

#include <map>

#include "tavrin/build/HostObjects.h"
#include "tavrin/build/options/TasksIntf.h"

namespace tavrin {

/// All the options, tasks and groups that personalities have registered. Names are exact. Main thread only.
class TOptionManager {
public:
    /// Replaces the option of that name.
    void AddOption(Ref<IOTAProjectOption> option);
    void RemoveOption(std::string_view name);
    bool OptionExists(std::string_view name) const { return FOptions.contains(name); }
    /// Null only for an empty name. An unknown one becomes a text option that is left out of the defaults.
    Ref<IOTAProjectOption> GetOption(std::string_view name);

    /// Throws when the name is taken. A task that cannot be initialized is reported in the message view.
    void RegisterTask(const Ref<IOTATask>& task, THostObjectClass hostObjectClass = {});
    void UnregisterTask(const Ref<IOTATask>& task);
    Ref<IOTATask> GetTask(std::string_view name) const;
    const TOTATaskArray& AllTasks() const { return FTasks; }

    /// For groups that belong to no task. Throws when the name is taken.
    void RegisterGroup(const Ref<IOTAOptionGroup>& group);
    void UnregisterGroup(const Ref<IOTAOptionGroup>& group);
    Ref<IOTAOptionGroup> GetGroup(std::string_view name) const;

    TOTATaskArray FilterTasks(std::string_view personality) const;
    TOTATaskArray FilterTasks(const Ref<IOTAProject>& project, std::string_view platform) const;
    TOTAOptionGroupArray FilterGroups(std::string_view personality) const;
    TOTAOptionGroupArray FilterGroups(const Ref<IOTAProject>& project, std::string_view platform) const;
    std::vector<TOTAOptionName> GetOptionNames(std::string_view personality) const;

private:
    std::map<std::string, Ref<IOTAProjectOption>, std::less<>> FOptions;
    TOTATaskArray FTasks;
    TOTAOptionGroupArray FGroups;
};

TOptionManager& OptionManager();
void DoneOptionManager();

}  // namespace tavrin
