/*
 * Finds the property groups of a project file that have the form the IDE writes, and swaps them
 * for newly written ones while other nodes stay. Recognition works by writing again: the parser
 * takes names and keys out of a condition, the condition is rebuilt from them, and the two must
 * match. The functions that build conditions therefore serve reading and saving alike, and a
 * change to their text also changes which groups in existing files are recognized. Conditions also
 * serve as the handles by which groups are looked up in the file.
 */
#include "tavrin/build/configurations/ConfigurationLayout.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "msbuild/Items.h"
#include "tavrin/build/configurations/ConditionParser.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

// Debug with the key Cfg_2 gives '$(Config)'=='Debug' or '$(Cfg_2)'!=''. A platform's part tests
// its parent's key as well, so ParentKey must be filled in before this is called.
std::string DefinitionCondition(const TConfigurationGroup& group) {
    if (group.Platform.empty())
        return Format("'$(Config)'=='%s' or '$(%s)'!=''", group.Name, group.Key);
    return Format("'$(Platform)'=='%s' and '$(%s)'=='true' or '$(%s)'!=''", group.Platform, group.ParentKey, group.Key);
}

// Spacing and letter case do not count, so "Or" matches "or". Spaces inside quoted names are
// dropped too, on both sides.
bool SameCondition(std::string_view a, std::string_view b) {
    return SameText(ReplaceStr(a, " ", ""), ReplaceStr(b, " ", ""));
}

// The last value is taken, as a later property overrides an earlier one in a build. A missing
// property and an empty one look the same to the caller.
std::string ReadProperty(IMSProjectFile& projectFile, std::string_view groupCondition, std::string_view name) {
    const auto properties = projectFile.ReadGroupProperty(name, groupCondition);
    return properties.empty() ? "" : properties.back().Value;
}

/// Takes for the IDE's own only what it can load whole and write again.
class TGroupFinder {
public:
    explicit TGroupFinder(IMSProjectFile& projectFile) : FFile(projectFile) {}

    void Examine(const std::string& condition) {
        FParser.SetCondition(condition);
        try {
            // The condition of a file's group passes through the first question without an
            // exception, since it has a key but neither name nor platform, and so reaches the
            // second.
            if (auto global = FParser.IsGlobalConfiguration())
                global->OldLayout ? AddOld(condition, *global) : AddDefinition(condition, *global);
            else if (auto local = FParser.IsLocalOverride())
                AddLocalOverride(condition, *local);
        } catch (const EInvalidCondition&) {
            // A build understands more conditions than the IDE ever writes.
        }
    }

    /// Beside definitions, a group of the old layout is somebody's own.
    std::vector<TConfigurationGroup> Result() const { return FGroups.empty() ? FOldGroups : FGroups; }

private:
    using TGlobal = TConfigurationConditionParser::TGlobal;

    void AddOld(const std::string& condition, const TGlobal& global) {
        // Groups for Debug|Win32 and Debug|x64 both bear the name Debug, and just the first is
        // kept. The parser has counted both, so a Release after them gets Cfg_3.
        if (!global.Name.empty() && FOldNames.insert(global.Name).second)
            FOldGroups.push_back(
                {.Condition = condition, .Name = global.Name, .Key = global.Key, .ValueCondition = condition});
    }

    void AddDefinition(const std::string& condition, const TGlobal& global) {
        TConfigurationGroup group{.Condition = condition,
                                  .Name = global.Name,
                                  .Key = global.Key,
                                  .ParentKey = ReadProperty(FFile, condition, CfgParentProperty),
                                  .Platform = global.Platform,
                                  .ValueCondition = ValueGroupCondition(global.Key)};
        // The parser skips over terms it has no use for, so the rebuilt condition must match the
        // whole text. The group must also set its own key, as WriteDefinitionGroup does.
        if (!SameCondition(condition, DefinitionCondition(group)) || ReadProperty(FFile, condition, group.Key).empty())
            return;
        // A platform's part is taken only if its parent's definition was accepted earlier, so the
        // order in the file matters.
        if (!group.Platform.empty() &&
            !(PlatformManager().PlatformExists(group.Platform) && FKeys.contains(group.ParentKey)))
            return;
        if (FKeys.insert(group.Key).second)
            FGroups.push_back(std::move(group));
    }

    void AddLocalOverride(const std::string& condition, const TConfigurationConditionParser::TLocal& local) {
        // FKeys holds the keys of accepted definitions only, so a file's group that stands before
        // its configuration, or in a file of the old layout, is passed over.
        if (FKeys.contains(local.Key) && SameCondition(condition, LocalOverrideCondition(local.Key, local.FileName)))
            FGroups.push_back(
                {.Condition = condition, .Key = local.Key, .FileName = local.FileName, .ValueCondition = condition});
    }

    IMSProjectFile& FFile;
    TConfigurationConditionParser FParser;
    std::vector<TConfigurationGroup> FGroups, FOldGroups;
    std::set<std::string> FKeys;
    TTextSet FOldNames;
};

