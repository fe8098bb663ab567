#include "tavrin/insight/explorer/SymbolGroups.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "base/Text.h"

namespace tavrin {

namespace {

bool AnyPasses(const TSymbolTableBase* table, const TChildFilter& filter) {
    if (!table)
        return false;
    for (int i = 0; i < table->Count(); ++i)
        if (!filter || filter(table->SymbolAt(i)))
            return true;
    return false;
}

/// The first symbol of the name in a source of exactly that node class that also passes the source's filter.
TBaseSymbol* FindSymbol(const TChildSources& sources, std::string_view ident, const TSymbolNodeClass& nodeClass) {
    for (const auto& source : sources) {
        if (!source.Table || !(source.NodeClass == nodeClass))
            continue;
        auto* symbol = source.Table->FindBase(ident);
        if (symbol && (!source.Filter || source.Filter(*symbol)))
            return symbol;
    }
    return nullptr;
}

TBaseSymbol* FindSymbolFor(const TChildSources& sources, TNode& child) {
    auto* symbolNode = child.AsSymbolNode();
    if (!symbolNode || !symbolNode->Symbol())
        return nullptr;
    for (const auto& source : sources) {
        if (!source.Table || !source.NodeClass.IsClassOf(child))
            continue;
        auto* symbol = source.Table->FindBase(symbolNode->Symbol()->GetIdent());
        if (symbol && (!source.Filter || source.Filter(*symbol)))
            return symbol;
    }
    return nullptr;
}

int PositionOf(TNode& node) {
    int top = 0, position = 0;
    if (auto* positioning = node.Positioning())
        positioning->GetPosition(top, position);
    return position;
}

bool HasPlace(TNode& node) {
    return PositionOf(node) != 0;
}

/// Children without a place in the source (folders) keep among themselves the order of the sources, wherever a new one
/// was appended: the sort by position that follows leaves them as they are.
void OrderFolders(TNodeList& children, const TChildSources& sources) {
    std::vector<size_t> slots;
    for (size_t i = 0; i < children.size(); ++i)
        if (!HasPlace(*children[i]))
            slots.push_back(i);
    if (slots.size() < 2)
        return;
    std::unordered_map<const TBaseSymbol*, size_t> rank;
    for (const auto& source : sources)
        for (int i = 0; source.Table && i < source.Table->Count(); ++i)
            rank.emplace(&source.Table->SymbolAt(i), rank.size());
    const auto rankOf = [&](const Ref<TNode>& node) {
        auto* symbolNode = node->AsSymbolNode();
        const auto found = symbolNode ? rank.find(symbolNode->Symbol()) : rank.end();
        return found == rank.end() ? rank.size() : found->second;
    };
    TNodeList folders;
    for (size_t slot : slots)
        folders.push_back(children[slot]);
    std::ranges::stable_sort(folders, {}, rankOf);
    for (size_t i = 0; i < slots.size(); ++i)
        children[slots[i]] = std::move(folders[i]);
}

}  // namespace

TChildSources TGroupSymbol::Sources() const {
    TChildSources sources;
    for (int i = 0; i < GetCount(); ++i)
        sources.push_back({GetTable(i), GetClass(i), GetFilter(i)});
    return sources;
}

TTableSymbol::TTableSymbol(std::string_view ident, const TSymbolTableBase* table, TSymbolNodeClass nodeClass,
                           TChildFilter filter)
    : TGroupSymbol(ident), Table(table), NodeClass(nodeClass), Filter(std::move(filter)) {}

bool TTableSymbol::IsEmpty() const {
    return !AnyPasses(Table, Filter);
}

void TTablesSymbol::AddTable(std::string_view name, const TSymbolTableBase* table, TSymbolNodeClass nodeClass,
                             TChildFilter filter) {
    if (!table || table->Empty())
        return;
    auto symbol = std::make_unique<TTableSymbol>(name, table, nodeClass, std::move(filter));
    if (!symbol->IsEmpty())
        FSubTables.Insert(std::move(symbol));
}

bool TTablesSymbol::IsEmpty() const {
    for (auto& table : FSubTables.Symbols())
        if (!table.IsEmpty())
            return false;
    return true;
}

void UpdateChildren(TNode& parent, const TChildSources& oldSources, const TChildSources& newSources,
                    TNodeList* children, const TRecordChange& recordChange, TNodeOrder order) {
    if (!children)
        return;
    // The new symbols that kept a node: they need no look-up among the old sources below.
    std::vector<const TBaseSymbol*> rebound;
    rebound.reserve(children->size());
    for (auto i = std::ssize(*children) - 1; i >= 0; --i) {
        const Ref<TNode> child = (*children)[i];
        auto* symbolNode = child->AsSymbolNode();
        if (auto* found = FindSymbolFor(newSources, *child)) {
            symbolNode->NewSymbol(found, recordChange);
            rebound.push_back(found);
            continue;
        }
        children->erase(children->begin() + i);
        recordChange(child, ckRemoved);
        if (symbolNode)
            symbolNode->NewSymbol(nullptr, recordChange);
    }
    std::ranges::sort(rebound);
    const size_t kept = children->size();
    for (const auto& source : newSources) {
        if (!source.Table)
            continue;
        for (int i = 0; i < source.Table->Count(); ++i) {
            auto& symbol = source.Table->SymbolAt(i);
            if (std::ranges::binary_search(rebound, &symbol) || (source.Filter && !source.Filter(symbol)) ||
                FindSymbol(oldSources, symbol.GetIdent(), source.NodeClass))
                continue;
            Ref<TNode> child = source.NodeClass.Create(&parent, order, &symbol);
            children->push_back(child);
            recordChange(child, ckAdded);
        }
    }
    if (order == noPosition && children->size() != kept)
        OrderFolders(*children, newSources);
    // Nodes that stayed but now stand in another order change how the parent shows. The sort is stable, so they
    // move among themselves only when they are out of order now.
    const bool inOrder = IsSortedBy(*children, kept, order);
    if (!inOrder)
        recordChange(&parent, ckModified);
    // Most parses add nothing and move nothing: then only a removal needs the chain renewed.
    if (inOrder && children->size() == kept)
        LinkList(*children);
    else
        SortAndLink(*children, order, inOrder ? kept : 0);
}

void ClearSymbols(TNodeList& list) {
    for (auto i = std::ssize(list) - 1; i >= 0; --i) {
        auto& child = *list[i];
        if (auto* children = child.Children())
            ClearSymbols(*children);
        if (auto* symbolNode = child.AsSymbolNode())
            symbolNode->NewSymbol(nullptr, TNode::IgnoreChanges);
    }
}

void TTableNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TSymbolNode::NewSymbol(symbol, recordChange);
    auto* table = dynamic_cast<TTableSymbol*>(symbol);
    if (FTableSymbol && table) {
        const auto nodeClass = FTableSymbol->NodeClass;
        UpdateChildren(*this, {{FTableSymbol->Table, nodeClass, FTableSymbol->Filter}},
                       {{table->Table, nodeClass, table->Filter}}, Children(), recordChange, Order());
    }
    FTableSymbol = table;
}

