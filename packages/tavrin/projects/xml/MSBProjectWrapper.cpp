/*
 * Reads, edits, saves and builds an MSBuild project held in memory as one tree of nodes. Opening
 * takes the tree from a read-ahead, from given bytes or from disk, then checks the file version
 * and wraps the tree in a reference-counted project object. Editing mostly goes through Begin,
 * Write and End calls, whose current node is remembered weakly between them. Saving keeps the
 * bytes it wrote, so that a background build can reuse them while the tree stays unmodified.
 * PrepareBackgroundBuild leaves an engine and the text behind a lock, and Build takes them on its
 * own thread.
 */
#include "tavrin/projects/xml/MSBProjectWrapper.h"

#include <algorithm>
#include <optional>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/projects/xml/MSBNodes.h"

namespace tavrin {

// Has to be assigned before a build or a query. While it is empty, NewInterop and
// PrepareBackgroundBuild throw.
TMSBuildProjectInteropFactory MSBuildProjectInterop;

// FileName, Modified and Size identify the state of the file that was parsed, and TakeReadAhead
// hands out the tree only while all three still match.
struct TProjectFileReadAhead {
    std::string FileName;
    /// Taken before the first byte, so that a change made while it is read counts as a later one.
    TTimeStamp Modified = NoTime;
    int64_t Size = -1;
    // Null once TakeReadAhead has moved the tree out, so a second open of the same file goes to
    // disk.
    std::unique_ptr<xml::TProjectNode> Project;
    /// What was readied of the tree, held until the opening ends.
    std::shared_ptr<const void> Readied;
};

namespace {

using xml::TImport, xml::TItem, xml::TItemGroup, xml::TNode, xml::TProjectNode, xml::TProperty, xml::TPropertyGroup,
    xml::TTarget, xml::TTask;

constexpr std::string_view PersonalitySection = "QuorvelProject";
constexpr std::string_view PersonalityVersionName = "Quorvel.PersonalityVersion";
constexpr std::string_view ProjectTypeName = "Quorvel.ProjectType";
constexpr std::string_view FileVersionName = "ProjectFileVersion";
constexpr std::string_view GuidProperty = "ProjectGuid";
/// A project of nothing, which the build engine is made with before the project's own text is loaded into it.
constexpr std::string_view EmptyProjectXml = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>";

// Null for an empty list. The callers pass that null on as the `after` of a new node, or test for
// it.
template <class T>
T* Last(const std::vector<T*>& nodes) {
    return nodes.empty() ? nullptr : nodes.back();
}

/// Refuses a file that is newer than this program, and makes any other current. The message names the file.
void CheckFileVersion(TProjectNode& project, std::string_view fileName) {
    // Making the extensions when they are missing is needed here, as the version is written into
    // them below in any case.
    auto& extensions = project.GetProjectExtensions();
    // A file without a version passes as an old one. With the current version 12, "11" is accepted
    // and becomes 12, "13" throws as newer, and "abc" throws as unknown.
    if (std::string text = extensions.GetValue(FileVersionName); !text.empty()) {
        const auto fail = [&](const std::string& message) {
            throw EProjectFileException(Format("%s (%s)", message, fileName));
        };
        auto version = TryStrToInt(text);
        if (!version)
            fail(Format("Unknown project version: \"%s\"", text));
        if (*version > xml::ProjectFileVersion)
            fail(Format("Project is a newer version (%s) incompatible with current version (%d).", text,
                        xml::ProjectFileVersion));
    }
    // Reached only when the check above has passed, so a refused project keeps the version text it
    // came with.
    extensions.SetValue(FileVersionName, std::to_string(xml::ProjectFileVersion));
}

/// The project files read ahead for the open that runs now.
std::vector<std::shared_ptr<TProjectFileReadAhead>> ReadAhead;

/// The tree of the file as read ahead, if it has not changed since; handed out once.
std::unique_ptr<TProjectNode> TakeReadAhead(std::string_view fileName) {
    // The names are compared exactly, so another spelling of the same path finds nothing and the
    // file is read from disk.
    const auto found = std::ranges::find_if(ReadAhead, [&](const auto& file) { return file->FileName == fileName; });
    if (found == ReadAhead.end() || !(*found)->Project)
        return nullptr;
    // Size is compared as well as time, which catches a rewrite that left the time stamp as it was
    // but changed the length. An unknown time never counts as a match.
    const auto now = GetFileInfo(fileName);
    if (!now || now->Modified == NoTime || now->Modified != (*found)->Modified || now->Size != (*found)->Size)
        return nullptr;
    // The entry stays in the list with a null Project, which the test above takes for not found.
    return std::move((*found)->Project);
}

// Given bytes win and the read-ahead is then not looked at. Without them the read-ahead is tried
// first, and the disk is the fallback. Never returns null, as the version check dereferences the
// tree.
std::unique_ptr<TProjectNode> LoadChecked(std::string_view fileName, std::optional<std::string_view> bytes = {}) {
    auto project = bytes ? xml::LoadProject(fileName, *bytes) : TakeReadAhead(fileName);
    if (!project)
        project = xml::LoadProject(fileName);
    // Needed for a tree read ahead too, since ReadProjectFileAhead parses without checking the
    // version.
    CheckFileVersion(*project, fileName);
    return project;
}

// For "A.B" this gives <QuorvelProject><A.B/></QuorvelProject>, and for an empty personality just
// <QuorvelProject/>. The personality goes in as an element name and is not escaped.
std::string EmptySection(std::string_view personality) {
    return personality.empty() ? Format("<%s/>", PersonalitySection)
                               : Format("<%s><%s/></%s>", PersonalitySection, personality, PersonalitySection);
}

/// All of the group's properties, or those of one name.
std::vector<TMSProperty> ReadProperties(const TPropertyGroup* group, std::optional<std::string_view> name = {}) {
    // A null group gives an empty list, so callers can pass the result of a search straight in.
    // Names match without regard to case, and each property carries its own condition, not that of
    // the group.
    std::vector<TMSProperty> result;
    if (group)
        for (const TProperty* property : group->GetProperties())
            if (!name || SameText(property->GetName(), *name))
                result.push_back({property->GetName(), property->GetValue(), property->GetCondition()});
    return result;
}

// Sets one property of the group, or removes it when the value is empty and keepEmpty is off. The
// condition is the property's own; the one on the group plays no part here.
void StoreProperty(TPropertyGroup& group, std::string_view name, std::string_view value, bool keepEmpty,
                   std::string_view condition) {
    if (value.empty() && !keepEmpty) {
        // GetProperty gives only the last of several with the same name and condition, so the loop
        // goes on until no duplicate is left to show through.
        while (TProperty* property = group.GetProperty(name, condition))
            group.RemoveNode(property);
    } else if (TProperty* property = group.GetProperty(name, condition, true); property->GetValue() != value) {
        // Skipped when the value is the same already, so storing an unchanged value does not touch
        // the node. A property just created for an empty value also stays as it was made.
        property->SetValue(value);
    }
}

// The condition is passed apart from the parameters, although WriteTaskCondition stores it as an
// attribute like them.
TMSTask ReadTask(const TTask& task) {
    TMSTask result{task.GetName(), task.GetCondition()};
    for (const std::string& name : task.ParameterNames())
        result.Parameters.push_back({name, task.GetParameter(name)});
    return result;
}

/// All that it remembers of the tree it holds weakly, so whoever removes a node or replaces the tree need not care.
class TNativeMSBuildProject : public IMSProjectFile, public IProjectNodeAccess {
public:
    // Takes over the tree, which must not be null, as the methods dereference it without a test.
    TNativeMSBuildProject(std::string_view fileName, std::unique_ptr<TProjectNode> project)
        : FFileName(fileName), FProjectNode(std::move(project)) {}

