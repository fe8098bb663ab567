#pragma once

#include <chrono>
#include <deque>
#include <memory>

#include "tavrin/insight/explorer/SymbolNodes.h"

/// Folders of a module's structure (fields, methods, uses and the like). A folder stands for symbol tables of the parse
/// result, and after each parse brings its children in line with the new tables: children whose symbol is gone go,
/// those whose symbol stays are rebound and report their own changes, and new symbols get new nodes. So the view sees
/// only what changed, and expanded or selected nodes keep their state.
namespace tavrin {

/// One table, the class of node that its symbols get, and which of them do.
struct TChildSource {
    const TSymbolTableBase* Table = nullptr;
    TSymbolNodeClass NodeClass;
    TChildFilter Filter;
};
using TChildSources = std::vector<TChildSource>;

/// A symbol that stands for one or more symbol tables.
class TGroupSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;

    virtual const TSymbolTableBase* GetTable(int index) const = 0;
    virtual TSymbolNodeClass GetClass(int index) const = 0;
    virtual TChildFilter GetFilter(int index) const = 0;
    virtual int GetCount() const = 0;

    TChildSources Sources() const;
};

/// One table, which it does not own.
class TTableSymbol : public TGroupSymbol {
public:
    TTableSymbol(std::string_view ident, const TSymbolTableBase* table, TSymbolNodeClass nodeClass,
                 TChildFilter filter = TSymbolNode::NoFilter);

    const TSymbolTableBase* GetTable(int) const override { return Table; }
    TSymbolNodeClass GetClass(int) const override { return NodeClass; }
    TChildFilter GetFilter(int) const override { return Filter; }
    int GetCount() const override { return 1; }
    /// No symbol of it passes the filter.
    bool IsEmpty() const;

    const TSymbolTableBase* Table;
    TSymbolNodeClass NodeClass;
    TChildFilter Filter;
};

/// Several tables under one name.
class TTablesSymbol : public TGroupSymbol {
public:
    using TGroupSymbol::TGroupSymbol;

    const TSymbolTableBase* GetTable(int index) const override { return FSubTables[index].Table; }
    TSymbolNodeClass GetClass(int index) const override { return FSubTables[index].NodeClass; }
    TChildFilter GetFilter(int index) const override { return FSubTables[index].Filter; }
    int GetCount() const override { return FSubTables.Count(); }
    /// Ignores a missing table and one whose symbols all fail the filter.
    void AddTable(std::string_view name, const TSymbolTableBase* table, TSymbolNodeClass nodeClass,
                  TChildFilter filter = TSymbolNode::NoFilter);
    bool IsEmpty() const;

private:
    TSymbolTable<TTableSymbol> FSubTables;
};

using TGroupTable = TSymbolTable<TGroupSymbol>;

/// Brings the children in line with the new sources; nothing when they were never made. Removed children lose their
/// symbols before they are reported.
void UpdateChildren(TNode& parent, const TChildSources& oldSources, const TChildSources& newSources,
                    TNodeList* children, const TRecordChange& recordChange, TNodeOrder order);
/// Lets go of the symbols below, before the parse result that they point into is released.
void ClearSymbols(TNodeList& list);

/// The folder of one table. It makes its children when first asked, and from then on only updates them.
class TTableNode : public TSymbolNode {
public:
    using TSymbolNode::TSymbolNode;

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    int GetIndex() override { return 8; }
    bool HasChildren() override;

protected:
    std::optional<TNodeList> GenerateChildren() override;

    TTableSymbol* FTableSymbol = nullptr;
};

/// A node whose update a queue holds.
class TDeferredNode {
public:
    virtual ~TDeferredNode() = default;
    /// Goes on with the update until it is done or the time is up. True when done.
    virtual bool RunDeferred(const TRecordChange& recordChange, std::chrono::steady_clock::time_point end) = 0;
};

/// Updates of children that a rebinding leaves for later, so that a large tree follows a parse, or is first filled,
/// over several turns of the event loop. While a queue is current on the thread, a node with a list of groups takes
/// its new symbol at once (its parent sorts by it) and leaves its children to the queue; until their turn they keep
/// the old symbols, which must live until the queue is empty. A folder of many symbols works its new children out
/// aside, over as many turns as it takes, and shows them all at once when they are done. A node is queued once,
/// however many parses rebind it meanwhile: the newest symbol takes over what is left.
class TDeferredUpdates {
public:
    /// Makes the queue current on this thread for the scope's life; none, so that updates are made at once.
    class TScope {
    public:
        explicit TScope(TDeferredUpdates* updates) : FPrevious(std::exchange(FCurrent, updates)) {}
        ~TScope() { FCurrent = FPrevious; }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TDeferredUpdates* FPrevious;
    };

