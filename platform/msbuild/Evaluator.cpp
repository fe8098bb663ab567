/*
 * Evaluates a project in passes over its element trees. ReadFile walks the main file and, at the
 * place of each import, the imported one; it sets properties and settles "Choose" at once, but
 * merely notes the item definition groups and item groups. Run then applies the definitions and
 * after them the items, so both see the final properties. FState.Files owns the trees into which
 * the noted groups and FState.Targets point. ApplyItemElement and AddItems also work on a state
 * from outside, the former optionally within a batch.
 */
#include "msbuild/Evaluator.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "msbuild/Condition.h"

namespace msbuild {
namespace {

void ApplyMetadata(const TProjectState& state, const TElement& element, const TBatch* batch, TItem& item) {
    // The expander points at the item itself, so metadata can build on what was set just before:
    // after A is "1", a B written as "%(A)2" becomes "12".
    for (const TElement& metadata : element.Children)
        if (TExpander expander = TExpander(state, metadata, batch).For(item); ConditionHolds(expander)) {
            // The text may name the metadata that it sets: if Defs holds "X", then "%(Defs);Y"
            // makes it "X;Y".
            std::string value = expander.Expand(metadata.Text);
            item.Metadata[metadata.Name] = std::move(value);
        }
}

void AddDefinedMetadata(const TProjectState& state, const std::string& type, TItem& item) {
    // insert() leaves existing keys alone, so what the item already has wins over the definition.
    if (auto found = state.ItemDefinitions.find(type); found != state.ItemDefinitions.end())
        item.Metadata.insert(found->second.begin(), found->second.end());
}

class TEvaluator {
public:
    TEvaluator(const TProperties& globals, const TFileLoader& load) : FLoad(load) { FState.GlobalProperties = globals; }

    TProjectState Run(std::shared_ptr<const TElement> project) {
        // The file name and directory must be set before DefineInitialProperties, which derives
        // properties from them.
        FState.FileName = project->Location.File;
        FState.Directory = ExtractFileDir(FState.FileName);
        DefineInitialProperties();
        ReadFile(std::move(project));
        // Falls back to the first target met in reading order, imports included, when no file
        // names default targets.
        if (FState.DefaultTargets.empty() && !FFirstTarget.empty())
            FState.DefaultTargets = {FFirstTarget};

        ForEachActive(FDefinitionGroups, [&](const TElement& element) {
            // The sample starts with the definitions made so far, so that a later definition of
            // the same type can extend an earlier one through "%(Name)".
            TItem sample{.Metadata = FState.ItemDefinitions[element.Name]};
            ApplyMetadata(FState, element, nullptr, sample);
            FState.ItemDefinitions[element.Name] = sample.Metadata;
        });
        ForEachActive(FItemGroups, [&](const TElement& element) { ApplyItemElement(FState, element); });
        return std::move(FState);
    }

private:
    // Later layers win: the environment, then the global properties, then the facts about the
    // project file. The paths are escaped so that a ";" in a directory name does not split a list.
    void DefineInitialProperties() {
        for (const std::string& variable : EnvironmentBlock())
            FState.Properties[std::string(NameOf(variable))] = ValueOf(variable);
        FFixed = FState.GlobalProperties;
        FFixed["MSBuildProjectFullPath"] = Escape(FState.FileName);
        FFixed["MSBuildProjectDirectory"] = Escape(FState.Directory);
        FFixed["MSBuildProjectFile"] = Escape(ExtractFileName(FState.FileName));
        FFixed["MSBuildProjectName"] = Escape(ExtractFileStem(FState.FileName));
        FFixed["MSBuildProjectExtension"] = Escape(ExtractFileExt(FState.FileName));
        for (const auto& [name, value] : FFixed)
            FState.Properties[name] = value;
    }

    bool Active(const TElement& element) const { return ConditionHolds(TExpander(FState, element)); }

    // Each condition is tested just before its element is applied, so it sees what the siblings
    // before it have done.
    void ForEachActive(std::span<const TElement* const> groups, const std::function<void(const TElement&)>& apply) {
        for (const TElement* group : groups)
            if (Active(*group))
                for (const TElement& element : group->Children)
                    if (Active(element))
                        apply(element);
    }

    void ReadFile(std::shared_ptr<const TElement> file) {
        // The reference is to the tree, not to the vector's slot, so it stays valid when nested
        // imports make FState.Files grow.
        const TElement& root = *FState.Files.emplace_back(std::move(file));
        TExpander expander(FState, root);
        // Initial targets add up over all files, whereas the first file that names default targets
        // decides those. Both are expanded before the file's own properties are read.
        std::ranges::move(expander.ExpandNames(root["InitialTargets"]), std::back_inserter(FState.InitialTargets));
        if (FState.DefaultTargets.empty())
            FState.DefaultTargets = expander.ExpandNames(root["DefaultTargets"]);

        FImporting.push_back(root.Location.File);
        for (const TElement& element : root.Children) {
            if (element.Name == "Import")
                ReadImport(element);
            else if (element.Name == "ImportGroup")
                ReadImportGroup(element);
            else if (element.Name == "Target")
                ReadTarget(element);
            else if (element.Name == "ItemDefinitionGroup")
                FDefinitionGroups.push_back(&element);
            else if (element.Name != "ProjectExtensions" && element.Name != "UsingTask")
                ReadGroup(element);
        }
        FImporting.pop_back();
    }

    /// What may also stand in a branch of "Choose".
    void ReadGroup(const TElement& element) {
        if (element.Name == "PropertyGroup")
            ForEachActive(std::array{&element}, [&](const TElement& property) { ReadProperty(property); });
        else if (element.Name == "ItemGroup")
            FItemGroups.push_back(&element);
        else if (element.Name == "Choose")
            ReadChoose(element);
        else
            element.FailAsUnexpected();
    }