bool TTableNode::HasChildren() {
    if (FTableSymbol && FTableSymbol->Table && !FTableSymbol->Table->Empty())
        return true;
    if (!FChildren)
        FChildren.emplace();
    return false;
}

std::optional<TNodeList> TTableNode::GenerateChildren() {
    if (!HasChildren())
        return std::nullopt;
    TNodeList list;
    UpdateChildren(*this, {}, {{FTableSymbol->Table, FTableSymbol->NodeClass, FTableSymbol->Filter}}, &list,
                   IgnoreChanges, Order());
    return list;
}

/// UpdateChildren in steps. The new children are worked out aside and take the place of the old ones in one go, so
/// that until then the node shows its old children, each with a symbol of this parse or of one before it: none has
/// been dropped yet, and the symbols live until the queue is done.
class TChildrenUpdate {
public:
    TChildrenUpdate(TNodeList children, TChildSources oldSources, TChildSources newSources)
        : FOld(std::move(children)), FOldSources(std::move(oldSources)), FNewSources(std::move(newSources)) {}

    const TChildSources& NewSources() const { return FNewSources; }
    /// Goes on until the new children are all made, or the time is up. True when they are.
    bool Run(TNode& parent, const TRecordChange& recordChange, std::chrono::steady_clock::time_point end);
    /// Puts the new children in the place of the old, and drops those that went.
    void Finish(TNode& parent, TNodeList& children, const TRecordChange& recordChange);

private:
    /// Reports the children that went, and lets them go of their symbols.
    void DropRemoved(const TRecordChange& recordChange);
    /// The clock is read once in so many children.
    static constexpr int ChildrenBetweenReads = 32;

