#pragma once

#include <functional>
#include <map>
#include <memory>

#include "base/Errors.h"
#include "base/NotifierList.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/build/HostObjects.h"
#include "tavrin/build/options/TasksIntf.h"

/// Options, groups and tasks as objects, and the manager that keeps those that personalities registered: an option
/// joins it as it is made, and the manager makes one for a name it does not know. Wherever one has a list of
/// platforms, an empty list means all.
namespace tavrin {

struct EOptionNotFound : Exception {
    explicit EOptionNotFound(std::string_view name);
};
struct EOptionAlreadyExists : Exception {
    explicit EOptionAlreadyExists(std::string_view name);
};

/// Without a platform the list counts only against a project that supports just one.
bool PlatformIsValid(std::string_view platform, const TStrings& platforms, const Ref<ICustomProject>& project);

struct TOptionInfo {
    std::string Name, Description, LongDescription;
    /// "false" when it is left out of an option without argument.
    std::string DefaultValue;
    Ref<IOTAOptionArgument> Argument;
    bool ArgumentRequired = false;
    std::string EnabledText, DisabledText;
    bool Hidden = false;
    bool ExcludeFromDefaultSave = false;
    std::string GroupName, TaskName, ParentName;
    TOTAProjectOptionArray Children;
    TStrings Platforms;
};

/// Once made with New, it is the option manager's option of its name.
class TProjectOption : public virtual IOTAProjectOption {
public:
    explicit TProjectOption(TOptionInfo info);

    std::string Name() override { return Info.Name; }
    std::string Description() override { return Info.Description; }
    std::string LongDescription() override { return Info.LongDescription; }
    std::string DefaultValue() override { return Info.DefaultValue; }
    Ref<IOTAOptionArgument> Argument() override { return Info.Argument; }
    bool ArgumentRequired() override { return Info.ArgumentRequired; }
    std::string EnabledText() override { return Info.EnabledText; }
    std::string DisabledText() override { return Info.DisabledText; }
    bool Hidden() override { return Info.Hidden; }
    bool ExcludeFromDefaultSave() override { return Info.ExcludeFromDefaultSave; }
    std::string GroupName() override { return Info.GroupName; }
    std::string TaskName() override { return Info.TaskName; }
    Ref<IOTAProjectOption> Parent() override;
    TOTAProjectOptionArray Children() override { return Info.Children; }

    bool Changing(std::string_view) override { return true; }
    bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) override;
    int AddFilter(Ref<IOTAOptionFilter> filter) override { return FFilters.Add(std::move(filter)); }
    void RemoveFilter(int index) override { FFilters.Remove(index); }
    bool ValidFor(std::string_view personality) override;
    bool ValidFor(const Ref<IOTAProject>& project, std::string_view platform) override;

    /// A personality may change all but the name.
    TOptionInfo Info;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    TNotifierList<IOTAOptionFilter> FFilters;
};

struct TOptionGroupInfo {
    std::string Name, Description, HelpKeyword, ParentName;
    bool Hidden = false;
    int PageIndex = 0;
    TStrings Platforms;
};

class TOptionGroup : public virtual IOTAOptionGroup {
public:
    explicit TOptionGroup(TOptionGroupInfo info) : Info(std::move(info)) {}

    std::string Name() override { return Info.Name; }
    std::string Description() override { return Info.Description; }
    bool Hidden() override { return Info.Hidden; }
    int GetPageIndex() override { return Info.PageIndex; }
    std::string GetHelpKeyword() override { return Info.HelpKeyword; }
    void SetHelpKeyword(std::string_view keyword) override { Info.HelpKeyword = keyword; }

    Ref<IOTAOptionGroup> Parent() override;
    TOTAOptionGroupArray Groups() override { return FGroups; }
    Ref<IOTAOptionGroup> GetGroup(std::string_view name) override;
    /// One whose name is taken is dropped.
    void AddGroup(Ref<IOTAOptionGroup> group);
    TOTAProjectOptionArray Options() override { return FOptions; }
    Ref<IOTAProjectOption> GetOption(std::string_view name) override;
    void AddOption(Ref<IOTAProjectOption> option) override;

    bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) override;
    int AddFilter(Ref<IOTAOptionGroupFilter> filter) override { return FFilters.Add(std::move(filter)); }
    void RemoveFilter(int index) override { FFilters.Remove(index); }
    bool ValidFor(std::string_view personality) override;
    bool ValidFor(const Ref<IOTAProject>& project, std::string_view platform) override;

    TOptionGroupInfo Info;

protected:
    void BeforeDestruction() override;

private:
    TOTAProjectOptionArray FOptions;
    TOTAOptionGroupArray FGroups;
    TNotifierList<IOTAOptionGroupFilter> FFilters;
};

/// A group of a task, which applies only where the task does.
class TMSBuildOptionGroup : public TOptionGroup, public virtual IOTATaskOptionGroup {
public:
    TMSBuildOptionGroup(TOptionGroupInfo info, std::string_view taskName)
        : TOptionGroup(std::move(info)), FTaskName(taskName) {}

    std::string TaskName() override { return FTaskName; }
    bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) override;

private:
    std::string FTaskName;
};

struct TTaskInfo {
    std::string Name, Description;
    int PageIndex = 0;
    TStrings FileExtensions, Platforms;
};