    void ReadProperty(const TElement& element) {
        // Items are not known in this pass, so "@(...)" stays in the value and is expanded where
        // the property is used. "$(A);x" in A itself appends to the old value, since the new one
        // is stored afterwards.
        std::string value = TExpander(FState, element).ExpandProperties(element.Text);
        if (!FFixed.contains(element.Name)) {
            FState.Properties[element.Name] = std::move(value);
            FState.Written[element.Name] = element.Text;
        }
    }

    void ReadChoose(const TElement& choose) {
        // The first active branch ends the search, and those after it are not even checked for
        // their names. An "Otherwise" without a condition is active, because an empty condition
        // holds.
        for (const TElement& branch : choose.Children) {
            if (branch.Name == "When")
                branch.Required("Condition");
            else if (branch.Name != "Otherwise")
                branch.FailAsUnexpected();
            if (Active(branch)) {
                for (const TElement& element : branch.Children)
                    ReadGroup(element);
                return;
            }
        }
    }

    void ReadTarget(const TElement& target) {
        const std::string& name = target.Required("Name");
        if (FFirstTarget.empty())
            FFirstTarget = name;
        // A later target replaces an earlier one of the same name and moves to the end of the
        // list. FFirstTarget keeps the name that came first.
        std::erase_if(FState.Targets, [&](const TElement* each) { return SameText((*each)["Name"], name); });
        FState.Targets.push_back(&target);
    }

    void ReadImportGroup(const TElement& group) {
        if (ConditionHolds(TExpander(FState, group), ExtractFileDir(group.Location.File)))
            for (const TElement& import : group.Children)
                ReadImport(import);
    }

    /// Unlike all other paths, that of an import starts from the file that holds it.
    void ReadImport(const TElement& import) {
        TExpander expander(FState, import);
        std::string directory = ExtractFileDir(import.Location.File);
        if (!ConditionHolds(expander, directory))
            return;
        // One import can name several files. A plain name goes on to the loader even if no such
        // file exists, and fails there; a wildcard that matches nothing imports nothing.
        for (const TItem& pattern : expander.ExpandList(import.Required("Project")))
            for (const TItem& file : ExpandWildcards(pattern, directory))
                Import(import, ResolvePath(Unescape(file.Include), directory));
    }

    void Import(const TElement& import, const std::string& fileName) {
        std::string identity = RealPath(fileName);
        // Must come before the test of FImported: a file that is still being read may be in that
        // set as well, and a circle would then be skipped silently. If two files import a third
        // one after the other, the second import is no circle and is just ignored.
        if (std::ranges::count(FImporting, identity, [](const std::string& each) { return RealPath(each); }))
            import.Fail(Format("The project \"%s\" imports itself.", fileName));
        if (!FImported.insert(identity).second)
            return;
        std::shared_ptr<const TElement> file;
        // A file that cannot be read is reported at the import. An EProjectError from the loader
        // passes through with its own location.
        try {
            file = FLoad(fileName);
        } catch (const EOSError& error) {
            import.Fail(error.Message());
        }
        ReadFile(std::move(file));
    }

    const TFileLoader& FLoad;
    TProjectState FState;
    /// The properties that no file can change.
    TProperties FFixed;
    std::vector<const TElement*> FDefinitionGroups, FItemGroups;
    std::string FFirstTarget;
    TStrings FImporting;
    std::set<std::string> FImported;
};

}  // namespace

TProjectState Evaluate(std::shared_ptr<const TElement> project, const TProperties& globals, const TFileLoader& load) {
    return TEvaluator(globals, load).Run(std::move(project));
}

void AddItems(TProjectState& state, const std::string& type, TItems items) {
    for (TItem& item : items) {
        AddDefinedMetadata(state, type, item);
        state.Items[type].push_back(std::move(item));
    }
}

void ApplyItemElement(TProjectState& state, const TElement& element, const TBatch* batch) {
    TExpander expander(state, element, batch);
    // "Remove" takes precedence; an "Include" on the same element is then not looked at.
    if (!element["Remove"].empty()) {
        TItems patterns = expander.ExpandList(element["Remove"]);
        RemoveMatching(state.Items[element.Name], patterns, state.Directory);
    } else if (batch && element["Include"].empty()) {
        // Within a batch, an element without "Include" changes existing items. The batch holds
        // lists of its own, so the project's items are found again by their Include; duplicates
        // with the same Include are all changed.
        std::set<std::string> chosen;
        for (const TItem& item : expander.ItemsOf(element.Name))
            chosen.insert(item.Include);
        for (TItem& item : state.Items[element.Name])
            if (chosen.contains(item.Include))
                ApplyMetadata(state, element, batch, item);
    } else {
        // The new items are collected apart and join the state last, so an "@(...)" of the same
        // type in their metadata gives the list as it was before.
        TItems items;
        for (TItem& pattern : expander.ExpandList(element.Required("Include")))
            std::ranges::move(ExpandWildcards(std::move(pattern), state.Directory), std::back_inserter(items));
        RemoveMatching(items, expander.ExpandList(element["Exclude"]), state.Directory);
        for (TItem& item : items) {
            // The defaults go in first, so that the element's metadata can refer to them or
            // replace them. AddItems inserts them again, which then changes nothing.
            AddDefinedMetadata(state, element.Name, item);
            ApplyMetadata(state, element, batch, item);
        }
        AddItems(state, element.Name, std::move(items));
    }
}

}  // namespace msbuild
