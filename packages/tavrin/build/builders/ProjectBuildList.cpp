/*
 * Collects the projects to build, each with a configuration and platform, and refuses duplicates.
 * Once the wanted projects are in, resolving the dependencies rebuilds the list so that a project
 * comes after those it depends on, as far as cycles allow.
 */
#include "tavrin/build/builders/ProjectBuildList.h"

#include <algorithm>

#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace tavrin {
namespace {

/// Adds what one entry depends on. Each project is visited once, which also cuts cycles.
class TDependencyWalk {
public:
    TDependencyWalk(TProjectBuildList& list, const TProjectBuildInfo& entry)
        : FList(list), FEntry(entry), FVisited{entry.Project} {}

    // Depth first, each project after its own dependencies: if A needs B and B needs C, this adds
    // C and then B, and ResolveDependencies adds A.
    void AddDependenciesOf(const Ref<ICustomProject>& project) {
        for (const auto& dependency : MainProjectGroup().GetProjectDependencies(project)) {
            if (std::ranges::count(FVisited, dependency) > 0)
                continue;
            // Marked before the descent, or two projects that depend on each other would recurse
            // without end.
            FVisited.push_back(dependency);
            AddDependenciesOf(dependency);
            Add(dependency);
        }
    }

private:
    /// With the entry's configuration and platform if it has them, else with its active ones.
    void Add(const Ref<ICustomProject>& project) {
        // The two are replaced independently: for an entry of Release and Win64, a dependency that
        // has Release but lacks Win64 is added with Release and its own active platform.
        std::string configuration = FEntry.Configuration, platform = FEntry.Platform;
        if (auto known = Supports<IProjectBuildConfigurations>(project->GetOptions())) {
            if (!known->GetConfiguration(configuration))
                configuration = known->GetActiveConfiguration()->GetName();
            if (IndexText(platform, known->GetSupportedPlatforms()) < 0)
                platform = known->GetActivePlatform();
        }
        FList.Add(project, configuration, platform);
    }

    TProjectBuildList& FList;
    // Refers to an entry outside FList, whose own entries may move in memory as Add appends.
    const TProjectBuildInfo& FEntry;
    TCustomProjects FVisited;
};

}  // namespace

// Answers the new entry's index, or -1 for a null project or a duplicate. Empty names are filled
// in before the comparison, so a project added with blanks and again with its current names has
// one entry.
int TProjectBuildList::Add(const Ref<ICustomProject>& project, std::string_view configuration,
                           std::string_view platform) {
    if (!project)
        return -1;
    TProjectBuildInfo added{
        .Project = project,
        .Builder = Supports<IProjectBuilder>(project),
        .Configuration = configuration.empty() ? project->GetCurrentConfiguration() : std::string(configuration),
        .Platform = platform.empty() ? project->GetCurrentPlatform() : std::string(platform),
    };
    // Starts out true only for a project that offers a builder.
    added.Success = added.Builder != nullptr;
    for (const auto& entry : FEntries)
        if (entry.Project == project && entry.Configuration == added.Configuration && entry.Platform == added.Platform)
            return -1;
    FEntries.push_back(std::move(added));
    return Count() - 1;
}

// The pointer leads into the list's own storage: do not keep it across an Add or Remove.
TProjectBuildInfo* TProjectBuildList::Find(const Ref<ICustomProject>& project, std::string_view configuration,
                                           std::string_view platform) {
    for (auto& entry : FEntries)
        if (entry.Project == project && SameText(entry.Configuration, configuration) &&
            SameText(entry.Platform, platform))
            return &entry;
    return nullptr;
}

void TProjectBuildList::Remove(const Ref<ICustomProject>& project, std::string_view configuration,
                               std::string_view platform) {
    if (TProjectBuildInfo* entry = Find(project, configuration, platform))
        FEntries.erase(FEntries.begin() + (entry - FEntries.data()));
}

void TProjectBuildList::Remove(const Ref<ICustomProject>& project) {
    std::erase_if(FEntries, [project](const TProjectBuildInfo& entry) { return entry.Project == project; });
}

void TProjectBuildList::ResolveDependencies() {
    // The old entries are moved out and live until the loop ends, while Add fills the emptied
    // list.
    for (const auto& entry : std::exchange(FEntries, {})) {
        TDependencyWalk(*this, entry).AddDependenciesOf(entry.Project);
        // Does nothing if an earlier walk added the same entry: from A, B with A needing B comes
        // B, A, provided that B's configuration and platform agree.
        Add(entry.Project, entry.Configuration, entry.Platform);
    }
}

}  // namespace tavrin
