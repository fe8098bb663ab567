/*
 * Gives explorer tree nodes their default behaviour and keeps sibling lists ordered and chained. A
 * node makes its children on first demand, and asks the graph model found by walking up its
 * parents whether it may be renamed or take a new item. Graph-model callers reach it through a
 * companion location, which passes each question back to the node. Sorting reads a position or a
 * text from each node, and the sibling chain must be renewed after any change to a list, since
 * each node holds its own link to the next.
 */
#include "tavrin/insight/explorer/ParserNodes.h"

#include <algorithm>
#include <cassert>

#include "base/Errors.h"
#include "base/Text.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/ExplorerIntf.h"
#include "tavrin/projects/code/Updaters.h"

namespace tavrin {

int ImageIndexOffset = -1;

TItemPaintSite ExplorerItemPaintSite(TItemPaintSite site) {
    site.Bold = true;
    return site;
}

namespace {

/// The node as the graph-model side sees it. It answers for its node, and the node for it.
class TNodeLocation : public IGraphLocation, public ILinkedNode {
public:
    explicit TNodeLocation(TNode& node) : FNode(&node) {}

    Ref<IGraphLocation> GetParent() override {
        auto* parent = FNode ? FNode->Parent() : nullptr;
        return parent ? parent->Location() : nullptr;
    }
    bool HasChildren() override { return FNode && FNode->HasChildren(); }
    TGraphLocations GetChildren() override {
        TGraphLocations locations;
        if (auto* children = FNode ? FNode->GetChildren() : nullptr)
            for (const auto& child : *children)
                locations.push_back(child->Location());
        return locations;
    }
    Ref<IGraphLocation> Next() override {
        auto* next = FNode ? FNode->Next() : nullptr;
        return next ? next->Location() : nullptr;
    }
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FNode.Lock()); }

private:
    // Weak, because the node owns its location: a strong reference back would keep both alive for
    // good. Once the node is gone, the navigation methods answer null, false or an empty list.
    TWeak<TNode> FNode;
};

}  // namespace

std::string SortString(TNode& node) {
    auto sort = Supports<ISortString>(&node);
    return sort ? sort->GetString() : std::string();
}

TNodeMenuItem::TNodeMenuItem(std::string name, std::string caption, bool checked, bool enabled, bool visible,
                             std::string shortCut, int imageIndex, std::function<void()> onClick)
    : FName(std::move(name)),
      FCaption(std::move(caption)),
      FChecked(checked),
      FEnabled(enabled),
      FVisible(visible),
      FShortCut(std::move(shortCut)),
      FImageIndex(imageIndex),
      FOnClick(std::move(onClick)) {}

void TNodeMenuItem::Invoke() {
    // The menu separator is made with a null handler, and calling an empty std::function throws.
    if (FOnClick)
        FOnClick();
}

TNode::TNode(TNode* parent, TNodeOrder order) : FParent(parent), FOrder(order) {}

// Made on first request and then kept, so repeated calls answer the same object.
Ref<IGraphLocation> TNode::Location() {
    if (!FLocation)
        FLocation = New<TNodeLocation>(*this);
    return FLocation;
}

IPositioning* TNode::Positioning() {
    IPositioning* own = OwnPositioning();
    // Catches, in builds with asserts, a class that implements IPositioning without overriding
    // OwnPositioning. Unnoticed, its nodes would sort as if they had no position.
    assert(own == dynamic_cast<IPositioning*>(this) && "a node that is an IPositioning answers itself");
    return own;
}

bool TNode::QueryDelegates(TInterfaceQuery& query) {
    // The type test comes first so that a query for another interface doesn't create a location.
    return query.Wants<IGraphLocation, ILinkedNode>() && query.Ask(Location());
}

TNodeList* TNode::GetChildren() {
    if (!FChildren)
        FChildren = GenerateChildren();
    return Children();
}

bool TNode::HasChildren() {
    auto* children = GetChildren();
    return children && !children->empty();
}

void TNode::AddNode(const Ref<TNode>& node) {
    // Starting the list here also means that GetChildren will no longer generate any. The added
    // node keeps the parent it was constructed with.
    if (!FChildren)
        FChildren.emplace();
    FChildren->push_back(node);
    LinkList(*FChildren);
}