    TNodeList FOld;
    size_t FNextOld = 0;
    TNodeList FKept, FRemoved, FAdded;
    /// The new symbols that kept a node: they need no look-up among the old sources.
    std::unordered_set<const TBaseSymbol*> FRebound;
    size_t FNextSource = 0;
    int FNextSymbol = 0;
    /// The new children that were reported, and how many children, kept or new, have no place in the source.
    size_t FNextPlaced = 0, FUnplaced = 0;
    TChildSources FOldSources, FNewSources;
    std::chrono::steady_clock::time_point FEnd;

    /// Many children are sorted here, a few runs or merges at a time, rather than in one piece as they are put in
    /// place: for each, kept or new, what its order reads of it (the text in alphabetical order; else the place in the
    /// source and, for a folder, the rank of its symbol among the sources') and its index among the kept and then the
    /// new.
    struct TKey {
        std::string Text;
        int Position = 0;
        size_t Rank = 0;
        size_t Index = 0;
    };
    using TKeys = std::vector<TKey>;
    static constexpr size_t SortedRun = 2048;
    /// Whether `a` goes before `b`; folders by their ranks only `withRanks`.
    bool Before(const TKey& a, const TKey& b, bool byPosition, bool withRanks) const;
    /// The ranks of the folders, where a new child joins two or more children without a place: folders keep the
    /// sources' order among themselves, as UpdateChildren has them.
    void RankFolders();
    bool Sort(const std::function<bool()>& timeUp);
    /// Puts the children in their sorted order aside, a few at a time, and links each new one to the child after it:
    /// a new child shows nowhere yet, while a kept one stays linked among the old children until they make way.
    bool Place(const std::function<bool()>& timeUp);
    TNode& Child(size_t index) const { return index < FKept.size() ? *FKept[index] : *FAdded[index - FKept.size()]; }
    bool FSorting = false, FSorted = false, FKeptInOrder = true, FByPosition = false;
    TKeys FKeys, FMerged;
    size_t FNextRun = 0, FWidth = SortedRun, FNextMerge = 0;
    /// The children in sorted order, and where the kept ones stand in it.
    TNodeList FPlaced;
    std::vector<size_t> FKeptPlaces;
};

bool TChildrenUpdate::Place(const std::function<bool()>& timeUp) {
    if (FPlaced.empty())
        FPlaced.reserve(FKeys.size());
    while (FPlaced.size() < FKeys.size()) {
        if (timeUp())
            return false;
        const size_t place = FPlaced.size(), index = FKeys[place].Index;
        Ref<TNode>& child = index < FKept.size() ? FKept[index] : FAdded[index - FKept.size()];
        if (place > 0 && (FKeptPlaces.empty() || FKeptPlaces.back() + 1 != place))
            FPlaced.back()->SetNext(child.Get());
        if (index < FKept.size())
            FKeptPlaces.push_back(place);
        FPlaced.push_back(std::move(child));
    }
    if (!FPlaced.empty() && (FKeptPlaces.empty() || FKeptPlaces.back() != FPlaced.size() - 1))
        FPlaced.back()->SetNext(nullptr);
    FKeys = {};
    return true;
}

bool TChildrenUpdate::Before(const TKey& a, const TKey& b, bool byPosition, bool withRanks) const {
    if (!byPosition)
        return CompareText(a.Text, b.Text) < 0;
    if (a.Position != b.Position)
        return a.Position < b.Position;
    if (a.Position == 0)
        return withRanks && a.Rank < b.Rank;
    return CompareISortString(Child(a.Index), Child(b.Index)) < 0;
}

void TChildrenUpdate::RankFolders() {
    if (FAdded.empty() || FUnplaced < 2)
        return;
    const auto symbolOf = [&](const TKey& key) {
        auto* symbolNode = Child(key.Index).AsSymbolNode();
        return symbolNode ? symbolNode->Symbol() : nullptr;
    };
    // The first place of each folder's symbol among the sources'; one found nowhere goes last.
    std::unordered_map<const TBaseSymbol*, size_t> ranks;
    for (const TKey& key : FKeys)
        if (key.Position == 0)
            ranks.emplace(symbolOf(key), std::numeric_limits<size_t>::max());
    size_t rank = 0;
    for (const auto& source : FNewSources)
        for (int i = 0; source.Table && i < source.Table->Count(); ++i, ++rank)
            if (const auto found = ranks.find(&source.Table->SymbolAt(i)); found != ranks.end())
                found->second = std::min(found->second, rank);
    for (TKey& key : FKeys)
        if (key.Position == 0)
            key.Rank = ranks[symbolOf(key)];
}