/// Of several groups with one condition only the first is ever loaded, so only that one is the IDE's.
std::set<const xml::TNode*> FindOwnNodes(IMSProjectFile& projectFile, xml::TProjectNode& root) {
    std::set<const xml::TNode*> nodes;
    for (const TConfigurationGroup& group : FindConfigurationGroups(projectFile)) {
        // For a file's group and in the old layout both conditions are the same, and the set keeps
        // one node. A group that is not found enters as null, which is erased at the end.
        nodes.insert({root.GetPropertyGroup(group.Condition), root.GetPropertyGroup(group.ValueCondition)});
        for (const std::string& file :
             SplitList(ReadProperty(projectFile, group.ValueCondition, CfgDependentOnProperty)))
            for (const xml::TImport* import : root.GetImports())
                if (import->GetProject() == file && StartsText(import->GetCondition(), group.ValueCondition))
                    nodes.insert(import);
    }
    nodes.erase(nullptr);
    return nodes;
}

}  // namespace

std::string ValueGroupCondition(std::string_view key) {
    return Format("'$(%s)'!=''", key);
}

std::string LocalOverrideCondition(std::string_view key, std::string_view storedFileName) {
    return Format("%s And '$(FileToCompile)'=='%s'", ValueGroupCondition(key), storedFileName);
}

std::string ImportCondition(std::string_view key, std::string_view storedFileName) {
    const std::string exists = Format("Exists('%s')", storedFileName);
    return key.empty() ? exists : ValueGroupCondition(key) + " And " + exists;
}

std::string ToStoredFileName(std::string_view projectFileName, std::string_view fileName) {
    const std::string stored =
        StoredPath(projectFileName.empty() ? fileName : MakeRelativePath(projectFileName, fileName));
    // The quote is replaced after Escape, because an earlier %27 could have its percent sign
    // escaped in turn. A raw quote would end the literal in the condition: it's.cpp is stored as
    // it%27s.cpp, and Unescape brings it back.
    return ReplaceStr(msbuild::Escape(stored), "'", "%27");  // It also stands in a condition.
}

std::string FromStoredFileName(std::string_view projectFileName, std::string_view stored) {
    const std::string fileName = NativePath(msbuild::Unescape(stored));
    if (projectFileName.empty())
        return fileName;
    return FindPathIgnoringCase(MakeAbsolutePath(ExtractFilePath(projectFileName), fileName));
}

std::vector<TConfigurationGroup> FindConfigurationGroups(IMSProjectFile& projectFile) {
    // One finder sees all the conditions, since its key sets and the parser's counter must span
    // the whole file.
    TGroupFinder finder(projectFile);
    for (const std::string& condition : projectFile.GetConditions())
        finder.Examine(condition);
    return finder.Result();
}

void WriteDefinitionGroup(IMSProjectFile& projectFile, IBuildConfiguration& config) {
    const auto parent = config.GetParent();
    const TConfigurationGroup group{.Name = config.GetName(),
                                    .Key = config.Key(),
                                    .ParentKey = parent ? parent->Key() : "",
                                    .Platform = config.GetPlatform()};
    projectFile.BeginWritePropertyGroup(DefinitionCondition(group));
    TFinally release([&] { projectFile.EndWritePropertyGroup(); });
    projectFile.WriteProperty(group.Key, "true");
    projectFile.WriteProperty(CfgParentProperty, group.ParentKey);
    // A value group tests just its own key, so the ancestors' keys must be set for their values to
    // apply. For the Win32 part of Debug this sets the key of Debug, then that of the base.
    for (auto ancestor = parent; ancestor; ancestor = ancestor->GetParent())
        projectFile.WriteProperty(ancestor->Key(), "true");
}

void ReplaceConfigurationGroups(IMSProjectFile& projectFile, IMSProjectFile& written) {
    xml::TProjectNode& root = As<IProjectNodeAccess>(&projectFile)->GetProjectNode();
    const auto ownNodes = FindOwnNodes(projectFile, root);
    std::vector<const xml::TNode*> writtenNodes;
    for (const xml::TNode* node : As<IProjectNodeAccess>(&written)->GetProjectNode().Children())
        if (!node->GetCondition().empty())
            writtenNodes.push_back(node);
    // Groups that stand in a row as they would be written stay: a save that changes nothing leaves the file as it is.
    std::vector<const xml::TNode*> inTheFile(ownNodes.begin(), ownNodes.end());
    // The set is ordered by address, not by place in the file.
    std::ranges::sort(inTheFile, {}, &xml::TNode::GetIndex);
    const bool inARow = std::ranges::adjacent_find(inTheFile, [](const xml::TNode* a, const xml::TNode* b) {
                            return b->GetIndex() != a->GetIndex() + 1;
                        }) == inTheFile.end();
    if (inARow && std::ranges::equal(inTheFile, writtenNodes,
                                     [](const xml::TNode* a, const xml::TNode* b) { return a->WritesAs(*b); }))
        return;

    // What was written by hand keeps its side of them, and so its precedence.
    const xml::TNode* mainGroup = root.GetPropertyGroup({});
    // With nodes to remove, the count is merely an upper bound for the minimum below. Without them
    // the new groups go right after the group that has no condition, or to the front if there is
    // none.
    int position = !ownNodes.empty() ? root.GetCount() : mainGroup ? mainGroup->GetIndex() + 1 : 0;
    // Removals behind the first own node do not shift it, so the minimum ends at its place. Own
    // nodes at 3, 4 and 5 leave position 3, whatever the order of removal.
    for (const xml::TNode* node : ownNodes)
        position = std::min(position, root.RemoveNode(node));

    // Copies go in, so the tree of the written file stays whole, and the rising position keeps
    // their order.
    for (const xml::TNode* node : writtenNodes)
        root.InsertNode(node->CreateCopy(true), position++);
}

}  // namespace tavrin