TNodeList TNode::DetachChildren() {
    TNodeList children = FChildren ? std::move(*FChildren) : TNodeList();
    // An empty list, not an unset one: otherwise the next GetChildren would generate the children
    // anew.
    FChildren.emplace();
    return children;
}

Ref<IGraphModel> TNode::GetGraphModel() {
    // The search starts at the node itself and ends at the first one that offers INodeGraphModel,
    // even if its model is null.
    for (TNode* node = this; node; node = node->Parent())
        if (auto owner = Supports<INodeGraphModel>(node))
            return owner->GetOwnerModel();
    return nullptr;
}

int TNode::AddChildNode(const Ref<IOTAStructureNode>& node, int) {
    if (auto child = Supports<INode>(node))
        AddNode(child->GetNode());
    return -1;
}

std::string TNode::GetCaption() {
    if (auto text = Supports<IStringObject>(this))
        return text->GetString();
    // typeid of the dereferenced pointer gives the derived class, so the fallback names the actual
    // kind of node.
    return ClassName(typeid(*this));
}

int TNode::GetChildCount() {
    auto* children = GetChildren();
    return children ? static_cast<int>(children->size()) : 0;
}

Ref<IOTAStructureNode> TNode::GetChild(int index) {
    auto* children = GetChildren();
    if (!children || index < 0 || index >= static_cast<int>(children->size()))
        return nullptr;
    return (*children)[index];
}

int TNode::GetImageIndex() {
    const int index = GetIndex();
    // With an offset of 10, index 3 gives 13; a negative offset or index gives -1.
    return ImageIndexOffset < 0 || index < 0 ? -1 : index + ImageIndexOffset;
}

bool TNode::AcceptsNewName() {
    auto model = Supports<IWritableGraphModel>(GetGraphModel());
    return model && model->CanEditText(Location());
}

bool TNode::AcceptsNewItem() {
    auto explorer = Supports<IModuleExplorer>(GetGraphModel());
    return explorer && explorer->CanNewItem(Location());
}

void TNode::InitPopupMenu(const Ref<IOTAStructureNodeMenuItem>& menu) {
    // The menu may outlive the node, so the commands hold it weakly and do nothing once it is
    // gone.
    const TWeak<TNode> self(this);
    // Each item goes in at index 0, ahead of those before it, so the menu reads New, Rename,
    // separator.
    menu->InsertItem(0, New<TNodeMenuItem>("", "-", false, true, true, "", -1, nullptr));
    menu->InsertItem(0, New<TNodeMenuItem>("RenameItem", "&Rename", false, AcceptsNewName(), true, "Ctrl+R", -1, [self] {
                         if (auto node = self.Lock())
                             node->RenameItemAction();
                     }));
    menu->InsertItem(0, New<TNodeMenuItem>("NewItem", "&New", false, AcceptsNewItem(), true, "Ins", -1, [self] {
                         if (auto node = self.Lock())
                             node->NewItemAction();
                     }));
}

std::string TNode::GetEditCaption() {
    if (auto text = Supports<IEditStringObject>(this))
        return text->GetEditString();
    return GetCaption();
}

void TNode::SetValue(std::string_view value) {
    auto renaming = Supports<IRenaming>(this);
    auto explorer = Supports<IModuleExplorer>(GetGraphModel());
    // Without both a renamable node and a module explorer the new text is dropped silently.
    if (renaming && explorer)
        renaming->Rename(value, explorer->GetUnitUpdater());
}

void TNode::RenameItemAction() {
    if (auto view = Service<IOTAStructureView>())
        view->EditNode(this, false);
}

void TNode::NewItemAction() {
    auto explorer = Supports<IModuleExplorer>(GetGraphModel());
    auto view = Service<IOTAStructureView>();
    if (!explorer || !view)
        return;
    auto item = Supports<IOTAStructureNode>(explorer->NewItem(Location()));
    // When the view answers that it did not start editing the item, it is told that the structure
    // changed instead.
    if (item && !view->EditNode(item, true))
        view->StructureChanged(true);
}

