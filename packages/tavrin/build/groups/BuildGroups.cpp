/*
 * Keeps the build groups of a project group in memory, reads and writes them in its project file,
 * and builds one on request. TBuildGroups is made as a part of the project group: it loads in its
 * constructor, follows projects that come and go, and writes its nodes anew in Save. A changed
 * item calls its group's FOnModified, which marks the project group modified and sends EvModified.
 * CompileBuildGroup turns the enabled items into a list of project, configuration and platform to
 * build. InitBuildGroups registers the keeper that creates the part.
 */
#include "tavrin/build/groups/BuildGroups.h"

#include <algorithm>
#include <list>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectBuildList.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/configurations/ConditionParser.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

constexpr char ActiveProperty[] = "ActiveBuildGroup";
constexpr char ItemName[] = "BuildGroupProject";

Ref<IProjectBuildConfigurations> FindConfigurations(const TGuid& projectGuid) {
    return ConfigurationsOf(MainProjectGroup().FindProjectByGUID(projectGuid));
}

// These two keep the names that the project has; all, when it cannot be asked.

TStrings KnownConfigurations(std::string_view list, const Ref<IProjectBuildConfigurations>& known) {
    TStrings names = SplitList(list);
    std::erase_if(names, [&](const std::string& name) { return known && !known->GetConfiguration(name); });
    return names;
}

TStrings KnownPlatforms(std::string_view list, const Ref<IProjectBuildConfigurations>& known) {
    TStrings names = SplitList(list);
    std::erase_if(names, [&](const std::string& name) { return known && !known->GetPlatformSupported(name); });
    return names;
}

/// Empty unless the condition selects a build group.
std::string GroupNameOf(std::string_view condition) {
    using enum TConditionParser::TTokenKind;
    try {
        // The three tokens must come in this order: '$(BuildGroup)'=='Nightly' gives the variable
        // BuildGroup, the equals sign and the literal Nightly, so the answer is "Nightly". Any
        // other variable or operator ends the chain early and leads to the empty answer, which
        // Load and Save take as "not ours".
        TConditionParser parser(condition);
        if (parser.NextToken() == Variable && SameText(parser.TokenString(), "BuildGroup") &&
            parser.NextToken() == Equals && parser.NextToken() == Literal)
            return parser.TokenString();
    } catch (const EInvalidCondition&) {
        // Written by hand, for some other purpose.
    }
    return {};
}

TEventsSlot<IBuildGroupEvents> Events;

}  // namespace

// Items

TBuildGroupItem::TBuildGroupItem(TBuildGroup& group, const TGuid& projectGuid)
    : FGroup(group), FProjectGuid(projectGuid) {
    // The item registers its own address here, so it must stay where it was constructed. The map
    // in TBuildGroup builds it in place and does not move it.
    FWatched.Add(FindConfigurations(projectGuid), this);
}

TBuildGroupItem::~TBuildGroupItem() = default;

void TBuildGroupItem::SetEnabled(bool enabled) {
    // The exchange answers the old value, so setting the same value again reports nothing.
    // FOnModified is empty in a group that was constructed on its own instead of by
    // TBuildGroups::Add; such a group can be edited without touching the project group.
    if (std::exchange(FEnabled, enabled) != enabled && FGroup.FOnModified)
        FGroup.FOnModified();
}

void TBuildGroupItem::SetConfigurations(std::string_view list) {
    Change(FConfigurations, Join(KnownConfigurations(list, FindConfigurations(FProjectGuid)), ";"));
}

void TBuildGroupItem::SetPlatforms(std::string_view list) {
    Change(FPlatforms, Join(KnownPlatforms(list, FindConfigurations(FProjectGuid)), ";"));
}

void TBuildGroupItem::Change(std::string& field, std::string value) {
    // The new value is copied into the field and then compared with the old one, so that listeners
    // already see the new list when they are called.
    if (std::exchange(field, value) != value && FGroup.FOnModified)
        FGroup.FOnModified();
}