    // The reference holds only until the tree is replaced, which Reload, ResetProject,
    // RestoreProject and RebuildTree all do.
    TProjectNode& GetProjectNode() override { return *FProjectNode; }

    // The file

    void SetFileName(std::string_view fileName) override { FFileName = fileName; }
    std::string GetXml() const override { return FProjectNode->GetXml(); }
    bool GetModified() const override { return FProjectNode->GetIsModified(); }

    // The order matters: the modified mark is cleared only after WriteFileAside has returned, so a
    // throw there leaves the project still to be saved. The callback holds a counted reference,
    // which keeps this object alive until the write is over, even if the project is closed
    // meanwhile.
    void SaveToFile(std::string_view fileName) override {
        auto bytes = std::make_shared<const std::string>(ProjectFileBytes(*this));
        // The file holds its new bytes at once, for whoever reads it next; should they not reach the disk aside, the
        // old file is back and the project is still to be saved.
        WriteFileAside(fileName, *bytes, TSafeFileStream::TAccess::Usual, [self = Ref<TNativeMSBuildProject>(this)] {
            self->FWritten.reset();
            self->FProjectNode->MarkModified();
        });
        FProjectNode->ClearModified();
        // The signature is that of the file as it will be, since the bytes may not have reached
        // the disk yet.
        NoteContentAside(std::string(fileName), SignatureOf(GetInfoOfFileAsItWillBe(fileName)), bytes);
        FWritten = std::move(bytes);
    }