bool TChildrenUpdate::Sort(const std::function<bool()>& timeUp) {
    const size_t count = FKept.size() + FAdded.size();
    const bool byPosition = FByPosition;
    const auto less = [&](const TKey& a, const TKey& b) { return Before(a, b, byPosition, true); };
    while (FKeys.size() < count) {
        if (timeUp())
            return false;
        TNode& child = Child(FKeys.size());
        if (byPosition)
            FKeys.push_back({{}, PositionOf(child), 0, FKeys.size()});
        else
            FKeys.push_back({SortString(child), 0, 0, FKeys.size()});
    }
    if (!FSorting) {
        FSorting = true;
        // Kept ones that stand out of order among themselves change how the parent shows.
        const auto kept = FKeys.begin() + static_cast<std::ptrdiff_t>(FKept.size());
        FKeptInOrder = std::is_sorted(FKeys.begin(), kept,
                                      [&](const TKey& a, const TKey& b) { return Before(a, b, byPosition, false); });
        // Nothing added and nothing moved: the kept children stay as they stand.
        if (FAdded.empty() && FKeptInOrder) {
            FKeys = {};
            return true;
        }
        if (byPosition)
            RankFolders();
    }
    // At least one run or merge a turn, however short the turn.
    const auto turnIsUp = [&] { return std::chrono::steady_clock::now() >= FEnd; };
    while (FNextRun < count) {
        const auto first = FKeys.begin() + static_cast<std::ptrdiff_t>(FNextRun);
        FNextRun = std::min(FNextRun + SortedRun, count);
        std::stable_sort(first, FKeys.begin() + static_cast<std::ptrdiff_t>(FNextRun), less);
        if (turnIsUp())
            return false;
    }
    // Merges of runs twice as long at each pass; a merge takes the earlier run's first among equals, as a stable sort.
    const auto at = [&](TKeys& keys, size_t index) {
        return keys.begin() + static_cast<std::ptrdiff_t>(std::min(index, count));
    };
    while (FWidth < count) {
        FMerged.resize(count);
        const size_t from = FNextMerge;
        FNextMerge += 2 * FWidth;
        std::merge(std::make_move_iterator(at(FKeys, from)), std::make_move_iterator(at(FKeys, from + FWidth)),
                   std::make_move_iterator(at(FKeys, from + FWidth)), std::make_move_iterator(at(FKeys, FNextMerge)),
                   at(FMerged, from), less);
        if (FNextMerge >= count) {
            std::swap(FKeys, FMerged);
            FWidth *= 2;
            FNextMerge = 0;
        }
        if (turnIsUp())
            return false;
    }
    FMerged = {};
    FSorted = true;
    return true;
}

bool TChildrenUpdate::Run(TNode& parent, const TRecordChange& recordChange, std::chrono::steady_clock::time_point end) {
    int count = 0;
    const auto timeUp = [&] { return ++count % ChildrenBetweenReads == 0 && std::chrono::steady_clock::now() >= end; };
    while (FNextOld < FOld.size()) {
        if (timeUp())
            return false;
        const Ref<TNode>& child = FOld[FNextOld++];
        if (auto* found = FindSymbolFor(FNewSources, *child)) {
            child->AsSymbolNode()->NewSymbol(found, recordChange);
            FRebound.insert(found);
            FKept.push_back(child);
            if (!HasPlace(*child))
                ++FUnplaced;
        } else {
            FRemoved.push_back(child);
        }
    }
    // Each new child comes whole, so that the folder shows none half made once it shows them.
    const TDeferredUpdates::TScope whole(nullptr);
    for (; FNextSource < FNewSources.size(); ++FNextSource, FNextSymbol = 0) {
        const auto& source = FNewSources[FNextSource];
        while (source.Table && FNextSymbol < source.Table->Count()) {
            if (timeUp())
                return false;
            auto& symbol = source.Table->SymbolAt(FNextSymbol++);
            if (FRebound.contains(&symbol) || (source.Filter && !source.Filter(symbol)) ||
                FindSymbol(FOldSources, symbol.GetIdent(), source.NodeClass))
                continue;
            FAdded.push_back(source.NodeClass.Create(&parent, parent.Order(), &symbol));
        }
    }
    // What the order asks of each new child, asked here so that putting them in place costs little.
    while (FNextPlaced < FAdded.size()) {
        if (timeUp())
            return false;
        auto& child = FAdded[FNextPlaced++];
        recordChange(child, ckAdded);
        if (!HasPlace(*child))
            ++FUnplaced;
    }
    FEnd = end;
    FByPosition = parent.Order() == noPosition;
    return Sort(timeUp) && (!FSorted || Place(timeUp));
}