    /// The changes of the updates that it runs go to `recordChange`.
    explicit TDeferredUpdates(TRecordChange recordChange) : FRecordChange(std::move(recordChange)) {}

    static TDeferredUpdates* Current() { return FCurrent; }
    const TRecordChange& RecordChange() const { return FRecordChange; }
    void Defer(const Ref<TNode>& node, TDeferredNode& update) { FNodes.emplace_back(node, &update); }
    /// Lets go of a tree that shows no more, a few nodes at a time after the updates: each node's children before the
    /// node, which keeps its symbol until then, so the symbols must live until the queue is empty.
    void Release(Ref<TNode> root) {
        if (root)
            FReleased.emplace_back(std::move(root), false);
    }
    /// Runs updates, each of which may queue more, then releases, until none is left or the time is up. True when
    /// none is left.
    bool Run(std::chrono::steady_clock::duration budget);
    bool Empty() const { return FNodes.empty() && FReleased.empty(); }
    /// Forgets the updates queued, for a tree that is let go of; what is being released goes on.
    void Clear() { FNodes.clear(); }

private:
    static thread_local TDeferredUpdates* FCurrent;
    TRecordChange FRecordChange;
    /// The node holds its update.
    std::deque<std::pair<Ref<TNode>, TDeferredNode*>> FNodes;
    /// Nodes to let go of, each with whether its children already stand above it.
    std::vector<std::pair<Ref<TNode>, bool>> FReleased;
};

class TChildrenUpdate;

/// The folder of a group of tables. It holds a node for each of their symbols from the moment it has a group.
class TGroupSymbolNode : public TSymbolNode, public INewable, public TDeferredNode {
public:
    TGroupSymbolNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol);
    ~TGroupSymbolNode() override;

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    int GetIndex() override { return 8; }
    bool HasChildren() override;
    bool CanNew() override;
    Ref<TNode> NewNode() override;
    bool RunDeferred(const TRecordChange& recordChange, std::chrono::steady_clock::time_point end) override;
    /// Updates of more children than this are left to the queue, where there is one.
    static constexpr size_t SlicedChildren = 256;

protected:
    std::optional<TNodeList> GenerateChildren() override;

    TGroupSymbol* FGroupSymbol = nullptr;

private:
    /// The sources that the children stand for, which may be a parse behind the group while an update is queued.
    TChildSources FShown;
    /// The new children being worked out, while the node is queued.
    std::unique_ptr<TChildrenUpdate> FUpdate;
    bool FQueued = false;
};

/// A node whose symbol has a list of groups, shown as folders, or laid out directly below it when collapsed.
class TSubListNode : public TSymbolNode, public INewable, public TDeferredNode {
public:
    TSubListNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol) : TSymbolNode(parent, order, symbol) {}

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    bool RunDeferred(const TRecordChange& recordChange, std::chrono::steady_clock::time_point end) override;
    /// Brings its own children in line with its symbol now, if that was left to a queue; what lies below stays
    /// queued. So a newer parse reaches the folders at once, and their queued updates go on with it.
    void UpdateNow(const TRecordChange& recordChange);
    bool HasChildren() override;
    bool CanNew() override;
    Ref<TNode> NewNode() override;

    /// For GetSubList: adds a table symbol unless the table is missing or empty.
    static void AddTable(TGroupTable& list, std::string_view name, const TSymbolTableBase* table,
                         TSymbolNodeClass nodeClass, TChildFilter filter = nullptr);

protected:
    /// The groups of the symbol. The node owns them.
    virtual std::unique_ptr<TGroupTable> GetSubList(TBaseSymbol& symbol) = 0;
    /// Whether the group is shown as a folder; otherwise its tables are laid out under this node.
    virtual bool IncludeGroup(const TBaseSymbol&) { return !FCollapsed; }
    virtual TSymbolNodeClass GroupNodeClass() { return NodeClass<TGroupSymbolNode>(); }
    std::optional<TNodeList> GenerateChildren() override;

    bool FCollapsed = false;

private:
    TChildSources SourcesOf(const TGroupTable* list);
    /// Brings the children in line with the symbol's groups.
    void UpdateSubList(const TRecordChange& recordChange);

    std::unique_ptr<TGroupTable> FSubList;
    /// Queued: the children still stand for the groups in FSubList, not yet for the symbol's.
    bool FDeferred = false;
};

}  // namespace tavrin