    // Null unless the tree is still exactly what was last saved. The bytes begin with the UTF-8
    // preamble, which a reader that wants only the XML has to skip.
    std::shared_ptr<const std::string> WrittenBytes() const override {
        if (FWritten && FProjectNode->GetIsModified())
            FWritten.reset();
        return FWritten;
    }

    void Reload() override {
        // The new tree is loaded and checked before the assignment, so a failure throws and leaves
        // the old tree in place.
        FProjectNode = LoadChecked(FFileName);
        FWritten.reset();
    }

    void ResetProject() override {
        // All that is to survive is copied out first, since the tree it lives in is about to go.
        // The GUID is taken as text and not through GetProjectGuid, which would throw for a
        // project without a valid one.
        std::string personality = GetPersonality(), projectType = GetProjectType(), section = GetPersonalityXml();
        std::string guid = GetGlobalProperty(GuidProperty).Value;
        DiscardPreserved();
        // The bytes belong to the old tree, and a background build would otherwise be given them
        // for the new one.
        FWritten.reset();
        FProjectNode = std::make_unique<TProjectNode>();
        SetPersonality(personality);
        SetProjectType(projectType);
        SetPersonalityXml(section);
        SetGlobalProperty(GuidProperty, guid, false, {});
    }

    void PreserveProject() override {
        // The copy is deep and replaces one preserved earlier. The cast is by reference, so a copy
        // of another type would throw and not leave a null.
        FPreservedProject.reset(&dynamic_cast<TProjectNode&>(*FProjectNode->CreateCopy(true).release()));
        // The modified state is carried over by hand, so that restoring an unsaved project does
        // not make it look saved.
        if (GetModified())
            FPreservedProject->MarkModified();
    }

    void RestoreProject() override {
        if (!FPreservedProject)
            Fail("Cannot restore project document, it was not preserved");
        // Moves the copy, so each preservation can be restored once; a second call throws.
        FProjectNode = std::move(FPreservedProject);
        FWritten.reset();
    }

    void DiscardPreserved() override { FPreservedProject.reset(); }

    // Puts a fresh deep copy in place of the tree. Node pointers from before are no longer valid,
    // and a copy that a caller had preserved is lost, as both steps use the same slot.
    void RebuildTree() override {
        PreserveProject();
        RestoreProject();
    }

    // What the IDE knows the project by

    std::string GetPersonality() override {
        // Reading can add the element when it is missing. "A.B.12" comes back as "A.B", and a
        // version newer than the program's throws.
        return xml::StripPersonalityVersion(
            Extensions().FindOrCreateNode(xml::TPersonalityNode::ElementName).GetValue());
    }
    void SetPersonality(std::string_view value) override {
        SetExtension(xml::TPersonalityNode::ElementName, value, "Personality");
    }
    std::string GetPersonalityVersion() override { return Extensions().GetValue(PersonalityVersionName); }
    void SetPersonalityVersion(std::string_view value) override {
        SetExtension(PersonalityVersionName, value, "PersonalityVersion");
    }
    std::string GetProjectType() override { return Extensions().GetValue(ProjectTypeName); }
    void SetProjectType(std::string_view value) override { SetExtension(ProjectTypeName, value, "ProjectType"); }
    std::string GetPersonalityXml() override { return Extensions().GetXml(PersonalitySection); }
    void SetPersonalityXml(std::string_view xml) override { Extensions().SetXml(PersonalitySection, xml); }

    // A project with no GUID throws just as one with a malformed GUID does, since both give text
    // that does not parse.
    TGuid GetProjectGuid() override {
        std::string text = GetGlobalProperty(GuidProperty).Value;
        if (auto guid = TGuid::Parse(text))
            return *guid;
        throw EConvertError(Format("'%s' is not a valid GUID value", text));
    }
    void SetProjectGuid(const TGuid& guid) override { SetGlobalProperty(GuidProperty, guid.ToString(), false, {}); }

