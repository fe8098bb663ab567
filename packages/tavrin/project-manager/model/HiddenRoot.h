/*
 * Declares the root of the tree, which is at once the model that listeners attach to and the
 * holder of the group's node, with the unbound projects listed after it. Changes may be bracketed
 * by BeginUpdate and EndUpdate, which nest; structure reports inside are merged into one. UpdateID
 * changes with each structure event sent, so two equal ids mean that none came between.
 */
#pragma once

#include "base/Event.h"
#include "tavrin/project-manager/model/ProjectMgr.h"

namespace tavrin {

class TProjectManager;

/// The graph model that the window shows. It turns the nodes' reports into events for its listeners.
class THiddenRoot : public IHiddenRoot, public IWritableGraphModel, public IGraphLocation {
public:
    THiddenRoot();
    ~THiddenRoot() override;

    // Valid once AfterConstruction has made the node.
    TProjectManager& GroupNode() const { return *FGroupNode; }

    Ref<IGraphLocation> GetParent() override { return nullptr; }
    bool HasChildren() override { return true; }
    TGraphLocations GetChildren() override;

    Ref<IGraphLocation> GetRoot() override { return this; }
    void AddListener(IGraphModelListener& listener) override;
    void RemoveListener(IGraphModelListener& listener) override { FListeners.Remove(&listener); }
    bool CanEditText(const Ref<IGraphLocation>& location) override;
    void SetText(const Ref<IGraphLocation>& location, std::string_view text) override;

    void StructureChanged() override;
    void RootChanged() override;
    void ItemChanged(const Ref<IGraphLocation>& item) override;
    void ItemReplaced(const Ref<IGraphLocation>& item) override;
    // The closed item is not named to the listeners; they just learn that the structure changed.
    void ItemClosed(const Ref<IGraphLocation>&) override { StructureChanged(); }
    void ItemAdded(const Ref<IGraphLocation>& item) override;
    void ItemRemoved(const Ref<IGraphLocation>& item) override;

    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override;
    bool Updating() override { return FUpdateCount > 0; }
    // Tells of a held structure report alone; a pending item change does not count.
    bool PendingUpdate() override { return FStructurePending; }
    int UpdateID() override { return FUpdateID; }

    Ref<IWritableGraphModel> GetGraphModel() override { return this; }
    Ref<IGraphLocation> GetGraphLocation() override { return this; }
    void AddUnboundProject(const Ref<ICustomProjectContainer>& container) override;
    void RemoveUnboundProject(const Ref<ICustomProjectContainer>& container) override;
    void RemoveUnboundProjectByName(std::string_view fileName) override;
    void RemoveProject(const Ref<IInterface>& node) override;

protected:
    void AfterConstruction() override;

private:
    Ref<TProjectManager> FGroupNode;
    TEvent<const TGraphModelEvent&> FListeners;
    // Depth of nested updates; never below 0, since EndUpdate stops there.
    int FUpdateCount = 0;
    int FUpdateID = 1;
    bool FStructurePending = false;
    // Set by item reports made during an update, though their events have been sent already.
    bool FItemPending = false;
};

/// Empty before InitProjectManager, which makes the root with the group's node, sets ProjectManager and offers the
/// tree as IProjectTree.
Ref<IHiddenRoot> HiddenRoot();
Ref<IWritableGraphModel> HiddenGraphModel();
Ref<IGraphLocation> HiddenGraphLocation();

void InitProjectManager();
void DoneProjectManager();

}  // namespace tavrin
