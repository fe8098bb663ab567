#pragma once

#include <vector>

#include "tavrin/build/CompIntf.h"

namespace tavrin {

/// What one build is to make, in order: projects, each with a configuration and a platform. Never holds the same
/// three twice.
class TProjectBuildList {
public:
    /// An empty name stands for the project's current one. Answers the new index, or -1 when nothing was added.
    int Add(const Ref<ICustomProject>& project, std::string_view configuration = {}, std::string_view platform = {});
    /// These ignore the case of the names.
    TProjectBuildInfo* Find(const Ref<ICustomProject>& project, std::string_view configuration,
                            std::string_view platform);
    void Remove(const Ref<ICustomProject>& project, std::string_view configuration, std::string_view platform);
    void Remove(const Ref<ICustomProject>& project);
    void Clear() { FEntries.clear(); }

    /// Puts in front of each project those that it depends on. A cycle is cut where it closes.
    void ResolveDependencies();

    int Count() const { return static_cast<int>(FEntries.size()); }
    TProjectBuildInfo& GetProject(int index) { return FEntries.at(index); }
    auto begin() { return FEntries.begin(); }
    auto end() { return FEntries.end(); }
    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }

private:
    std::vector<TProjectBuildInfo> FEntries;
};

}  // namespace tavrin