    // Items

    std::vector<TMSItem> ReadItems() const override {
        // Flattens the groups into one list in file order. Neither the condition of a group nor
        // that of an item is passed on.
        std::vector<TMSItem> result;
        for (const TItemGroup* group : FProjectNode->GetItemGroups())
            for (const TItem* item : group->GetItems()) {
                result.push_back({item->GetName(), item->GetInclude()});
                for (const TNode* metadata : item->Children())
                    result.back().Metadata.push_back({metadata->GetName(), metadata->GetValue()});
            }
        return result;
    }

    // Empties the groups but leaves them in the tree, so items written next can go back to the
    // same places.
    void ClearItemGroups() override {
        for (TItemGroup* group : FProjectNode->GetItemGroups())
            group->Clear();
    }

    // Starts an item that WriteMetadata adds to until EndWriteItem. References go to a group apart
    // from all other items, and the name is compared without regard to case.
    void BeginWriteItem(std::string_view name, std::string_view include) override {
        FCurrentItem = &ItemGroup(SameText(name, "Reference")).AddItem(name, include);
    }

    void WriteMetadata(std::string_view name, std::string_view value) override {
        // Also null when the item was removed or the tree replaced after BeginWriteItem, as the
        // pointer is weak.
        if (!FCurrentItem)
            Fail(Format("Attempted to write metadata \"%s=%s\" to a null BuildItem", name, value));
        FCurrentItem->AddMetadata(name, value);
    }

    void EndWriteItem() override { FCurrentItem = nullptr; }

    // Properties

    std::vector<TMSProperty> ReadPropertyGroup(std::string_view condition) const override {
        // Reads the one group that the search by condition gives, even if several share that
        // condition. ReadPropertyInAllGroups goes through them all.
        return ReadProperties(FProjectNode->GetPropertyGroup(condition));
    }
    std::vector<TMSProperty> ReadGroupProperty(std::string_view name, std::string_view condition) const override {
        return ReadProperties(FProjectNode->GetPropertyGroup(condition), name);
    }
    std::vector<TMSProperty> ReadGlobalProperty(std::string_view name) const override {
        return ReadGroupProperty(name, {});
    }

    TStrings GetPropertyNames(std::string_view condition) const override {
        TStrings names;
        for (const TMSProperty& property : ReadPropertyGroup(condition))
            names.push_back(property.Name);
        return names;
    }

    std::vector<TMSProperty> ReadPropertyInAllGroups(std::string_view name) const override {
        std::vector<TMSProperty> result;
        for (const TPropertyGroup* group : FProjectNode->GetPropertyGroups())
            for (const TMSProperty& property : ReadProperties(group, name))
                result.push_back({property.Name, property.Value, group->GetCondition()});
        return result;
    }

    TMSProperty GetGlobalProperty(std::string_view name) const override {
        // The last one wins, as it does when MSBuild evaluates a group from top to bottom. A
        // missing property gives an empty TMSProperty, not an error.
        auto properties = ReadGlobalProperty(name);
        return properties.empty() ? TMSProperty() : properties.back();
    }

    bool HasUnconditionalProperty(std::string_view name) const override {
        // Looks in every group without a condition, not just the first, and asks for a property
        // that has no condition of its own either.
        return std::ranges::any_of(PropertyGroups({}), [&](TPropertyGroup* group) { return group->GetProperty(name); });
    }

    TStrings GetConditions() const override {
        // One entry for each group in file order, so empty conditions and repeats are kept.
        TStrings conditions;
        for (const TPropertyGroup* group : FProjectNode->GetPropertyGroups())
            conditions.push_back(group->GetCondition());
        return conditions;
    }

    void BeginWritePropertyGroup(std::string_view condition) override {
        TPropertyGroup* group = FProjectNode->GetPropertyGroup(condition);
        // A new group goes after the last property group, which keeps it next to the others and
        // behind the values it may override.
        FCurrentPropertyGroup = group ? group : &FProjectNode->AddPropertyGroup(condition, LastPropertyGroup());
    }