void TBuildGroupItem::ItemRemoved(TConfig item, TConfig) {
    TStrings names = SplitList(FConfigurations);
    // A null item leaves the list alone. Otherwise "Debug;Release" without Release becomes
    // "Debug", and nothing is reported when the name was not in the list.
    if (item && std::erase_if(names, [&](const std::string& name) { return SameText(name, item->GetName()); }))
        Change(FConfigurations, Join(names, ";"));
}

void TBuildGroupItem::ItemRenamed(TConfig, std::string_view oldName, std::string_view newName) {
    TStrings names = SplitList(FConfigurations);
    if (int index = IndexText(oldName, names); index >= 0) {
        // The new name takes the place of the old one, so the order of building stays: with
        // Release renamed to Ship, "Debug;Release" becomes "Debug;Ship". The list goes straight to
        // Change, without asking the project which names it knows.
        names[index] = newName;
        Change(FConfigurations, Join(names, ";"));
    }
}

// One group

TBuildGroupItem& TBuildGroup::GetItem(const TGuid& projectGuid) {
    // An existing item is answered as it is; the constructor runs only for a new GUID. Merely
    // asking for an item can therefore add one, but does not report a change.
    return FItems.try_emplace(projectGuid, *this, projectGuid).first->second;
}

void TBuildGroup::Assign(const TBuildGroup& source) {
    // Clearing the items below would otherwise destroy the very ones that are to be copied.
    if (&source == this)
        return;
    FItems.clear();
    for (const auto& [guid, from] : source.FItems) {
        TBuildGroupItem& item = GetItem(guid);
        // The setters filter the names against the project and report each real change through
        // this group's own FOnModified. The name of the group is not taken over.
        item.SetConfigurations(from.GetConfigurations());
        item.SetEnabled(from.GetEnabled());
        item.SetPlatforms(from.GetPlatforms());
    }
}

// All groups

class TBuildGroups : public IBuildGroups {
public:
    explicit TBuildGroups(TProjectGroup& projectGroup) : FProjectGroup(&projectGroup) {
        Load();
        if (const auto changes = Service<IProjectGroupChanges>()) {
            changes->EvProjectAddedToGroup.Add(this, &TBuildGroups::ProjectAdded);
            changes->EvProjectRemovedFromGroup.Add(this, &TBuildGroups::ProjectRemoved);
        }
    }

    TStrings GetGroupNames() override {
        TStrings names;
        for (const TBuildGroup& group : FGroups)
            names.push_back(group.GetName());
        return names;
    }

    bool HasGroup(std::string_view name) override { return Find(name); }

    TBuildGroup* GetGroup(std::string_view name) override {
        // An empty name never creates a group, so callers that may pass one have to expect null.
        if (TBuildGroup* group = Find(name); group || name.empty())
            return group;
        // Checked before Add, so that a rejected name leaves no group behind.
        ValidConfigurationName(name);
        TBuildGroup& group = Add(name);
        Modified();
        return &group;
    }

    void RenameGroup(std::string_view name, std::string_view newName) override {
        TBuildGroup* group = Find(name);
        // This comparison is exact although Find ignores case, so "nightly" can be renamed to
        // "Nightly". The search for a namesake then finds the group itself, which is why that one
        // is let through.
        if (!group || group->FName == newName)
            return;
        ValidConfigurationName(newName);
        if (TBuildGroup* namesake = Find(newName); namesake && namesake != group)
            throw Exception(Format("There is already a build group named \"%s\".", newName));
        // Must come before the group gets its new name, as the active group is known only by name
        // and is recognised here by the old one.
        if (SameText(FActive, group->FName))
            FActive = newName;
        group->FName = newName;
        group->FOnModified();
    }

    void RemoveGroup(std::string_view name) override {
        const TBuildGroup* removed = Find(name);
        if (!removed)
            return;
        if (SameText(FActive, name))
            FActive.clear();
        // Compared by address, since Find has already settled which group is meant.
        FGroups.remove_if([removed](const TBuildGroup& group) { return &group == removed; });
        Modified();
    }

    std::string GetActiveGroup() override { return FActive; }

    void SetActiveGroup(std::string_view name) override {
        // The name is stored as given, without looking for such a group; an empty one means that
        // no group is active.
        if (std::exchange(FActive, std::string(name)) != name)
            Modified();
    }

