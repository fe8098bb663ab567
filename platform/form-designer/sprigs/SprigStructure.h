#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form-designer/sprigs/Sprigs.h"
#include "plugin-api/StructureView.h"

class QMenu;

/// The structure view's picture of a designed root while its form is in front: the root and its items as the Object
/// TreeView shows them, whose selection is the designer's both ways. Main thread only.
inline namespace dravel {

/// Where the images of the sprig kinds start among the structure view's node images, in the order of TSprigKind;
/// -1 until they were handed to it.
inline int GImageOffset = -1;

class TSprigStructureContext;

/// One row of the structure view: a sprig's item, caption and kind, and the states the view keeps in it.
class TSprigStructureNode : public IOTAStructureNode {
public:
    TSprigStructureNode(TSprigStructureContext& context, TSprigStructureNode* parent, const TSprig& sprig);

    const Ref<IPersistentObject>& Item() const { return FItem; }
    TSprigKind Kind() const { return FKind; }
    const std::vector<Ref<TSprigStructureNode>>& Children() const { return FChildren; }
    void Add(Ref<TSprigStructureNode> child) { FChildren.push_back(std::move(child)); }

    int AddChildNode(const Ref<IOTAStructureNode>& node, int index) override;
    std::string GetCaption() override { return FCaption; }
    int GetChildCount() override { return int(FChildren.size()); }
    Ref<IOTAStructureNode> GetChild(int index) override;
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool expanded) override;
    bool GetFocused() override { return FFocused; }
    void SetFocused(bool focused) override { FFocused = focused; }
    std::string GetHint() override { return FCaption; }
    int GetImageIndex() override { return GImageOffset < 0 ? -1 : GImageOffset + int(FKind); }
    std::string GetName() override { return FItem ? FItem->GetNamePath() : std::string(); }
    Ref<IOTAStructureNode> GetParent() override { return FParent.Lock(); }
    bool GetSelected() override { return FSelected; }
    void SetSelected(bool selected) override { FSelected = selected; }
    int GetStateIndex() override { return -1; }
    intptr_t GetData() override { return FData; }
    void SetData(intptr_t data) override { FData = data; }
    void RemoveChildNode(int index) override;

private:
    friend TSprigStructureContext;

    TWeak<TSprigStructureContext> FContext;
    TWeak<TSprigStructureNode> FParent;
    Ref<IPersistentObject> FItem;
    std::string FCaption;
    TSprigKind FKind;
    /// The sprig it was made of; it lives as long as the row is not out of date.
    const TSprig* FSprig;
    std::vector<Ref<TSprigStructureNode>> FChildren;
    bool FExpanded = false, FSelected = false, FFocused = false;
    intptr_t FData = 0;
};

