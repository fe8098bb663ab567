/*
 * Converts a group's projects, their order and their dependencies to and from two file forms. In
 * the MSBuild form each project has one target per action, whose prerequisites are its
 * dependencies, and the group's own targets list the projects in build order. In the XML form one
 * section maps target names to files, and a separate element holds the dependencies as GUIDs. File
 * names are stored relative to the group file and made full on reading. MSBuild target names are
 * derived from the project files by one rule, on which writing, checking and reading all depend.
 */
#include "tavrin/projects/groups/GroupFormats.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/xml/XmlIniFile.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

constexpr char Projects[] = "Projects", Targets[] = "Targets", VersionProperty[] = "ProjectVersion";
constexpr char Dependencies[] = "Dependencies", Dependency[] = "Dependency", GuidAttribute[] = "GUID";

/// Something that can be done to each project, and the group's target that does it to all.
struct TGroupAction {
    std::string_view GroupTarget;
    /// Empty for the project's default target.
    std::string_view ProjectTarget;
};
// "Build" has to stay first, because ReadGroupTargets takes the build order from the target of the
// first action.
constexpr TGroupAction GroupActions[] = {{"Build", ""}, {"Clean", "Clean"}, {"Make", "Make"}};

std::string WithoutDots(std::string_view name) {
    return ReplaceStr(name, ".", "_");
}

std::string TargetName(std::string_view projectFileName, std::string_view projectTarget = {}) {
    // A module named Lib.Core gives "Lib_Core", and with the target "Clean" it gives
    // "Lib_Core:Clean". The ":" appears only when there is a project target, and the reader tells
    // the two kinds apart by it.
    return AppendDelimitedStrings(WithoutDots(ExtractModuleName(projectFileName)), projectTarget, ":");
}

std::string TargetList(const TStrings& projectFileNames, std::string_view projectTarget) {
    TStrings names;
    for (const auto& fileName : projectFileNames)
        names.push_back(TargetName(fileName, projectTarget));
    // Two projects A and B give "A;B" for the default target and "A:Clean;B:Clean" for "Clean".
    return Join(names, ";");
}

std::string StoredName(std::string_view groupFileName, std::string_view fileName) {
    return StoredPath(MakeRelativeDir(groupFileName, fileName));
}

std::string FullName(std::string_view groupFileName, std::string_view storedName) {
    // The lookup ignores case, so a name stored with other capitals can still be matched to the
    // file on a disk that tells them apart.
    return FindPathIgnoringCase(QualifyPath(groupFileName, storedName));
}

std::string Parameter(const TMSTask& task, std::string_view name) {
    auto found = std::ranges::find_if(task.Parameters, [=](const auto& each) { return SameText(each.Name, name); });
    // A missing parameter and an empty one look the same to the callers.
    return found == task.Parameters.end() ? "" : found->Value;
}

/// The targets that each build one project, by the name that the project's file gives them.
class TProjectTargets {
public:
    void Add(const TMSTarget& target, std::string_view groupFileName) {
        // Names with ":" belong to further actions on a project that its plain target already
        // describes. A target that does not start with an MSBuild task builds no project.
        if (ContainsStr(target.Name, ":") || target.Tasks.empty() || !SameText(target.Tasks[0].Name, "MSBuild"))
            return;
        // The key comes from the project file and not from the name of the target. If two targets
        // lead to the same key, the first one stays.
        if (std::string file = Parameter(target.Tasks[0], Projects); !file.empty())
            FTargets.try_emplace(TargetName(file), TTarget{FullName(groupFileName, file), target.DependsOnTargets});
    }

    /// The files of the projects in a list of targets, each once.
    TStrings FileNames(std::string_view targetList) const {
        TStrings fileNames;
        TTextSet seen;
        for (const auto& name : SplitOutsideQuotes(targetList, ';')) {
            // Blanks, quotes and dots are evened out before the lookup, so "My.App" in a list
            // finds the key "My_App". Names that match no project target are skipped. Duplicates
            // are judged by the key found, so two spellings of one project count once.
            auto found = FTargets.find(WithoutDots(StripQuotes(TrimView(name))));
            if (found != FTargets.end() && seen.insert(found->first).second)
                fileNames.push_back(found->second.FileName);
        }
        return fileNames;
    }

