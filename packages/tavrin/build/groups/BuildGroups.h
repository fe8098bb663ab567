#pragma once

#include <map>

#include "base/Event.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/groups/ProjectGroup.h"

/// A build group is a named choice among the projects of the project group, each with the configurations and
/// platforms to build it in. The groups are kept in the project group's file. Main thread only.
namespace tavrin {

class TBaseProject;
class TBuildGroup;
class TProjectGroup;

/// One project in one build group. Its list follows when a configuration is renamed or deleted.
class TBuildGroupItem : public IConfigurationNotifier {
public:
    TBuildGroupItem(TBuildGroup& group, const TGuid& projectGuid);
    ~TBuildGroupItem() override;

    const TGuid& GetProjectGuid() const { return FProjectGuid; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    /// Both lists are separated by ";". Setting one drops the names that the project does not have.
    const std::string& GetConfigurations() const { return FConfigurations; }
    void SetConfigurations(std::string_view list);
    const std::string& GetPlatforms() const { return FPlatforms; }
    void SetPlatforms(std::string_view list);

private:
    friend class TBuildGroups;

    void Change(std::string& field, std::string value);
    void ItemRemoved(TConfig item, TConfig parent) override;
    void ItemRenamed(TConfig config, std::string_view oldName, std::string_view newName) override;

    TBuildGroup& FGroup;
    TGuid FProjectGuid;
    bool FEnabled = false;
    std::string FConfigurations, FPlatforms;
    TNotifierSlot<IProjectBuildConfigurations> FWatched;
};

class TBuildGroup : public virtual TObject {
public:
    explicit TBuildGroup(std::string_view name) : FName(name) {}

    const std::string& GetName() const { return FName; }
    bool HasItem(const TGuid& projectGuid) const { return FItems.contains(projectGuid); }
    /// Made, disabled, when there is none.
    TBuildGroupItem& GetItem(const TGuid& projectGuid);
    /// Takes over the other's items.
    void Assign(const TBuildGroup& source);

private:
    friend TBuildGroupItem;
    friend class TBuildGroups;

    std::string FName;
    std::map<TGuid, TBuildGroupItem> FItems;
    std::function<void()> FOnModified;
};

/// Offered by the project group. Every change marks it modified.
struct IBuildGroups : virtual IProjectGroupPart {
    /// In the order of adding.
    virtual TStrings GetGroupNames() = 0;
    /// Names ignore case, as the conditions in the file do.
    virtual bool HasGroup(std::string_view name) = 0;
    /// Made when there is none, which throws EInvalidName for a name that a condition cannot hold. Null for no name.
    virtual TBuildGroup* GetGroup(std::string_view name) = 0;
    /// Also throws when the new name is taken.
    virtual void RenameGroup(std::string_view name, std::string_view newName) = 0;
    virtual void RemoveGroup(std::string_view name) = 0;
    virtual std::string GetActiveGroup() = 0;
    virtual void SetActiveGroup(std::string_view name) = 0;
};

/// Reads them from the project group's file.
Ref<IBuildGroups> CreateBuildGroups(TProjectGroup& projectGroup);
/// Lets every project group keep its build groups, and offers IBuildGroupEvents.
void InitBuildGroups();
void DoneBuildGroups();
/// Those of the open project group, or nothing.
Ref<IBuildGroups> MainBuildGroups();

/// Builds each enabled project of that group of the open project group, in each of its configurations and platforms.
TCompileResult CompileBuildGroup(std::string_view groupName, const TBuildControl& control);

/// What the build groups tell, offered as `Service<IBuildGroupEvents>()` from InitBuildGroups to DoneBuildGroups.
struct IBuildGroupEvents : virtual IInterface {
    /// A group, or one of its items, has changed.
    TEvent<TBuildGroup&> EvModified;
};

}  // namespace tavrin