/// The structure of one designer's root. It listens to the designers: a change of the root's items rebuilds the
/// rows when the view next asks for them, and a change of the designer's selection selects the rows. Selecting rows
/// selects their components in the designer; the Edit menu's commands, Del and a double click go to the designer.
/// Rows of components are dragged onto others as in the Object TreeView: the sprig under the mouse decides.
class TSprigStructureContext : public IOTAStructureContext,
                               public IOTADragStructureContext,
                               public IOTAStructureNodeStatePreserver,
                               public IOTAStructureContextEditActions,
                               public IOTAStructureContextKeyHandler,
                               public IDesignNotification {
public:
    explicit TSprigStructureContext(Ref<IDesigner> designer);

    /// Null once the designer has closed.
    Ref<IDesigner> Designer() const { return FRoot ? FRoot->Designer() : nullptr; }
    /// The row of the designed root, the one below the context's invisible root; null while there is none.
    Ref<TSprigStructureNode> RootItemNode();
    /// The row of an item; null when the structure shows none.
    Ref<TSprigStructureNode> NodeOf(const Ref<IInterface>& item);

    // IOTAStructureContext
    std::string GetContextIdent() override;
    std::string GetStructureType() override;
    unsigned GetTreeOptions() override;
    int GetRootNodeCount() override;
    Ref<IOTAStructureNode> GetRootNode(int index) override;
    void ContextNodeSelected(const Ref<IOTAStructureNode>& node) override;
    bool ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) override;
    bool SameContext(const Ref<IOTAStructureContext>& other) override;
    /// The designer's own local menu, for the rows selected: Delete, Cut, Copy, Bring to Front and the others; before
    /// them what can be added below the one row selected, after them the commands of its sprig.
    void InitPopupMenu(const Ref<IOTAStructureNode>& node, const Ref<IOTAStructureNodeMenuItem>& menu) override;

    // IOTADragStructureContext
    bool CanDragNode(const Ref<IOTAStructureNode>& node) override;
    bool GetDragData(QMimeData& data) override;
    bool DragOverNode(const Ref<IOTAStructureNode>& target, const QMimeData& data, unsigned keyState,
                      TOTADropMode mode) override;
    void DragDropOnNode(const Ref<IOTAStructureNode>& target, const QMimeData& data, unsigned keyState,
                        TOTADropMode mode) override;

    // IOTAStructureNodeStatePreserver: the rows carry their own states.
    TOTANodePreservationMode GetNodePreservationMode() override { return TOTANodePreservationMode::ByNode; }
    void PreserveNodeStates() override {}
    void RestoreNodeState(const Ref<IOTAStructureNode>&) override {}

    // IOTAStructureContextEditActions
    TEditState GetContextEditState() override;
    bool HandleEditAction(TEditAction action) override;

    // IOTAStructureContextKeyHandler: Del deletes the selected rows' components, as in the Object TreeView.
    void HandleKeyDown(const Ref<IOTAStructureNode>& node, unsigned keyState, int& key) override;
    void HandleKeyAction(const Ref<IOTAStructureNode>&, unsigned, int&) override {}

    // IDesignNotification
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;
    void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;
    void ItemsModified(const Ref<IDesigner>& designer) override;
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override;
    void DesignerOpened(const Ref<IDesigner>& designer, bool resurrecting) override;
    void DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) override;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    friend TSprigStructureNode;

    bool IsMine(const Ref<IDesigner>& designer) const { return FRoot && designer && FRoot->Designer() == designer; }
    /// Makes the rows anew from the designer when they are out of date.
    void EnsureNodes();
    Ref<TSprigStructureNode> MakeNode(TSprigStructureNode* parent, const TSprig& sprig);
    void MarkSelection(const TDesignSelection& selection);
    void RevealSelected(TSprigStructureNode& node);
    friend void MarkStructureItem(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& item);
    /// The sprig of a row that is not out of date; null for another context's row.
    TSprig* SprigOf(const Ref<IOTAStructureNode>& node) const;
    /// The rows changed: the view, when it shows this context, rebuilds once the current command is over.
    void Changed(bool rebuild);

    /// The rows' side of the sprig tree: the sprigs of the selected rows, and a rebuild of the sprigs makes the rows
    /// out of date.
    class TSprigRows : public ISprigDesigner {
    public:
        explicit TSprigRows(TSprigStructureContext& context) : FContext(context) {}
        void BeforeItemsModified() override {}
        void AfterItemsModified() override;
        std::vector<TSprig*> SelectedSprigs() override;

    private:
        TSprigStructureContext& FContext;
    };

    std::unique_ptr<TRootSprig> FRoot;
    TSprigRows FRows{*this};
    /// The commands that the selected sprig adds to the local menu, as it was last filled.
    std::unique_ptr<QMenu> FSprigMenu;
    /// The designer's local menu as it was last filled, whose commands the structure's menu offers.
    std::unique_ptr<QMenu> FDesignerMenu;
    /// The invisible root, whose one child is the designed root's row.
    Ref<TSprigStructureNode> FTop;
    std::map<const void*, Ref<TSprigStructureNode>> FByItem;
    /// Expansion by item, kept across rebuilds; a row without item (a list of its parent's) by its parent's item and
    /// its caption.
    std::map<const void*, bool> FExpansion;
    std::map<std::pair<const void*, std::string>, bool> FListExpansion;
    /// The items of the rows being dragged.
    std::vector<Ref<IPersistentObject>> FDragged;
    /// The name path of the item whose row is selected in place of the designer's selection; empty for none.
    std::string FMarkedItem;
    int FNotificationIndex = -1;
    int FSelecting = 0;
    bool FNodesStale = true;
    bool FRefreshPosted = false;
};

/// The structure's row of an item that the designer cannot select (one that a design package shows below its
/// component) is the one selected, until the designer's selection changes; a null item gives the rows back to the
/// designer's selection. Nothing happens where the designer has no structure.
void MarkStructureItem(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& item);

/// The structure context of that designer's root: the same one for as long as anybody holds it.
Ref<IOTAStructureContext> SprigStructureContext(const Ref<IDesigner>& designer);

}  // namespace dravel
