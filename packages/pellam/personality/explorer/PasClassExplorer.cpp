#include "pellam/personality/explorer/PasClassExplorer.h"

#include <set>

#include "base/Text.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "tavrin/projects/code/Source.h"

namespace pellam {

TPasClassViewNode::TPasClassViewNode(TNode* parent, TBaseSymbol* symbol, Ref<ISource> source)
    : TPasClassNode(parent, noAlphabetical, symbol), FSource(std::move(source)) {
    FCollapsed = true;
}

std::string TPasClassViewNode::GetString() {
    auto* symbol = ClassSymbol();
    return symbol ? symbol->FullName() : std::string();
}

Ref<IOTAStructureNode> TPasClassViewNode::GetChild(int index) {
    return index >= 0 && index < GetChildCount() ? Classes[index] : nullptr;
}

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
class TClassListNode : public TNode {
public:
    TClassListNode() : TNode(nullptr, noAlphabetical) { FChildren.emplace(); }

    void AddAll(const std::vector<Ref<TPasClassViewNode>>& classes) {
        FChildren->assign(classes.begin(), classes.end());
        LinkList(*FChildren);
    }
};

}  // namespace

TPasClassExplorer::TPasClassExplorer(TPasExplorerController& controller)
    : FController(&controller), FTop(New<TClassListNode>()) {}

namespace {

struct TClassEntry {
    TClassSymbol* Symbol;
    Ref<ISource> Source;
};

void Collect(const TDeclaredTypes& types, const Ref<ISource>& source, std::vector<TClassEntry>& classes) {
    for (auto& symbol : types.Classes.Symbols()) {
        classes.push_back({&symbol, source});
        Collect(symbol.Nested, source, classes);
    }
}

bool NameIs(const TClassEntry& entry, std::string_view name) {
    return !name.empty() && (SameText(entry.Symbol->GetIdent(), name) || SameText(entry.Symbol->FullName(), name));
}

}  // namespace

void TPasClassExplorer::Repopulate() {
    std::vector<std::shared_ptr<TUnitSymbol>> units;
    std::vector<TClassEntry> classes;
    if (auto controller = FController.Lock())
        for (const auto& model : controller->Models()) {
            auto* pascal = dynamic_cast<TPasExplorerModel*>(model.Get());
            if (!pascal || !pascal->Unit())
                continue;
            units.push_back(pascal->Unit());
            Collect(*pascal->Unit(), pascal->Source(), classes);
        }

    const auto ancestorOf = [&](const TClassEntry& entry) -> const TClassEntry* {
        for (const auto& other : classes)
            if (other.Symbol != entry.Symbol && NameIs(other, entry.Symbol->Ancestor))
                return &other;
        return nullptr;
    };
    const auto isRoot = [&](const TClassEntry& entry) {
        switch (FDisplayOrder) {
        case cdoNested:
            return entry.Symbol->Owner == nullptr;
        case cdoDescending:
            return ancestorOf(entry) == nullptr;
        case cdoAscending:
            return std::ranges::none_of(classes, [&](const TClassEntry& other) { return ancestorOf(other) == &entry; });
        }
        return false;
    };
    const auto childrenOf = [&](const TClassEntry& entry) {
        std::vector<const TClassEntry*> children;
        for (const auto& other : classes) {
            const bool child = FDisplayOrder == cdoNested       ? other.Symbol->Owner == entry.Symbol
                               : FDisplayOrder == cdoDescending ? ancestorOf(other) == &entry
                                                                : ancestorOf(entry) == &other;
            if (child)
                children.push_back(&other);
        }
        return children;
    };
    // A class met again on its own path would be a cycle of ancestors: it is not shown twice.
    std::function<Ref<TPasClassViewNode>(TNode*, const TClassEntry&, std::set<const TClassSymbol*>&)> make =
        [&](TNode* parent, const TClassEntry& entry, std::set<const TClassSymbol*>& path) {
            auto node = New<TPasClassViewNode>(parent, entry.Symbol, entry.Source);
            path.insert(entry.Symbol);
            for (const auto* child : childrenOf(entry))
                if (!path.contains(child->Symbol))
                    node->Classes.push_back(make(node.Get(), *child, path));
            path.erase(entry.Symbol);
            std::ranges::stable_sort(node->Classes, [](const auto& a, const auto& b) {
                return CompareText(a->GetString(), b->GetString()) < 0;
            });
            return node;
        };

    std::vector<Ref<TPasClassViewNode>> roots;
    auto top = New<TClassListNode>();
    for (const auto& entry : classes)
        if (isRoot(entry)) {
            std::set<const TClassSymbol*> path;
            roots.push_back(make(top.Get(), entry, path));
        }
    std::ranges::stable_sort(roots,
                             [](const auto& a, const auto& b) { return CompareText(a->GetString(), b->GetString()) < 0; });
    top->AddAll(roots);
    FRoots = std::move(roots);
    FTop = top;
    FUnits = std::move(units);
}

Ref<IOTAStructureNode> TPasClassExplorer::GetRootNode(int index) {
    return index == 0 ? FTop : nullptr;
}

bool TPasClassExplorer::ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned) {
    auto* target = Supports<INode>(node) ? Supports<INode>(node)->GetNode() : nullptr;
    int top = 0, position = 0;
    if (!target || !FindSourcePosition(target->Location(), top, position))
        return false;
    for (TNode* up = target; up; up = up->Parent())
        if (auto* owner = dynamic_cast<TPasClassViewNode*>(up); owner && owner->Source()) {
            MoveEditor(*owner->Source(), {position, top});
            return true;
        }
    return false;
}

}  // namespace pellam
