#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "base/Errors.h"
#include "base/NotifierList.h"
#include "plugin-api/StructureView.h"

class QIcon;
class QWidget;

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

/// What a structure view's service asks of the window that shows its context.
struct IStructureWindow {
    virtual ~IStructureWindow() = default;
    virtual TVirtualTree& Tree() const = 0;
    virtual bool IsShowing() const = 0;
    /// Puts the context's own control in front of the tree; null brings the tree to the front.
    virtual void ShowContextControl(QWidget* control) = 0;
    /// Makes the toolbar's buttons those of the context.
    virtual void RebuildToolbar(const Ref<IOTAStructureContext>& context) = 0;
    /// Adds the icon to the node or the state images, and answers its index.
    virtual int AddImage(const QIcon& icon, bool stateImage) = 0;
    /// While set, editing a node's text may start whatever the node says.
    virtual bool& ForceAllowEdit() = 0;
    /// While set, the tree's selection and focus are the service's doing, and nobody is told of them.
    virtual bool& Rebuilding() = 0;
    /// Gives the nodes of the selected rows that the tree has not initialised their selection now, which the window
    /// otherwise does in the turns after the selection changed. With `tellLater`, as for a rebuild that keeps the
    /// nodes, those not told of it yet are told in the turns after, over the rows rebuilt.
    virtual void SettleSelection(bool tellLater) = 0;
    /// Another context is shown in place of `context`: the nodes of the selection not told of it yet are told in
    /// the turns after, to `context`, in tree order and once each.
    virtual void LeaveSelectionTo(const Ref<IOTAStructureContext>& context) = 0;
    /// Selects again the rows of the selection not told of yet when the tree was rebuilt, once it is rebuilt.
    virtual void SelectOwedRows() = 0;
};

/// What a structure view's service does whatever its window: it keeps the current context, rebuilds the window's
/// tree from it and keeps the user's expansion and selection across rebuilds, hands calls from other threads to the
/// main thread, and tells its notifiers. The window is the derived service's; while there is none, requests are
/// ignored.
///
/// Main-thread state: the context, the pending-refresh flag and the context-change count. The update count is atomic,
/// since BeginUpdate and EndUpdate come from any thread.
class TBaseStructureViewServices : public virtual IOTABaseStructureView {
public:
    void BeginUpdate() override;
    void EndUpdate() override;
    Ref<IOTAStructureContext> GetStructureContext() override { return FCurrentContext; }
    std::string GetStructureType() override;
    void SetStructureContext(const Ref<IOTAStructureContext>& context) override;
    void StructureChanged(bool deferred) override;
    void NodeSelected(const Ref<IOTAStructureNode>& node) override;
    /// Tells the context, which may be one shown before, and the notifiers that one of its nodes was selected.
    void NodeSelectedOf(const Ref<IOTAStructureContext>& context, const Ref<IOTAStructureNode>& node);
    void NodeFocused(const Ref<IOTAStructureNode>& node) override;
    void NodeEdited(const Ref<IOTAStructureNode>& node) override;

    // Shared by both views' plug-in interfaces.
    int AddNotifierToList(const Ref<IOTANotifier>& notifier) { return FNotifiers.Add(notifier); }
    void RemoveNotifier(int index);
    void NodeChanged(const Ref<IOTAStructureNode>& parent, const Ref<IOTAStructureNode>& node, TOTANodeChange change);
    void ClearSelection();
    void FocusNode(const Ref<IOTAStructureNode>& node);
    Ref<IOTAStructureNode> GetFirstSelected();
    Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>& node);
    int GetSelectedCount();
    bool EditNode(const Ref<IOTAStructureNode>& node, bool force);
    void SelectNode(const Ref<IOTAStructureNode>& node);
    bool GetVisible();
    bool GetContextChanging() { return FContextChangingCount > 0; }

    /// A node was activated and did not handle it itself.
    virtual void DefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState);
    virtual void VisibleChanged(bool visible);
    /// The user ended an in-place edit: a refresh held back while it lasted runs now.
    void EditEnded();

    /// Follows the code editor: the context of the view that the top edit window shows.
    void OnEditorViewsChanged(const Ref<IOTAStructureContext>& context, const std::string& structureType);

    /// The structure node that a row shows, or null.
    static Ref<IOTAStructureNode> NodeOf(const TVirtualNode* row);
    /// The row that shows a node, or null.
    static TVirtualNode* RowOf(const Ref<IOTAStructureNode>& node);
    /// As RowOf, initialising the node's row if the tree has made it and not yet shown it.
    TVirtualNode* MakeRowOf(const Ref<IOTAStructureNode>& node);
    /// The node that a row not initialised at that place below the parent's row takes when it is initialised: rows
    /// take their nodes by their places. The top level shows the children of all root nodes, one after the other.
    Ref<IOTAStructureNode> NodeAtPlace(const TVirtualNode* parentRow, int place) const;
    /// The node at the place of the context's top level, which shows the children of all its root nodes.
    static Ref<IOTAStructureNode> NodeAtTopLevel(IOTAStructureContext* context, int place);
    /// Whether the rows that the tree initialises late take their nodes' selection, and focus: from a rebuild until a
    /// selection, or focus, is next reported, which leaves the nodes' earlier one out of date.
    bool NodesHoldSelection() const { return FNodesHoldSelection; }
    /// Whether rows that the last rebuild passed by are still to take their nodes' selection in the turns after it.
    bool Restoring() const { return !FWaitingParents.empty(); }
    /// Ends the restore of the rows that the last rebuild passed by now, for a plug-in that asks for the selection.
    void FinishRestore() { RestoreWaitingRows(FRebuilds, false); }
    bool NodesHoldFocus() const { return FNodesHoldFocus; }