    void Save() override {
        xml::TProjectNode* root = Root();
        if (!root)
            return;
        FProjectGroup->GetMSProjectFile()->SetGlobalProperty(ActiveProperty, FActive);
        // All stored groups go and are written again from memory, so removed and renamed ones
        // leave nothing behind. Item groups with other conditions, or none, stay.
        for (xml::TItemGroup* stored : root->GetItemGroups())
            if (!GroupNameOf(stored->GetCondition()).empty())
                root->RemoveNode(stored);
        for (TBuildGroup& group : FGroups)
            SaveGroup(group, root->AddItemGroup(Format("'$(BuildGroup)'=='%s'", group.GetName())));
    }

private:
    xml::TProjectNode* Root() const {
        auto access = FProjectGroup ? Supports<IProjectNodeAccess>(FProjectGroup->GetMSProjectFile()) : nullptr;
        return access ? &access->GetProjectNode() : nullptr;
    }

    TBuildGroup* Find(std::string_view name) {
        auto found = std::ranges::find_if(FGroups, [&](auto& group) { return SameText(group.GetName(), name); });
        return found == FGroups.end() ? nullptr : &*found;
    }

    TBuildGroup& Add(std::string_view name) {
        TBuildGroup& group = FGroups.emplace_back(name);
        // The lambda holds the address of the group, which therefore has to stay valid for as long
        // as the group exists.
        group.FOnModified = [this, &group] {
            Modified();
            Events.Send(&IBuildGroupEvents::EvModified, group);
        };
        // Every project present gets a disabled item. Marking the project group modified is left
        // to the caller, because Load comes through here too and must not make a freshly opened
        // file look changed.
        for (TBaseProject* project : FProjectGroup->GetItems())
            group.GetItem(project->GetProjectGUID());
        return group;
    }

    void Modified() {
        if (FProjectGroup)
            FProjectGroup->Modified();
    }

    void Load() {
        xml::TProjectNode* root = Root();
        if (!root)
            return;
        FActive = FProjectGroup->GetMSProjectFile()->GetGlobalProperty(ActiveProperty).Value;
        for (xml::TItemGroup* stored : root->GetItemGroups()) {
            const std::string name = GroupNameOf(stored->GetCondition());
            if (name.empty())
                continue;
            // Stored groups whose names differ only in case end up in one group; for a project
            // that occurs in both, the later entry wins.
            TBuildGroup& group = HasGroup(name) ? *Find(name) : Add(name);
            for (xml::TNode* item : stored->FindChildren(ItemName))
                LoadItem(group, *item);
        }
    }

    /// The lists stay as they were stored, whether or not the project could be opened.
    static void LoadItem(TBuildGroup& group, const xml::TNode& stored) {
        auto valueOf = [&](std::string_view name) {
            const xml::TNode* child = stored.FindFirstChild(name, "");
            return child ? child->GetValue() : "";
        };
        const std::string guidText = valueOf("ProjectGuid");
        if (auto guid = TGuid::Parse(guidText)) {
            TBuildGroupItem& item = group.GetItem(*guid);
            // The fields are written directly instead of with the setters, which would drop names
            // that the project does not know and report a change while loading.
            item.FConfigurations = valueOf("Configurations");
            item.FPlatforms = valueOf("Platforms");
            // A missing or unreadable value counts as disabled.
            item.FEnabled = TryStrToBool(valueOf("Enabled")).value_or(false);
        } else if (!guidText.empty())
            LineBufferList().BuildGroup().Add<TTitleLine>(
                Format("Build group \"%s\": '%s' is not a valid GUID value", group.GetName(), guidText));
    }

