/*
 * Builds the tree behind the class structure view from the units that a callback supplies.
 * Repopulate gathers the classes into one flat list, Tie links them by index according to the
 * display order, and view nodes are then made for the roots. A node makes its child nodes from
 * those indices only when asked. All nodes of a tree share one constant TClassTree, which also
 * keeps alive the units that its raw symbol pointers lead into.
 */
#include "pellam/personality/explorer/PasClassExplorer.h"

#include <array>
#include <unordered_map>

#include "base/Text.h"
#include "tavrin/editor-core/buffer/Source.h"

namespace pellam {

struct TClassEntry {
    TClassSymbol* Symbol;
    Ref<ISource> Source;
};

/// The classes of the open units and their ties by the display order, found in one pass over them. The nodes of a
/// tree share it.
struct TClassTree {
    std::vector<TClassEntry> Classes;
    std::vector<std::vector<int>> Children;
    std::vector<int> Roots;
    /// What the classes point into.
    std::vector<std::shared_ptr<TUnitSymbol>> Units;
};

// The base and FSource read `tree` before FTree takes it by move. Members are initialised in the
// order the class declares them, so FSource has to stay declared ahead of FTree.
TPasClassViewNode::TPasClassViewNode(TNode* parent, std::shared_ptr<const TClassTree> tree, int index)
    : TPasClassNode(parent, noAlphabetical, tree->Classes[index].Symbol),
      FSource(tree->Classes[index].Source),
      FTree(std::move(tree)),
      FIndex(index) {
    FCollapsed = true;
}

namespace {

/// Classes in the order of their captions; each caption is made once.
void SortByCaption(std::vector<Ref<TPasClassViewNode>>& nodes) {
    if (nodes.size() < 2)
        return;
    std::vector<std::pair<std::string, Ref<TPasClassViewNode>>> keyed;
    keyed.reserve(nodes.size());
    // std::move is only a cast here: the node is taken inside emplace_back, after its caption has
    // been made.
    for (auto& node : nodes)
        keyed.emplace_back(node->GetString(), std::move(node));
    // Being stable, the sort leaves classes whose captions compare equal in the order they were
    // collected.
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = std::move(keyed[i].second);
}

}  // namespace

const std::vector<Ref<TPasClassViewNode>>& TPasClassViewNode::Classes() {
    if (FClasses)
        return *FClasses;
    // Set before the loop, so that a class without children is remembered as an empty list and not
    // worked out again.
    FClasses.emplace();
    for (int child : FTree->Children[FIndex]) {
        // A class met again on its own path would be a cycle of ancestors: it is not shown twice.
        bool onPath = false;
        // The walk starts at this node, so a class is not its own child either. If C descends from
        // A, and A and B name each other, the ascending order shows C, A, B and stops there. Only
        // the path upwards counts: the same class may still appear in another branch.
        for (TNode* up = this; up && !onPath; up = up->Parent())
            if (auto* node = dynamic_cast<TPasClassViewNode*>(up))
                onPath = node->FIndex == child;
        if (!onPath)
            FClasses->push_back(New<TPasClassViewNode>(this, FTree, child));
    }
    SortByCaption(*FClasses);
    return *FClasses;
}

void TPasClassViewNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    // Each tree is made anew, so a node is bound only once, when it is made.
    TSymbolNode::NewSymbol(symbol, recordChange);
}

std::string TPasClassViewNode::GetString() {
    auto* symbol = ClassSymbol();
    return symbol ? symbol->FullName() : std::string();
}

Ref<IOTAStructureNode> TPasClassViewNode::GetChild(int index) {
    return index >= 0 && index < GetChildCount() ? Classes()[index] : nullptr;
}

// GetChildCount answers classes in this node, so the members are counted from the node's own child
// list; having no list counts as 0.
int TPasClassViewNode::GetMemberCount() {
    auto* members = HasChildren() ? GetChildren() : nullptr;
    return members ? static_cast<int>(members->size()) : 0;
}

Ref<IOTAStructureNode> TPasClassViewNode::GetMember(int index) {
    auto* members = HasChildren() ? GetChildren() : nullptr;
    return members && index >= 0 && index < static_cast<int>(members->size()) ? (*members)[index] : nullptr;
}

namespace {

/// The top of the class tree: it holds the classes that are shown first.
class TClassListNode : public TNode, public TPasSettingsHolder {
public:
    // The list exists from the start, so AddAll can assign to it and an empty tree still has a
    // list.
    TClassListNode() : TNode(nullptr, noAlphabetical) { FChildren.emplace(); }

    void AddAll(const std::vector<Ref<TPasClassViewNode>>& classes) {
        FChildren->assign(classes.begin(), classes.end());
        LinkList(*FChildren);
    }
};

}  // namespace

TPasClassExplorer::TPasClassExplorer(std::function<std::vector<TExploredUnit>()> units)
    : FUnits(std::move(units)), FTop(New<TClassListNode>()) {}

