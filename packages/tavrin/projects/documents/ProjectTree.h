#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "controls/GraphModel.h"

/// What documents, projects and the build ask of the tree that shows the open projects and their files.
namespace tavrin {

/// Where nodes report their changes.
struct IModelContainer : virtual IInterface {
    virtual void StructureChanged() = 0;
    /// The group's own node has changed.
    virtual void RootChanged() = 0;
    virtual void ItemChanged(const Ref<IGraphLocation>& item) = 0;
    virtual void ItemReplaced(const Ref<IGraphLocation>& item) = 0;
    virtual void ItemClosed(const Ref<IGraphLocation>& item) = 0;
    virtual void ItemAdded(const Ref<IGraphLocation>& item) = 0;
    virtual void ItemRemoved(const Ref<IGraphLocation>& item) = 0;
};

/// The project manager offers it as a service while it exists: `Service<IProjectTree>()`.
struct IProjectTree : virtual IInterface {
    /// The first node with that path at or below the root, by default anywhere in the tree.
    virtual Ref<IGraphLocation> FindContainer(std::string_view path, const Ref<IGraphLocation>& root = {}) = 0;
    /// The nodes have changed in more ways than one change of a node tells.
    virtual void StructureChanged() = 0;
    /// These nest. All changes of the structure between them are announced as one.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

/// Brackets a scope with the tree's BeginUpdate and EndUpdate, if there is a tree.
class [[nodiscard]] TProjectTreeUpdate {
public:
    TProjectTreeUpdate();
    TProjectTreeUpdate(const TProjectTreeUpdate&) = delete;
    ~TProjectTreeUpdate();

private:
    Ref<IProjectTree> FTree;
};

/// Whether a build runs in the background, during which the projects must stay as they are.
bool ProjectsAreBusy();

}  // namespace tavrin
