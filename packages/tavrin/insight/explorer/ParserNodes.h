#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/GraphModel.h"
#include "plugin-api/StructureView.h"
#include "plugin-api/Symbols.h"

/// The nodes from which personalities build the trees of their module explorers and structure views. A node answers
/// the structure view's interfaces and, through a companion object, those of a graph model.
namespace tavrin {

struct IUnitUpdater;
class TNode;

enum TNodeOrder { noAlphabetical, noPosition };
enum TChangeKind { ckRemoved, ckAdded, ckModified };

using TNodeList = std::vector<Ref<TNode>>;
/// Told of every child that an update of symbols removes, adds or changes.
using TRecordChange = std::function<void(const Ref<TNode>& node, TChangeKind kind)>;
/// Whether a symbol gets a child node.
using TChildFilter = std::function<bool(const TBaseSymbol& symbol)>;

struct INode : virtual IInterface {
    virtual TNode* GetNode() = 0;
};

/// The text by which siblings are sorted.
struct ISortString : virtual IInterface {
    virtual std::string GetString() = 0;
};

/// The node's place in the source, and the place to show on the top line where it has one; 0 means none.
struct IPositioning : virtual IInterface {
    virtual void GetPosition(int& top, int& position) = 0;
};

struct IRenaming : virtual IInterface {
    /// Changes the source. Answers the new full name.
    virtual std::string Rename(std::string_view newName, const Ref<IUnitUpdater>& updater) = 0;
    virtual bool CanRename() = 0;
};

struct INewable : virtual IInterface {
    virtual bool CanNew() = 0;
    /// Nothing when it cannot.
    virtual Ref<TNode> NewNode() = 0;
};

/// Offered by the root nodes: the model that a tree belongs to.
struct INodeGraphModel : virtual IInterface {
    virtual Ref<IGraphModel> GetOwnerModel() = 0;
};

/// How a row is drawn: the view fills it, and a node may change it.
struct TItemPaintSite {
    bool Bold = false;
};

struct IHighlight : virtual IInterface {
    virtual TItemPaintSite GetSite(const TItemPaintSite& site) = 0;
};

/// The site drawn in bold, which marks an item that is incomplete.
TItemPaintSite ExplorerItemPaintSite(TItemPaintSite site);

/// The index of the first node image in the view's images; while it is negative every node reports none.
extern int ImageIndexOffset;

/// A command of a node's menu.
class TNodeMenuItem : public IOTAStructureNodeMenuItem {
public:
    TNodeMenuItem(std::string name, std::string caption, bool checked, bool enabled, bool visible,
                  std::string shortCut, int imageIndex, std::function<void()> onClick);

    std::string GetCaption() override { return FCaption; }
    std::string GetName() override { return FName; }
    bool GetChecked() override { return FChecked; }
    bool GetEnabled() override { return FEnabled; }
    bool GetVisible() override { return FVisible; }
    std::string GetShortCut() override { return FShortCut; }
    int GetImageIndex() override { return FImageIndex; }
    void Invoke() override;

private:
    std::string FName, FCaption;
    bool FChecked, FEnabled, FVisible;
    std::string FShortCut;
    int FImageIndex;
    std::function<void()> FOnClick;
};

/// A node of an explorer tree. Its children are made on first demand and then kept; the structure view's state of
/// the node (expanded, selected, focused, its data word) is kept here, so that it outlives a rebuild of the view.
class TNode : public virtual IOTAStructureNode, public IOTAStructureNodePopup, public IOTAEditableStructureNode, public INode {
public:
    TNode(TNode* parent, TNodeOrder order);

    TNode* GetNode() override { return this; }
    TNode* Parent() const { return FParent.Get(); }
    TNode* Next() const { return FNext.Get(); }
    TNodeOrder Order() const { return FOrder; }
    /// The node as a graph location.
    Ref<IGraphLocation> Location();
    /// Makes the children when there are none yet.
    TNodeList* GetChildren();
    /// Null while they were never made.
    TNodeList* Children() { return FChildren ? &*FChildren : nullptr; }
    void SetNext(TNode* node) { FNext = node; }
    /// Appends, and renews the sibling chain without sorting.
    void AddNode(const Ref<TNode>& node);
    /// Takes the children away and leaves none, for a tree that is let go of a few nodes at a time.
    TNodeList DetachChildren();
    /// The model of the nearest node upwards that has one.
    Ref<IGraphModel> GetGraphModel();
    static void IgnoreChanges(const Ref<TNode>&, TChangeKind) {}