protected:
    TBaseStructureViewServices() = default;

    /// Tells the notifiers that the structure changed, with the current context.
    virtual void NotifyStructureChanged() = 0;
    /// Null while there is no window.
    virtual IStructureWindow* GetStructureForm() = 0;
    /// Throws while there is no window.
    TVirtualTree& GetStructureTree();

    /// Calls the notifiers that have the interface, newest first. One plug-in's failure keeps no other from hearing.
    template <class N>
    void ForEachNotifier(const std::function<void(N&)>& call) {
        for (int index = FNotifiers.SlotCount() - 1; index >= 0; --index)
            if (auto notifier = Supports<N>(FNotifiers.At(index)))
                Guarded([&] { call(*notifier); });
    }

    Ref<IOTAStructureContext> FCurrentContext;
    std::string FStructureType;

private:
    void SyncSetStructureContext();
    void SyncStructureChanged();
    void ApplyContext(const Ref<IOTAStructureContext>& context);
    void Refresh();
    void ClearTree();

    // In StructureRebuild.cpp
    void RebuildTree();
    /// Gives the rows below the waiting parents that the tree has not initialised yet the selection and focus of
    /// their nodes, and opens those whose nodes are open to go on below them, a slice of the main thread's time at a
    /// time unless `sliced` is false, and unless the tree is rebuilt meanwhile.
    void RestoreWaitingRows(int rebuild, bool sliced = true);

    TNotifierList<IOTANotifier> FNotifiers;
    /// The context on its way to the main thread from a call on another.
    Ref<IOTAStructureContext> FTempContext;
    std::atomic<int> FUpdateCount = 0;
    bool FStructureChanged = false;
    /// A refresh came while a row was being edited in place.
    bool FChangedWhileEditing = false;
    /// Lets one other thread at a time hand a context over. The main thread never takes it.
    std::mutex FSynchronizer;
    /// Receives the deferred refreshes, and drops them when the service goes.
    TObject FDeferredInstance;
    int FContextChangingCount = 0;
    /// A node's selection is being told of.
    bool FTellingSelection = false;
    int FRebuilds = 0;
    /// The context that the tree was last rebuilt from, only to be compared.
    const IOTAStructureContext* FRebuiltContext = nullptr;
    /// The parents whose rows the last rebuild passed by, the last first, and the place in it where the restore goes
    /// on.
    std::vector<Ref<IOTAStructureNode>> FWaitingParents;
    int FWaitingFrom = 0;
    bool FNodesHoldSelection = false;
    bool FNodesHoldFocus = false;
};

/// A structure view's plug-in interface `TIntf`, whose notifiers are `TNotifier`s, answered by the base for what both
/// views' interfaces share.
template <class TIntf, class TNotifier>
class TStructureViewOf : public TBaseStructureViewServices, public virtual TIntf {
public:
    int AddNotifier(const Ref<TNotifier>& notifier) override { return AddNotifierToList(notifier); }
    void RemoveNotifier(int index) override { TBaseStructureViewServices::RemoveNotifier(index); }
    void NodeChanged(const Ref<IOTAStructureNode>& parent, const Ref<IOTAStructureNode>& node,
                     TOTANodeChange change) override {
        TBaseStructureViewServices::NodeChanged(parent, node, change);
    }
    void ClearSelection() override { TBaseStructureViewServices::ClearSelection(); }
    void FocusNode(const Ref<IOTAStructureNode>& node) override { TBaseStructureViewServices::FocusNode(node); }
    Ref<IOTAStructureNode> GetFirstSelected() override { return TBaseStructureViewServices::GetFirstSelected(); }
    Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>& node) override {
        return TBaseStructureViewServices::GetNextSelected(node);
    }
    int GetSelectedCount() override { return TBaseStructureViewServices::GetSelectedCount(); }
    bool EditNode(const Ref<IOTAStructureNode>& node, bool force) override {
        return TBaseStructureViewServices::EditNode(node, force);
    }
    void SelectNode(const Ref<IOTAStructureNode>& node) override { TBaseStructureViewServices::SelectNode(node); }
    bool GetVisible() override { return TBaseStructureViewServices::GetVisible(); }
};

/// The Structure window's service, as plug-ins and the window reach it through the services object
/// (`Service<TStructureViewServices>()`), from the main window's making to its end.
class TStructureViewServices : public TStructureViewOf<IOTAStructureView110, IOTAStructureNotifier> {
public:
    TStructureViewServices();
    ~TStructureViewServices() override;

    int AddIconImage(const QIcon& icon, bool stateImage) override;
    bool GetContextChanging() override { return TBaseStructureViewServices::GetContextChanging(); }

protected:
    void NotifyStructureChanged() override;
    /// The Structure window; it is made at start-up, beside this service.
    IStructureWindow* GetStructureForm() override;
};

void InitStructureView();
void DoneStructureView();

}  // namespace tavrin