    void WriteProperty(std::string_view name, std::string_view value, bool keepEmpty,
                       std::string_view condition) override {
        StoreProperty(Current(FCurrentPropertyGroup, "Current property group is nil"), name, value, keepEmpty,
                      condition);
    }

    void EndWritePropertyGroup() override { FCurrentPropertyGroup = nullptr; }

    void SetGlobalProperty(std::string_view name, std::string_view value, bool keepEmpty,
                           std::string_view condition) override {
        // The group sought is the one without a condition; the `condition` argument belongs to the
        // property.
        TPropertyGroup* group = FProjectNode->GetPropertyGroup({});
        if (!group) {
            group = &FProjectNode->AddPropertyGroup();
            // Moved to the very front, because MSBuild evaluates in order and the imports and
            // conditional groups below may use these values.
            group->SetIndex(0);
        }
        StoreProperty(*group, name, value, keepEmpty, condition);
    }

    void SetPropertyAfterImports(std::string_view name, std::string_view value, std::string_view condition) override {
        const TImport* lastImport = Last(FProjectNode->GetImports());
        // With the last import at index 3, only groups from index 4 on count. MSBuild lets the
        // later assignment win, so a property placed there overrides what the imports set. Without
        // imports the search starts at 0.
        int start = lastImport ? lastImport->GetIndex() + 1 : 0;
        auto groups = PropertyGroups(condition);
        std::erase_if(groups, [&](TPropertyGroup* group) { return group->GetIndex() < start; });
        if (groups.empty()) {
            groups.push_back(&FProjectNode->AddPropertyGroup(condition));
            // AddPropertyGroup appends at the end; this moves the group to directly behind the
            // last import.
            groups.front()->SetIndex(start);
        }
        // An empty value is kept, since it too has to override an imported one. The property gets
        // no condition, as its group carries it.
        StoreProperty(*groups.front(), name, value, true, {});
    }

    // Here the condition comes before the name, the reverse of the other property methods, and the
    // compiler cannot tell the two apart. All properties of the name go, whatever their own
    // conditions.
    void RemoveProperty(std::string_view condition, std::string_view name) override {
        for (TPropertyGroup* group : PropertyGroups(condition)) {
            for (TNode* property : group->FindChildren(name))
                group->RemoveNode(property);
            // Also drops a matching group that was empty before the call. The loop runs over a
            // separate list, so removing groups from the tree does not disturb it.
            if (!group->HasChildren())
                FProjectNode->RemoveNode(group);
        }
    }

    void ClearPropertyGroup(std::string_view condition) override {
        for (TPropertyGroup* group : PropertyGroups(condition))
            group->Clear();
    }

    void RemovePropertyGroup(std::string_view condition) override {
        for (TPropertyGroup* group : PropertyGroups(condition))
            FProjectNode->RemoveNode(group);
    }

    // Imports

    bool HasImport(std::string_view fileName) const override { return FProjectNode->GetImport(fileName); }

    void AddImport(std::string_view fileName, std::string_view condition) override {
        // Placed behind the last item group.
        FProjectNode->AddImport(fileName, condition, Last(FProjectNode->GetItemGroups()));
    }

    void EnsureImport(std::string_view fileName, std::string_view condition) override {
        if (!HasImport(fileName))
            AddImport(fileName, condition);
    }

    // The index counts imports, not children of the project. With three imports, 2 puts the new
    // one behind the second, 9 is cut to 3 and puts it behind the third, and 0 puts it where the
    // first one stood. A negative index falls back to AddImport.
    void InsertImport(std::string_view fileName, int index, std::string_view condition) override {
        auto imports = FProjectNode->GetImports();
        if (imports.empty() || index < 0)
            AddImport(fileName, condition);
        else if (index == 0)
            FProjectNode->AddImport(fileName, condition).SetIndex(imports.front()->GetIndex());
        else
            FProjectNode->AddImport(fileName, condition, imports[std::min<size_t>(index, imports.size()) - 1]);
    }

    // Returns the place the import had among the imports, which InsertImport takes to put another
    // in its stead, or -1 when there was none.
    int RemoveImport(std::string_view fileName) override {
        auto imports = FProjectNode->GetImports();
        auto found = std::ranges::find(imports, FProjectNode->GetImport(fileName));
        if (found == imports.end())
            return -1;
        FProjectNode->RemoveNode(*found);
        return static_cast<int>(found - imports.begin());
    }

