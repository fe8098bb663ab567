#pragma once

#include "tavrin/projects/project/ProjectModule.h"

/// The forms that a list of projects takes.
namespace tavrin {

/// For a loop in which projects may close.
inline std::vector<TWeak<TBaseProject>> Snapshot(const TProjects& projects) {
    return {projects.begin(), projects.end()};
}

/// Null when it is no project's, or the project is gone.
inline TBaseProject* ProjectOf(const Ref<IInterface>& project) {
    auto object = Supports<TCustomCodeIProject>(project);
    return object ? object->Project() : nullptr;
}

template <class I>
TProjects ProjectsOf(const std::vector<Ref<I>>& interfaces) {
    TProjects projects;
    for (const auto& each : interfaces)
        if (TBaseProject* project = ProjectOf(each))
            projects.push_back(project);
    return projects;
}

template <class I>
std::vector<Ref<I>> InterfacesOf(const TProjects& projects) {
    std::vector<Ref<I>> interfaces;
    for (TBaseProject* project : projects)
        interfaces.push_back(project->GetProjectIntf());
    return interfaces;
}

}  // namespace tavrin
