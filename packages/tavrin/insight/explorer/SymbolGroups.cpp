#include "tavrin/insight/explorer/SymbolGroups.h"

#include <unordered_map>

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

bool HasPlace(TNode& node) {
    int top = 0, position = 0;
    if (auto* positioning = node.Positioning())
        positioning->GetPosition(top, position);
    return position != 0;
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

void TGroupSymbolNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TSymbolNode::NewSymbol(symbol, recordChange);
    auto* group = dynamic_cast<TGroupSymbol*>(symbol);
    if (group) {
        if (!FChildren)
            FChildren.emplace();
        UpdateChildren(*this, FGroupSymbol ? FGroupSymbol->Sources() : TChildSources(), group->Sources(),
                       Children(), recordChange, Order());
    } else if (FChildren) {
        ClearSymbols(*FChildren);
        FChildren.reset();
    }
    FGroupSymbol = group;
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
    if (FGroupSymbol)
        UpdateChildren(*this, {}, FGroupSymbol->Sources(), &list, IgnoreChanges, Order());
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
    const TScope scope(*this);
    using TClock = std::chrono::steady_clock;
    const auto end = budget == TClock::duration::max() ? TClock::time_point::max() : TClock::now() + budget;
    while (!FNodes.empty()) {
        const Ref<TSubListNode> node = std::move(FNodes.front());
        FNodes.pop_front();
        if (std::exchange(node->FDeferred, false))
            node->UpdateSubList(FRecordChange);
        if (TClock::now() >= end)
            break;
    }
    return FNodes.empty();
}

void TSubListNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TSymbolNode::NewSymbol(symbol, recordChange);
    // Only children that were made cost much to update; the rest is done at once.
    if (auto* deferred = TDeferredUpdates::Current(); deferred && symbol && FChildren && !FChildren->empty()) {
        if (!std::exchange(FDeferred, true))
            deferred->Defer(this);
        return;
    }
    FDeferred = false;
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