/// What a task is made of, read on another thread ahead of its initialization.
struct TTaskReadAhead {
    virtual ~TTaskReadAhead() = default;
};

class TCustomTask : public virtual IOTATask {
public:
    explicit TCustomTask(TTaskInfo info) : Info(std::move(info)) {}

    void Initialize() override {}
    /// A call that reads, on any thread, what the task's initialization is made of; none for a task that reads
    /// nothing. It uses nothing of the task.
    virtual std::function<std::shared_ptr<TTaskReadAhead>()> AheadReader() const { return {}; }
    /// Has the initialization take what was read ahead, in place of reading it.
    virtual void TakeReadAhead(std::shared_ptr<TTaskReadAhead>) {}
    std::string Name() override { return Info.Name; }
    std::string Description() override { return Info.Description; }
    int GetPageIndex() override { return Info.PageIndex; }
    TStrings GetFileExtensions() override { return Info.FileExtensions; }

    TOTAOptionGroupArray Groups() override { return FGroups; }
    Ref<IOTAOptionGroup> GetGroup(std::string_view name) override;
    /// Also takes the group's own options. One whose name is taken is dropped.
    void AddGroup(Ref<IOTAOptionGroup> group);
    TOTAProjectOptionArray GetAllOptions() override { return FOptions; }
    std::vector<TOTAOptionName> GetAllOptionNames() override;
    Ref<IOTAProjectOption> GetOption(std::string_view name) override;
    Ref<IOTAProjectOption> FindOption(std::string_view switchText) override;
    /// Throws EOptionAlreadyExists.
    void AddOption(Ref<IOTAProjectOption> option);

    bool SupportsPlatform(std::string_view platform, const Ref<ICustomProject>& project) override;
    int AddFilter(Ref<IOTATaskFilter> filter) override { return FFilters.Add(std::move(filter)); }
    void RemoveFilter(int index) override { FFilters.Remove(index); }
    bool ValidFor(std::string_view personality) override;
    bool ValidFor(const Ref<IOTAProject>& project, std::string_view platform) override;

    TTaskInfo Info;

protected:
    void BeforeDestruction() override;

private:
    TOTAProjectOptionArray FOptions;
    TOTAOptionGroupArray FGroups;
    TNotifierList<IOTATaskFilter> FFilters;
};

/// Every option in it, those of subgroups too, each followed by its children.
TOTAProjectOptionArray CollectOptions(IOTATask& task);
TOTAProjectOptionArray CollectOptions(IOTAOptionGroup& group);

/// All the options, tasks and groups that personalities have registered. Names are exact. Main thread only.
/// A task registered on demand is initialized before anything about options or tasks is answered, so that no reader
/// ever sees the manager without it. The build offers one as `Service<TOptionManager>()` from its start to its end;
/// an option made while none is offered belongs to no manager.
class TOptionManager : public virtual IInterface {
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
    /// Has the files of the tasks registered on demand read on a worker, and hands what it read to them on the main
    /// thread, where `done` follows, so that their initialization takes only the making of their objects. Nothing is
    /// registered meanwhile: a question about options or tasks before then has the tasks read their files themselves.
    void ReadPendingTasksAside(std::function<void()> done);
    void UnregisterTask(const Ref<IOTATask>& task);
    Ref<IOTATask> GetTask(std::string_view name);
    const TOTATaskArray& AllTasks();

    /// The objects through which MSBuild tasks call back into the IDE, by the name of the task: those of the tasks
    /// registered with one, and those registered for a task by name. Throws when the task has one already.
    void RegisterHostObjectClass(std::string_view taskName, THostObjectClass hostObjectClass);
    void UnregisterHostObjectClass(std::string_view taskName);
    /// Those of the tasks registered on demand come as the tasks are read.
    const TTextMap<THostObjectClass>& HostObjects() const { return FHostObjects; }

    /// For groups that belong to no task. Throws when the name is taken.
    void RegisterGroup(const Ref<IOTAOptionGroup>& group);
    void UnregisterGroup(const Ref<IOTAOptionGroup>& group);
    Ref<IOTAOptionGroup> GetGroup(std::string_view name);

    TOTATaskArray FilterTasks(std::string_view personality);
    TOTATaskArray FilterTasks(const Ref<IOTAProject>& project, std::string_view platform);
    TOTAOptionGroupArray FilterGroups(std::string_view personality);
    TOTAOptionGroupArray FilterGroups(const Ref<IOTAProject>& project, std::string_view platform);
    std::vector<TOTAOptionName> GetOptionNames(std::string_view personality);

    /// Unregisters every task, as the build's end does; tasks that nobody asked for have nothing to undo.
    void UnregisterAll();

private:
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
    TTextMap<THostObjectClass> FHostObjects;
    /// What follows the read under way, if any, once it is handed over.
    std::vector<std::function<void()>> FAsideDone;
    /// Reads the pending tasks' files; last, as it is stopped first.
    std::unique_ptr<TWorkerThread> FAsideReader;
};

/// Offers a new, empty manager; a second call does nothing.
void InitOptionManager();
/// The manager that is offered, as `Service<TOptionManager>()` answers it, without asking every service for it; null
/// while none is offered.
TOptionManager* OfferedOptionManager();
/// Unregisters the manager's tasks and withdraws it.
void DoneOptionManager();

}  // namespace tavrin