void TChildrenUpdate::Finish(TNode& parent, TNodeList& children, const TRecordChange& recordChange) {
    if (!FKeptInOrder)
        recordChange(&parent, ckModified);
    if (FSorted) {
        // Placed and, but for the kept ones, linked aside already.
        for (const size_t place : FKeptPlaces)
            FPlaced[place]->SetNext(place + 1 < FPlaced.size() ? FPlaced[place + 1].Get() : nullptr);
        children = std::move(FPlaced);
    } else {
        // Nothing was added, and the kept children stand in order: only a removal needs the chain renewed.
        children = std::move(FKept);
        LinkList(children);
    }
    DropRemoved(recordChange);
}

void TChildrenUpdate::DropRemoved(const TRecordChange& recordChange) {
    for (const auto& child : FRemoved) {
        recordChange(child, ckRemoved);
        if (auto* symbolNode = child->AsSymbolNode())
            symbolNode->NewSymbol(nullptr, recordChange);
    }
}

namespace {

size_t UpdateSize(const TNodeList& children, const TChildSources& sources) {
    size_t size = children.size();
    for (const auto& source : sources)
        size += source.Table ? static_cast<size_t>(source.Table->Count()) : 0;
    return size;
}

}  // namespace

TGroupSymbolNode::TGroupSymbolNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol)
    : TSymbolNode(parent, order, symbol) {}

TGroupSymbolNode::~TGroupSymbolNode() = default;

void TGroupSymbolNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TSymbolNode::NewSymbol(symbol, recordChange);
    FGroupSymbol = dynamic_cast<TGroupSymbol*>(symbol);
    // What a symbol before left to do is done for this one, from what the children stand for now.
    FUpdate.reset();
    if (!FGroupSymbol) {
        if (FChildren)
            ClearSymbols(*FChildren);
        FChildren.reset();
        FShown.clear();
        return;
    }
    if (!FChildren)
        FChildren.emplace();
    TChildSources sources = FGroupSymbol->Sources();
    auto* deferred = TDeferredUpdates::Current();
    if (!deferred || UpdateSize(*FChildren, sources) <= SlicedChildren) {
        UpdateChildren(*this, FShown, sources, Children(), recordChange, Order());
        FShown = std::move(sources);
        return;
    }
    FUpdate = std::make_unique<TChildrenUpdate>(*FChildren, FShown, std::move(sources));
    if (!std::exchange(FQueued, true))
        deferred->Defer(this, *this);
}

bool TGroupSymbolNode::RunDeferred(const TRecordChange& recordChange, std::chrono::steady_clock::time_point end) {
    if (FUpdate && !FUpdate->Run(*this, recordChange, end))
        return false;
    FQueued = false;
    if (auto update = std::move(FUpdate)) {
        update->Finish(*this, *FChildren, recordChange);
        FShown = update->NewSources();
    }
    return true;
}

bool TGroupSymbolNode::HasChildren() {
    if (FChildren)
        return !FChildren->empty();
    if (!FGroupSymbol)
        return false;
    for (int i = 0; i < FGroupSymbol->GetCount(); ++i)
        if (AnyPasses(FGroupSymbol->GetTable(i), FGroupSymbol->GetFilter(i)))
            return true;
    return false;
}

std::optional<TNodeList> TGroupSymbolNode::GenerateChildren() {
    TNodeList list;
    if (FGroupSymbol) {
        FShown = FGroupSymbol->Sources();
        UpdateChildren(*this, {}, FShown, &list, IgnoreChanges, Order());
    }
    return list;
}

namespace {

Ref<INewable> FirstNewableChild(TNode& node) {
    auto* children = node.HasChildren() ? node.GetChildren() : nullptr;
    return children && !children->empty() ? Supports<INewable>(children->front()) : nullptr;
}

}  // namespace

bool TGroupSymbolNode::CanNew() {
    auto child = FirstNewableChild(*this);
    return child && child->CanNew();
}

Ref<TNode> TGroupSymbolNode::NewNode() {
    auto child = FirstNewableChild(*this);
    return child ? child->NewNode() : nullptr;
}