    void SaveGroup(TBuildGroup& group, xml::TItemGroup& stored) const {
        const std::string folder = ExtractFileDir(FProjectGroup->GetFileName());
        for (TBaseProject* project : FProjectGroup->GetItems()) {
            // Only projects that are in the project group now are written; an item for any other
            // GUID does not reach the file. A project without an item gets a disabled one here.
            const TBuildGroupItem& item = group.GetItem(project->GetProjectGUID());
            xml::TItem& node =
                stored.AddItem(ItemName, StoredPath(ExtractRelativePath(folder, project->GetFileName())));
            node.AddMetadata("ProjectGuid", item.GetProjectGuid().ToString());
            node.AddMetadata("Configurations", item.GetConfigurations());
            node.AddMetadata("Platforms", item.GetPlatforms());
            node.AddMetadata("Enabled", item.GetEnabled() ? "True" : "False");
        }
    }

    void ProjectAdded(TProjectGroup* projectGroup, TBaseProject* project) {
        if (FProjectGroup != projectGroup)
            return;
        for (TBuildGroup& group : FGroups) {
            // Anew, so that it watches the project's configurations.
            group.FItems.erase(project->GetProjectGUID());
            // The new item starts disabled and without platforms; only the project's current
            // configuration is filled in. Setting it reports a change of the group.
            group.GetItem(project->GetProjectGUID())
                .SetConfigurations(project->GetProjectIntf()->GetCurrentConfiguration());
        }
    }

    void ProjectRemoved(TProjectGroup* projectGroup, TBaseProject* project) {
        if (FProjectGroup == projectGroup)
            for (TBuildGroup& group : FGroups)
                group.FItems.erase(project->GetProjectGUID());
    }

    // Weak, as the project group itself offers this object as its part. Root and Modified test it
    // before use.
    TWeak<TProjectGroup> FProjectGroup;
    // A list, because FOnModified and the items refer to their group by address, and adding or
    // removing other groups must not move it.
    std::list<TBuildGroup> FGroups;
    std::string FActive;
};

Ref<IBuildGroups> CreateBuildGroups(TProjectGroup& projectGroup) {
    return New<TBuildGroups>(projectGroup);
}

namespace {

class TBuildGroupKeeper : public IProjectGroupParts {
public:
    Ref<IProjectGroupPart> NewPart(TProjectGroup& group) override { return CreateBuildGroups(group); }
};

TOTAExtensionSlot Keeper;

}  // namespace

void InitBuildGroups() {
    Events.Add();
    Keeper.Add(New<TBuildGroupKeeper>());
}

void DoneBuildGroups() {
    // In the reverse order of InitBuildGroups, so no new part is made once the events are gone.
    Keeper.Remove();
    Events.Remove();
}

Ref<IBuildGroups> MainBuildGroups() {
    TProjectGroup* group = MainProjectGroup().GetProjectGroup();
    return group ? Supports<IBuildGroups>(group->GetPart()) : nullptr;
}

TCompileResult CompileBuildGroup(std::string_view groupName, const TBuildControl& control) {
    auto groups = MainBuildGroups();
    if (!groups || !groups->HasGroup(groupName))
        return TCompileResult::Failed;

    TProjectBuildList list;
    for (TBaseProject* member : MainProjectGroup().GetItems()) {
        const TBuildGroupItem& item = groups->GetGroup(groupName)->GetItem(member->GetProjectGUID());
        if (!item.GetEnabled())
            continue;
        const Ref<ICustomProject> project = member->GetProjectIntf();
        const auto known = ConfigurationsOf(project);
        // Filtered again here, since loaded lists are kept unfiltered. Two configurations and two
        // platforms give four builds, with the platforms changing fastest; if either list ends up
        // empty, the project adds nothing.
        for (const std::string& configuration : KnownConfigurations(item.GetConfigurations(), known))
            for (const std::string& platform : KnownPlatforms(item.GetPlatforms(), known))
                list.Add(project, configuration, platform);
    }

    // Only once the build has started: it clears the messages first.
    TObject thisBuild;
    // The handler refers to groupName, which is valid only during this call; thisBuild, under
    // which it is registered, lives no longer than that either.
    if (const auto events = Service<IBuilderEvents>())
        events->EvProjectGroupCompileStarted.Add(&thisBuild, [&] {
            LineBufferList().BuildGroup().Add<TTitleLine>(Format("Building group \"%s\"", groupName));
        });
    return BuildProjects(list, control);
}

}  // namespace tavrin