    void RemoveImports() override {
        for (TImport* import : FProjectNode->GetImports())
            FProjectNode->RemoveNode(import);
    }

    // Targets

    std::vector<TMSTarget> ReadTargets() const override {
        std::vector<TMSTarget> result;
        for (const TTarget* target : FProjectNode->GetTargets()) {
            result.push_back({target->GetTargetName(), target->GetCondition(), target->GetDependsOnTargets()});
            // Errors, warnings and messages are not tasks to GetTasks, so they do not show up
            // here.
            for (const TTask* task : target->GetTasks())
                result.back().Tasks.push_back(ReadTask(*task));
        }
        return result;
    }

    std::string GetTargetNames() const override {
        TStrings names;
        for (const TTarget* target : FProjectNode->GetTargets())
            names.push_back(target->GetTargetName());
        return Join(names, ";");
    }

    void RemoveTarget(std::string_view name) override { FProjectNode->RemoveNode(FProjectNode->GetTarget(name)); }

    void BeginWriteTarget(std::string_view name, std::string_view dependsOnTargets) override {
        // A target that exists is reused and keeps the tasks it has.
        FCurrentTarget = FProjectNode->GetTarget(name, true);
        // An empty list takes the attribute away, so that no empty DependsOnTargets is left in the
        // file.
        if (dependsOnTargets.empty())
            FCurrentTarget->RemoveAttribute("DependsOnTargets");
        else
            FCurrentTarget->SetDependsOnTargets(dependsOnTargets);
    }

    void BeginWriteTask(std::string_view taskName) override {
        // A task of that name already in the target is taken up again, so its parameters are
        // overwritten one by one and the others stay.
        FCurrentTask = Current(FCurrentTarget, "BeginWriteTask: Current target is nil").GetTask(taskName, true);
    }
    void WriteTaskParameter(std::string_view name, std::string_view value) override {
        Current(FCurrentTask, "Current task is nil").SetParameter(name, value);
    }
    // A condition is an attribute of the task's element like any parameter, so the same call
    // stores it.
    void WriteTaskCondition(std::string_view condition) override { WriteTaskParameter("Condition", condition); }
    void EndWriteTask() override { FCurrentTask = nullptr; }
    void EndWriteTarget() override { FCurrentTarget = nullptr; }

    // Building

    bool Build(std::string_view targets, std::string_view properties, TMSBuildVerbosity verbosity) override {
        Ref<IMSBuildProjectInterop> interop;
        if (IsMainThread()) {
            interop = NewInterop();
        } else if (TPrepared prepared = ExchangePrepared({}); prepared.Interop) {
            interop = std::move(prepared.Interop);
            // Parsed here, on the build's thread: a project file of thousands of items held the window for it.
            interop->Reload(std::string_view(*prepared.Text).substr(prepared.TextStart), prepared.FileName);
        } else {
            Synchronize([&] { interop = NewInterop(); });
        }
        return interop->Build(targets, properties, verbosity);
    }

    std::string QueryInterop(std::string_view text) override { return NewInterop()->Query(text); }

    void PrepareBackgroundBuild() override {
        if (!MSBuildProjectInterop)
            Fail("The build engine is not available");
        // The text of the tree as it is now, for the build's thread to parse: the bytes that the last save wrote
        // while the tree is still as saved, or else made anew. What the build's host is given of the project is made
        // here, where it may use the IDE's objects, for a project of nothing until the text is parsed.
        TPrepared prepared{.Interop = MSBuildProjectInterop(EmptyProjectXml, FFileName), .FileName = FFileName};
        if (auto written = WrittenBytes()) {
            // Saved bytes start with the preamble, three bytes in UTF-8, while GetXml below gives
            // text without one, for which TextStart stays 0.
            prepared.TextStart = Preamble(TEncoding::Utf8).size();
            prepared.Text = std::move(written);
        } else {
            prepared.Text = std::make_shared<const std::string>(GetXml());
        }
        // Something prepared earlier and not used is replaced and released here.
        ExchangePrepared(std::move(prepared));
    }
    void ReleaseBackgroundBuild() override { ExchangePrepared({}); }

private:
    // Adds the file name in brackets to the message. Being noreturn, it lets callers go on to
    // dereference what they have just tested.
    [[noreturn]] void Fail(std::string_view message) const {
        throw EProjectFileException(Format("%s (%s)", message, FFileName));
    }

