#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"

namespace tavrin {

class TCustomFileEntry;
struct ICustomProjectContainer;
struct TModuleRename;

/// The project manager's nodes of one project. They are held weakly: a node hears of the project's changes for as
/// long as it lives, and is never held twice.
class TProjectManagerNodes {
public:
    /// Keeps the node unless it is no project's node.
    void Add(const Ref<IInterface>& container);
    /// The nodes still alive, oldest first.
    std::vector<Ref<ICustomProjectContainer>> Alive() const;

    /// Each drops its subtree, to build it anew when it is next asked for.
    void RefreshProjectView() const;
    void ClearChildLists() const;
    void ProjectRenamed(const std::string& fileName) const;
    void ItemAdded(TCustomFileEntry& entry) const;
    void ItemRemoved(const std::string& fileName) const;
    void ItemRenamed(const TModuleRename& rename) const;

private:
    std::vector<TWeak<ICustomProjectContainer>> FNodes;
};

}  // namespace tavrin