namespace {

// Lists each class ahead of those nested in it. The entries point at the symbols in place, so the
// caller must keep the unit alive as long as the list.
void Collect(const TDeclaredTypes& types, const Ref<ISource>& source, std::vector<TClassEntry>& classes) {
    for (auto& symbol : types.Classes.Symbols()) {
        classes.push_back({&symbol, source});
        Collect(symbol.Nested, source, classes);
    }
}

/// Each class's ancestor is the first other class whose name or full name its ancestor names.
void Tie(TClassTree& graph, TClassExplorerDisplayOrder order) {
    const auto& classes = graph.Classes;
    const int count = static_cast<int>(classes.size());
    graph.Children.resize(count);
    if (order == cdoNested) {
        // Owners are matched by the address of their symbol, so classes of the same name in
        // different units stay apart.
        std::unordered_map<const TClassSymbol*, int> index;
        for (int i = 0; i < count; ++i)
            index.emplace(classes[i].Symbol, i);
        for (int i = 0; i < count; ++i)
            if (auto* owner = classes[i].Symbol->Owner) {
                if (auto found = index.find(owner); found != index.end())
                    graph.Children[found->second].push_back(i);
            } else
                graph.Roots.push_back(i);
        return;
    }
    // The first two classes of each name: a class that names itself as its ancestor takes the other one.
    std::unordered_map<std::string, std::array<int, 2>> named;
    const auto name = [&](std::string_view text, int i) {
        if (text.empty())
            return;
        // With TFoo at 0, 4 and 7 the entry becomes {0, 4} and 7 is ignored. The test against `i`
        // keeps a class whose short and full names are equal from filling both places.
        auto [found, fresh] = named.try_emplace(LowerCase(text), std::array{i, -1});
        if (!fresh && found->second[0] != i && found->second[1] < 0)
            found->second[1] = i;
    };
    for (int i = 0; i < count; ++i) {
        name(classes[i].Symbol->GetIdent(), i);
        name(classes[i].Symbol->FullName(), i);
    }
    std::vector<int> ancestor(count, -1);
    std::vector<char> derived(count, 0);
    for (int i = 0; i < count; ++i) {
        const auto& wanted = classes[i].Symbol->Ancestor;
        if (wanted.empty())
            continue;
        if (auto found = named.find(LowerCase(wanted)); found != named.end()) {
            const auto [first, second] = found->second;
            // With the entry {0, 4}, class 0 gets 4 and every other class gets 0. With {0, -1},
            // class 0 gets -1 and counts as having no known ancestor.
            ancestor[i] = first != i ? first : second;
            if (ancestor[i] >= 0)
                derived[ancestor[i]] = 1;
        }
    }
    // If C derives from B and B from A, descending gives the root A with B and then C below it;
    // otherwise the root is C, with B and then A below. In the second form a class has at most one
    // child, and a shared ancestor is repeated under each class that derives from it.
    for (int i = 0; i < count; ++i) {
        if (order == cdoDescending) {
            if (ancestor[i] >= 0)
                graph.Children[ancestor[i]].push_back(i);
            else
                graph.Roots.push_back(i);
        } else {
            if (ancestor[i] >= 0)
                graph.Children[i].push_back(ancestor[i]);
            if (!derived[i])
                graph.Roots.push_back(i);
        }
    }
}

}  // namespace

void TPasClassExplorer::Repopulate() {
    auto tree = std::make_shared<TClassTree>();
    for (const auto& [unit, source] : FUnits()) {
        // The tree holds the unit because the entries collected next are bare pointers into it.
        tree->Units.push_back(unit);
        Collect(*unit, source, tree->Classes);
    }
    // Ties wait until all units are collected, since an ancestor may be declared in a later one.
    Tie(*tree, FDisplayOrder);

    std::vector<Ref<TPasClassViewNode>> roots;
    auto top = New<TClassListNode>();
    top->SetSettings(TPasExplorerSettings::Current());
    for (int index : tree->Roots)
        roots.push_back(New<TPasClassViewNode>(top.Get(), tree, index));
    SortByCaption(roots);
    top->AddAll(roots);
    // AddAll has copied the references by now, so the list can be moved. Old nodes that someone
    // still holds keep their own tree, and its units, through FTree.
    FRoots = std::move(roots);
    FTop = top;
}

Ref<IOTAStructureNode> TPasClassExplorer::GetRootNode(int index) {
    return index == 0 ? FTop : nullptr;
}

bool TPasClassExplorer::ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned) {
    auto* target = Supports<INode>(node) ? Supports<INode>(node)->GetNode() : nullptr;
    int top = 0, position = 0;
    if (!target || !FindSourcePosition(target->Location(), top, position))
        return false;
    // The walk begins at the target, which may be a class or something inside one. The nearest
    // class node must decide the source: a class further up may come from another unit, where the
    // position would mean nothing.
    for (TNode* up = target; up; up = up->Parent())
        if (auto* owner = dynamic_cast<TPasClassViewNode*>(up); owner && owner->Source()) {
            MoveEditor(*owner->Source(), {position, top});
            return true;
        }
    return false;
}

}  // namespace pellam