    // Turns a weak pointer into a reference for the Write calls, and throws when no Begin call
    // came before or the node has gone since.
    template <class T>
    T& Current(const TWeak<T>& node, std::string_view complaint) const {
        if (!node)
            Fail(complaint);
        return *node;
    }

    xml::TProjectExtensions& Extensions() { return FProjectNode->GetProjectExtensions(); }

    void SetExtension(std::string_view element, std::string_view value, std::string_view title) {
        // The value is stored as plain text of an element, so one like "a<b" is refused, with the
        // title naming the setting in the message.
        if (value.find_first_of("<>") != value.npos)
            Fail(Format("%s cannot contain XML", title));
        Extensions().SetValue(element, value);
    }

    // Conditions match without regard to case, and an empty one picks only groups that have none.
    // The list is the caller's own, so groups may be removed from the tree while going through it.
    std::vector<TPropertyGroup*> PropertyGroups(std::string_view condition) const {
        auto groups = FProjectNode->GetPropertyGroups();
        std::erase_if(groups, [&](TPropertyGroup* group) { return !SameText(group->GetCondition(), condition); });
        return groups;
    }

    TPropertyGroup* LastPropertyGroup() const { return Last(FProjectNode->GetPropertyGroups()); }

    /// The group for references, or that for all other items. They are never the same.
    TItemGroup& ItemGroup(bool forReferences) {
        TWeak<TItemGroup>& wanted = forReferences ? FReferenceGroup : FItemGroup;
        const TItemGroup* other = (forReferences ? FItemGroup : FReferenceGroup).Get();
        // The first child decides which kind a group is, and an empty group suits either.
        // Excluding the other kind's group matters for that case: if references have claimed the
        // only, still empty group, the next ordinary item gets a new one.
        auto suits = [&](const TItemGroup* group) {
            return group != other && group->GetCondition().empty() &&
                   (!group->HasChildren() || SameText(group->GetNode(0)->GetName(), "Reference") == forReferences);
        };
        // The choice is remembered, and made again once the group has been removed or the tree
        // replaced.
        if (!wanted) {
            auto groups = FProjectNode->GetItemGroups();
            auto found = std::ranges::find_if(groups, suits);
            wanted = found != groups.end() ? *found : &FProjectNode->AddItemGroup({}, LastPropertyGroup());
        }
        return *wanted;
    }

    Ref<IMSBuildProjectInterop> NewInterop() const {
        if (!MSBuildProjectInterop)
            Fail("The build engine is not available");
        return MSBuildProjectInterop(GetXml(), FFileName);
    }

    /// What PrepareBackgroundBuild hands the build's thread: the build engine with an empty project, and the text of
    /// the project, from its start, to load into it there, with the name that the project had then.
    struct TPrepared {
        Ref<IMSBuildProjectInterop> Interop;
        std::shared_ptr<const std::string> Text;
        // Where the XML starts in Text, past a preamble if there is one.
        size_t TextStart = 0;
        std::string FileName;
    };

    // Both filling and emptying go through this one swap. The old contents go to the caller and
    // are released after the lock, so an engine is never destroyed while it is held.
    TPrepared ExchangePrepared(TPrepared prepared) {
        std::scoped_lock lock(FPreparedLock);
        return std::exchange(FPrepared, std::move(prepared));
    }

    std::string FFileName;
    // FProjectNode is never null between calls; FPreservedProject is set only from PreserveProject
    // until it is restored or discarded.
    std::unique_ptr<TProjectNode> FProjectNode, FPreservedProject;
    /// What SaveToFile wrote last, let go at the first look that finds the tree changed since.
    mutable std::shared_ptr<const std::string> FWritten;
    // All weak: they become null when their node goes, and the next use searches again or throws.
    TWeak<TItemGroup> FItemGroup, FReferenceGroup;
    TWeak<TItem> FCurrentItem;
    TWeak<TPropertyGroup> FCurrentPropertyGroup;
    TWeak<TTarget> FCurrentTarget;
    TWeak<TTask> FCurrentTask;