    /// Whether the graph model lets the node be renamed.
    bool AcceptsNewName();
    /// Whether the module explorer lets a new item be added below the node.
    bool AcceptsNewItem();
    void NewItemAction();
    void RenameItemAction();

    // IOTAStructureNode
    int AddChildNode(const Ref<IOTAStructureNode>& node, int index) override;
    std::string GetCaption() override;
    int GetChildCount() override;
    Ref<IOTAStructureNode> GetChild(int index) override;
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool expanded) override { FExpanded = expanded; }
    bool GetFocused() override { return FFocused; }
    void SetFocused(bool focused) override { FFocused = focused; }
    std::string GetHint() override { return {}; }
    int GetImageIndex() override;
    std::string GetName() override { return GetCaption(); }
    Ref<IOTAStructureNode> GetParent() override { return FParent.Get(); }
    bool GetSelected() override { return FSelected; }
    void SetSelected(bool selected) override { FSelected = selected; }
    int GetStateIndex() override { return -1; }
    intptr_t GetData() override { return FData; }
    void SetData(intptr_t data) override { FData = data; }
    void RemoveChildNode(int) override {}

    // IOTAStructureNodePopup
    void InitPopupMenu(const Ref<IOTAStructureNodeMenuItem>& menu) override;

    // IOTAEditableStructureNode
    bool GetCanEdit() override { return AcceptsNewName(); }
    std::string GetEditCaption() override;
    void SetValue(std::string_view value) override;

    // What a graph location asks; derived nodes answer more.
    virtual bool HasChildren();
    /// The index of the node's kind among the node images; -1 for none.
    virtual int GetIndex() { return -1; }
    /// Null for a node that stands for no symbol. Cheaper than a cast, which a parse makes for every node.
    virtual class TSymbolNode* AsSymbolNode() { return nullptr; }
    /// The node's own IPositioning, or null: every sort after a parse asks it of each node.
    IPositioning* Positioning();

    bool QueryDelegates(TInterfaceQuery& query) override;

protected:
    virtual std::optional<TNodeList> GenerateChildren() { return std::nullopt; }
    /// Each node class that is an IPositioning answers itself here: a cast took some 3,000 instructions a node.
    virtual IPositioning* OwnPositioning() { return nullptr; }

    /// Children are released with the node; null while they were never made.
    std::optional<TNodeList> FChildren;
    bool FExpanded = false, FSelected = false, FFocused = false;

private:
    TWeak<TNode> FParent;
    TWeak<TNode> FNext;
    TNodeOrder FOrder;
    intptr_t FData = 0;
    Ref<IGraphLocation> FLocation;
};

/// The ISortString text of the node; empty for one without.
std::string SortString(TNode& node);
/// Case-insensitive, by the ISortString texts; a node without one sorts as the empty text.
int CompareISortString(TNode& a, TNode& b);
/// Position first, then text. Nodes without a position (folders) come first and keep their order among themselves,
/// so that the order is the same whichever pairs the sort compares.
int ComparePositions(TNode& a, TNode& b);
/// Sets each node's next sibling to the one after it.
void LinkList(TNodeList& list);
/// Sorts by text, stably; does not relink.
void AlphaSortList(TNodeList& list);
/// Sorts stably by the order and relinks. The first `sorted` nodes are known to stand in order already, so that
/// a few nodes added to a long list cost a merge, not a sort of all.
void SortAndLink(TNodeList& list, TNodeOrder order, size_t sorted = 0);
/// Whether the first `count` nodes already stand in the order, so that sorting would not move them among themselves.
bool IsSortedBy(const TNodeList& list, size_t count, TNodeOrder order);

}  // namespace tavrin