int CompareISortString(TNode& a, TNode& b) {
    const int result = CompareText(SortString(a), SortString(b));
    // Reduces any result to its sign: 7 becomes 1 - 0 = 1, and -4 becomes 0 - 1 = -1.
    return (result > 0) - (result < 0);
}

namespace {

int PositionOf(TNode& node) {
    int top = 0, position = 0;
    if (auto* positioning = node.Positioning())
        positioning->GetPosition(top, position);
    return position;
}

int CompareKeys(int left, int right, TNode& a, TNode& b) {
    if (left != right)
        return left < right ? -1 : 1;
    // Positions 0 and 12 give -1, 12 and 12 are decided by text, and 0 and 0 count as equal, which
    // lets a stable sort leave folders where they are.
    return left == 0 ? 0 : CompareISortString(a, b);
}

}  // namespace

int ComparePositions(TNode& a, TNode& b) {
    return CompareKeys(PositionOf(a), PositionOf(b), a, b);
}

void LinkList(TNodeList& list) {
    // The last node is set to null explicitly, as it may still point to a sibling from an earlier
    // order.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetNext(i + 1 < list.size() ? list[i + 1].Get() : nullptr);
}

namespace {

/// Sorts the nodes stably by their keys, the first `sorted` of them known to stand in order already: only the rest
/// is sorted, then merged in. Nodes that come in order (as a parse finds its symbols, by place) cost one pass.
template <class TKey, class TMakeKey, class TLess>
void SortByKeys(TNodeList& list, size_t sorted, TMakeKey makeKey, TLess less) {
    std::vector<std::pair<TKey, Ref<TNode>>> keyed;
    keyed.reserve(list.size());
    // Moving the references out leaves the list with empty ones until the last loop refills it, so
    // the comparisons must use the pairs and not the list.
    for (auto& node : list)
        keyed.emplace_back(makeKey(*node), std::move(node));
    const auto mid = keyed.begin() + static_cast<std::ptrdiff_t>(std::min(sorted, keyed.size()));
    if (!std::is_sorted(mid, keyed.end(), less))
        std::stable_sort(mid, keyed.end(), less);
    // Both parts are in order by now, so one comparison at the seam decides. Positions 5, 9 and
    // then 7 need the merge, while 5, 9 and then 12 do not. Equal keys need none either, and the
    // earlier nodes stay first.
    if (mid != keyed.begin() && mid != keyed.end() && less(*mid, *(mid - 1)))
        std::inplace_merge(keyed.begin(), mid, keyed.end(), less);
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = std::move(keyed[i].second);
}

void AlphaSort(TNodeList& list, size_t sorted) {
    // Each text is read once, not once for every comparison.
    SortByKeys<std::string>(
        list, sorted, [](TNode& node) { return SortString(node); },
        [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

}  // namespace

void AlphaSortList(TNodeList& list) {
    AlphaSort(list, 0);
}

bool IsSortedBy(const TNodeList& list, size_t count, TNodeOrder order) {
    count = std::min(count, list.size());
    if (order == noPosition) {
        // Carrying the previous position along asks each node for its place once rather than
        // twice.
        int previous = count ? PositionOf(*list[0]) : 0;
        for (size_t i = 1; i < count; ++i) {
            const int position = PositionOf(*list[i]);
            // Only a node that belongs strictly before its predecessor breaks the order; equal
            // neighbours pass, as a stable sort would not move them.
            if (CompareKeys(position, previous, *list[i], *list[i - 1]) < 0)
                return false;
            previous = position;
        }
        return true;
    }
    for (size_t i = 1; i < count; ++i)
        if (CompareISortString(*list[i], *list[i - 1]) < 0)
            return false;
    return true;
}

// The caller must be sure of `sorted`, for instance through IsSortedBy: that part is not checked,
// and merging an unordered one gives a wrong order. Pass 0 when in doubt.
void SortAndLink(TNodeList& list, TNodeOrder order, size_t sorted) {
    if (order == noPosition)
        SortByKeys<int>(
            list, sorted, [](TNode& node) { return PositionOf(node); },
            [](const auto& a, const auto& b) { return CompareKeys(a.first, b.first, *a.second, *b.second) < 0; });
    else
        AlphaSort(list, sorted);
    LinkList(list);
}

}  // namespace tavrin