    // Guards FPrepared alone, which one thread fills and another may empty.
    std::mutex FPreparedLock;
    TPrepared FPrepared;
};

}  // namespace

// Reads and parses one file for a later open. Returns null when the file is missing, is not
// regular, has no known time or cannot be parsed, so the later open reads it itself and reports
// the error. EAbort is thrown as soon as progress returns false.
std::shared_ptr<TProjectFileReadAhead> ReadProjectFileAhead(std::string_view fileName,
                                                            const std::function<bool(double done)>& progress,
                                                            const TReadyProjectFileAhead& ready) {
    const auto stopAt = [&](double done) {
        if (!progress(done))
            throw EAbort();
    };
    stopAt(0);
    const auto info = GetFileInfo(fileName);
    if (!info || !info->IsRegular || info->Modified == NoTime)
        return nullptr;
    auto file = std::make_shared<TProjectFileReadAhead>(
        TProjectFileReadAhead{.FileName = std::string(fileName), .Modified = info->Modified, .Size = info->Size});
    std::string bytes;
    try {
        const auto before = GetTargetInfo(fileName);
        bytes = ReadDocumentFile(fileName);
        // Hashed here, on the reading thread, for a later look at the file to tell a rewrite in place by.
        NoteContentRead(fileName, before, bytes);
        // Reading is the smaller part: the parse takes some ten times as long.
        stopAt(0.1);
        file->Project = xml::LoadProject(fileName, bytes);
        // What is readied of the tree is the smaller part again.
        constexpr double Parsed = 0.9;
        // Without a ready callback the parse was the last part, so progress goes straight to 1.
        // With one, its own 0 to 1 is mapped to the rest: 0.5 is reported as 0.95.
        stopAt(ready ? Parsed : 1);
        if (ready)
            file->Readied =
                ready(fileName, *file->Project, [&](double done) { return progress(Parsed + (1 - Parsed) * done); });
    } catch (const EAbort&) {
        // A cancel has to reach the caller and must not be taken for a file that could not be
        // read, which is what the next handler makes of other exceptions.
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
    stopAt(1);
    return file;
}

void OpenWithProjectFilesReadAhead(std::vector<std::shared_ptr<TProjectFileReadAhead>> files,
                                   const std::function<void()>& open) {
    // The files are on offer only while `open` runs. When it ends, also by an exception, the
    // former list is back and this one is let go.
    const TScopedValue offered(ReadAhead, std::move(files));
    open();
}

Ref<IMSProjectFile> ProjectOpen(std::string_view fileName) {
    return New<TNativeMSBuildProject>(fileName, LoadChecked(fileName));
}

// For a caller that has the bytes already: neither the read-ahead nor the disk is consulted, and
// the file name serves for messages and later saves.
Ref<IMSProjectFile> ProjectOpen(std::string_view fileName, std::string_view bytes) {
    return New<TNativeMSBuildProject>(fileName, LoadChecked(fileName, bytes));
}

// Builds the project in memory only; nothing is written until SaveToFile.
Ref<IMSProjectFile> ProjectCreate(std::string_view fileName, std::string_view personality,
                                  std::string_view projectType) {
    auto project = New<TNativeMSBuildProject>(fileName, std::make_unique<TProjectNode>());
    project->SetPersonality(personality);
    project->SetProjectType(projectType);
    project->SetPersonalityXml(EmptySection(personality));
    project->SetProjectGuid(TGuid::Generate());
    // A new tree has no version yet, so this call cannot refuse it and just writes the current
    // one.
    CheckFileVersion(project->GetProjectNode(), fileName);
    return project;
}

// The form that SaveToFile writes and WrittenBytes returns: the UTF-8 preamble, then the XML.
std::string ProjectFileBytes(const IMSProjectFile& project) {
    return Concat({Preamble(TEncoding::Utf8), project.GetXml()});
}

Ref<IMSProjectFile> ProjectCreateFromXml(std::string_view fileName, std::string_view personality,
                                         std::string_view xml) {
    auto project = New<TNativeMSBuildProject>(fileName, xml::LoadProjectXml(xml));
    // An empty personality leaves the one in the XML as it is, along with its section. Otherwise
    // the section is replaced by an empty one, so settings from the XML's own personality do not
    // stay behind.
    if (!personality.empty()) {
        project->SetPersonality(personality);
        project->SetPersonalityXml(EmptySection(personality));
    }
    // The XML may come with a version of its own, so a newer one is refused here as it is for a
    // file.
    CheckFileVersion(project->GetProjectNode(), fileName);
    return project;
}

}  // namespace tavrin