    TProjectEntry Entry(const std::string& fileName) const {
        TProjectEntry entry{fileName};
        // A project without a target of its own still gets an entry, just without dependencies.
        if (auto found = FTargets.find(TargetName(fileName)); found != FTargets.end())
            entry.Dependencies = FileNames(found->second.DependsOnTargets);
        // A project that lists itself would otherwise become its own dependency.
        std::erase(entry.Dependencies, fileName);
        return entry;
    }

private:
    struct TTarget {
        std::string FileName, DependsOnTargets;
    };
    TTextMap<TTarget> FTargets;
};

void WriteTarget(IMSProjectFile& file, const TMSTarget& target) {
    file.BeginWriteTarget(target.Name, target.DependsOnTargets);
    for (const auto& task : target.Tasks) {
        file.BeginWriteTask(task.Name);
        for (const auto& [name, value] : task.Parameters)
            file.WriteTaskParameter(name, value);
        file.EndWriteTask();
    }
    file.EndWriteTarget();
}

void WriteItem(IMSProjectFile& file, std::string_view groupFileName, const TProjectEntry& project) {
    TStrings dependencies;
    for (const auto& fileName : project.Dependencies)
        dependencies.push_back(StoredName(groupFileName, fileName));
    file.BeginWriteItem(Projects, StoredName(groupFileName, project.FileName));
    // The dependencies are stored here as file names. ReadGroupTargets does not use them; it takes
    // the dependencies from the targets.
    file.WriteMetadata(Dependencies, Join(dependencies, ";"));
    file.EndWriteItem();
}

std::optional<TGuid> DependencyGuid(const IXMLNode& node) {
    // Another element and an unreadable GUID both give nothing, so the reader can skip either with
    // one test.
    return node.NodeName() == Dependency ? TGuid::Parse(node.Attribute(GuidAttribute)) : std::nullopt;
}

Ref<IXMLNode> AddDependency(IXMLNode& parent, const TGuid& guid) {
    auto node = parent.AddChild(Dependency);
    node->SetAttribute(GuidAttribute, guid.ToString());
    return node;
}

}  // namespace

std::vector<TProjectEntry> ReadGroupTargets(const IMSProjectFile& file, std::string_view groupFileName) {
    TProjectTargets projectTargets;
    TStrings buildOrder;
    for (const auto& target : file.ReadTargets()) {
        // Targets may stand in any order in the file: the build order is only gathered here and is
        // resolved once all the project targets are known.
        if (!SameText(target.Name, GroupActions[0].GroupTarget)) {
            projectTargets.Add(target, groupFileName);
            continue;
        }
        for (const auto& task : target.Tasks)
            buildOrder.push_back(Parameter(task, Targets));
    }
    std::vector<TProjectEntry> projects;
    // The build list alone decides which projects are in the group and in which order. With "B;A"
    // the result is B, then A, wherever their targets stand, and a project target that the list
    // does not name is left out.
    for (const auto& fileName : projectTargets.FileNames(Join(buildOrder, ";")))
        projects.push_back(projectTargets.Entry(fileName));
    return projects;
}

void WriteGroupTargets(IMSProjectFile& file, std::string_view groupFileName,
                       const std::vector<TProjectEntry>& projects) {
    TStrings fileNames;
    for (const auto& project : projects)
        fileNames.push_back(project.FileName);
    // The check comes before the reset, so a group with unusable names is refused while the file
    // still has its old content.
    CheckGroupTargetNames(fileNames);

    file.ResetProject();
    file.SetGlobalProperty(VersionProperty, GroupFileVersion);
    // A project App that depends on Lib gets the targets "App", "App:Clean" and "App:Make", which
    // depend on "Lib", "Lib:Clean" and "Lib:Make", so each action reaches the dependencies first.
    for (const auto& [fileName, dependencies] : projects)
        for (const auto& [groupTarget, target] : GroupActions)
            WriteTarget(file, {.Name = TargetName(fileName, target),
                               .DependsOnTargets = TargetList(dependencies, target),
                               .Tasks = {{.Name = "MSBuild",
                                          .Parameters = {{Projects, StoredName(groupFileName, fileName)},
                                                         {Targets, std::string(target)}}}}});
    // Each group target calls the matching target of every project, in the order of the list
    // given, which is what reading takes the build order from.
    for (const auto& [groupTarget, target] : GroupActions)
        WriteTarget(file,
                    {.Name = std::string(groupTarget),
                     .Tasks = {{.Name = "CallTarget", .Parameters = {{Targets, TargetList(fileNames, target)}}}}});

    const std::string import = Concat({MSBTargetLocation, "Mirtane.Group.Targets"});
    // The condition makes MSBuild pass over the import where that file does not exist.
    file.AddImport(import, Format("Exists('%s')", import));
    for (const auto& project : projects)
        WriteItem(file, groupFileName, project);
}