TChildSources TSubListNode::SourcesOf(const TGroupTable* list) {
    TChildSources sources;
    if (!list)
        return sources;
    sources.push_back({list, GroupNodeClass(), [this](const TBaseSymbol& group) { return IncludeGroup(group); }});
    for (auto& group : list->Symbols())
        if (!IncludeGroup(group))
            for (auto& source : group.Sources())
                sources.push_back(std::move(source));
    return sources;
}

thread_local TDeferredUpdates* TDeferredUpdates::FCurrent = nullptr;

bool TDeferredUpdates::Run(std::chrono::steady_clock::duration budget) {
    const TScope scope(this);
    using TClock = std::chrono::steady_clock;
    const auto end = budget == TClock::duration::max() ? TClock::time_point::max() : TClock::now() + budget;
    while (!FNodes.empty()) {
        // An update may queue more behind it, which leaves the front where it is.
        const auto [node, update] = FNodes.front();
        if (!update->RunDeferred(FRecordChange, end))
            return false;
        FNodes.pop_front();
        if (TClock::now() >= end)
            return FNodes.empty() && FReleased.empty();
    }
    constexpr int nodesBetweenReads = 64;
    for (int count = 0; !FReleased.empty(); ++count) {
        if (count % nodesBetweenReads == nodesBetweenReads - 1 && TClock::now() >= end)
            return false;
        if (!std::exchange(FReleased.back().second, true)) {
            for (auto& child : FReleased.back().first->DetachChildren())
                FReleased.emplace_back(std::move(child), false);
            continue;
        }
        const Ref<TNode> node = std::move(FReleased.back().first);
        FReleased.pop_back();
        if (auto* symbolNode = node->AsSymbolNode())
            symbolNode->NewSymbol(nullptr, TNode::IgnoreChanges);
    }
    return true;
}

void TSubListNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TSymbolNode::NewSymbol(symbol, recordChange);
    // Only children that were made cost much to update; the rest is done at once.
    if (auto* deferred = TDeferredUpdates::Current(); deferred && symbol && FChildren && !FChildren->empty()) {
        if (!std::exchange(FDeferred, true))
            deferred->Defer(this, *this);
        return;
    }
    FDeferred = false;
    UpdateSubList(recordChange);
}

bool TSubListNode::RunDeferred(const TRecordChange& recordChange, std::chrono::steady_clock::time_point) {
    UpdateNow(recordChange);
    return true;
}

void TSubListNode::UpdateNow(const TRecordChange& recordChange) {
    if (std::exchange(FDeferred, false))
        UpdateSubList(recordChange);
}

void TSubListNode::UpdateSubList(const TRecordChange& recordChange) {
    std::unique_ptr<TGroupTable> subList = FSymbol ? GetSubList(*FSymbol) : nullptr;
    if (subList) {
        if (!FChildren)
            FChildren.emplace();
        UpdateChildren(*this, SourcesOf(FSubList.get()), SourcesOf(subList.get()), Children(), recordChange,
                       Order());
    } else if (FChildren) {
        ClearSymbols(*FChildren);
        FChildren.reset();
    }
    FSubList = std::move(subList);
}

bool TSubListNode::HasChildren() {
    if (!FSubList && FSymbol)
        FSubList = GetSubList(*FSymbol);
    if ((FSubList && !FSubList->Empty()) || (FChildren && !FChildren->empty()))
        return true;
    if (!FChildren)
        FChildren.emplace();
    return false;
}

std::optional<TNodeList> TSubListNode::GenerateChildren() {
    if (!HasChildren())
        return std::nullopt;
    TNodeList list;
    UpdateChildren(*this, {}, SourcesOf(FSubList.get()), &list, IgnoreChanges, Order());
    return list;
}

bool TSubListNode::CanNew() {
    auto child = FirstNewableChild(*this);
    return child && child->CanNew();
}

Ref<TNode> TSubListNode::NewNode() {
    auto child = FirstNewableChild(*this);
    return child ? child->NewNode() : nullptr;
}

void TSubListNode::AddTable(TGroupTable& list, std::string_view name, const TSymbolTableBase* table,
                            TSymbolNodeClass nodeClass, TChildFilter filter) {
    if (!table || table->Empty())
        return;
    list.Insert(std::make_unique<TTableSymbol>(name, table, nodeClass,
                                               filter ? std::move(filter) : TChildFilter(TSymbolNode::NoFilter)));
}

}  // namespace tavrin