void CheckGroupTargetNames(const TStrings& projectFileNames) {
    TTextMap<std::string> owners;
    for (const auto& fileName : projectFileNames) {
        const std::string target = TargetName(fileName);
        auto isTarget = [&](const TGroupAction& action) { return SameText(action.GroupTarget, target); };
        // A ":" or ";" or a quote in the name would upset the target lists and the test that the
        // reader applies to names. A project called "Build", "Clean" or "Make" would take the name
        // of one of the group's own targets.
        if (target.empty() || target.find_first_of(":;\"") != target.npos ||
            std::ranges::any_of(GroupActions, isTarget))
            throw EInvalidProjectGroup(
                Format("A project in a project group cannot be named \"%s\".", ExtractModuleName(fileName)));
        // Different files can give one target name: My.App and My_App both become "My_App". The
        // map remembers which file had it first, for the message.
        if (auto [owner, added] = owners.try_emplace(target, fileName); !added)
            throw EInvalidProjectGroup(
                Format("The names of %s and %s are too much alike for one project group.", owner->second, fileName));
    }
}

TStrings ReadXmlGroupProjects(const Ref<IXMLNode>& node, std::string_view groupFileName) {
    const TXmlIniFile ini(node);
    TStrings fileNames, missing;
    // The list is split at blanks outside quotes, so a quoted name may contain blanks. The quotes
    // are taken off before the name is used as a key.
    for (const auto& target : SplitOutsideQuotes(ReplaceStr(ini.ReadString(Projects, Targets), "\t", " "), ' ')) {
        if (std::string stored = ini.ReadString(Projects, StripQuotes(target)); !stored.empty())
            fileNames.push_back(FullName(groupFileName, stored));
        else
            missing.push_back(target);
    }
    // All the targets without a file are gathered first, so one message names them all. A single
    // one is enough to refuse the whole group.
    if (!missing.empty())
        throw EInvalidProjectGroup(Format(
            "Project group inconsistent.  Cannot locate project file(s) for target(s) \"%s\"", Join(missing, " ")));
    return fileNames;
}

void WriteXmlGroupProjects(const Ref<IXMLNode>& node, std::string_view groupFileName,
                           const std::vector<TGroupTarget>& targets) {
    TXmlIniFile ini(node);
    // Clearing the section first keeps entries of projects that have left the group from staying
    // behind.
    ini.EraseSection(Projects);
    TStrings names;
    for (const auto& [name, fileName] : targets) {
        ini.WriteString(Projects, name, StoredPath(ExtractRelativePath(ExtractFileDir(groupFileName), fileName)));
        // The entry is stored under the plain name, while the list gets the form from
        // FixFileSpaces, since the reader splits that list at blanks.
        names.push_back(FixFileSpaces(name));
    }
    // A group without projects is left with no list, which reads back as no projects.
    if (!names.empty())
        ini.WriteString(Projects, Targets, Join(names, " "));
}

std::vector<TProjectDependencies> ReadXmlGroupDependencies(const IXMLNode& node) {
    std::vector<TProjectDependencies> projects;
    auto list = node.FindChild(Dependencies);
    if (!list)
        return projects;
    for (const auto& project : list->ChildNodes()) {
        auto guid = DependencyGuid(*project);
        // Without a readable GUID the project cannot be identified, so its dependencies are
        // skipped along with it.
        if (!guid)
            continue;
        projects.push_back({*guid});
        for (const auto& child : project->ChildNodes())
            if (auto dependency = DependencyGuid(*child))
                projects.back().Dependencies.push_back(*dependency);
    }
    return projects;
}

void WriteXmlGroupDependencies(IXMLNode& node, const std::vector<TProjectDependencies>& projects) {
    // The old element is removed and not merged, so dependencies that are no longer given
    // disappear.
    if (auto old = node.FindChild(Dependencies))
        node.RemoveChild(old);
    auto list = node.AddChild(Dependencies);
    for (const auto& [project, dependencies] : projects) {
        // Projects without dependencies are not written. They are missing from what
        // ReadXmlGroupDependencies returns, so a missing project there means one without any.
        if (dependencies.empty())
            continue;
        auto parent = AddDependency(*list, project);
        for (const auto& dependency : dependencies)
            AddDependency(*parent, dependency);
    }
}

}  // namespace tavrin
