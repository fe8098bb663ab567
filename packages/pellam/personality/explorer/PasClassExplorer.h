#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pellam/personality/explorer/PasExplorerNodes.h"
#include "tavrin/insight/explorer/ModuleExplorer.h"

namespace pellam {

struct TClassTree;

/// A Pascal unit that the explorer shows, with the source it was read from.
struct TExploredUnit {
    std::shared_ptr<TUnitSymbol> Unit;
    Ref<ISource> Source;
};

/// A class in the class structure view. Its children are classes (by the display order), its members those of the
/// class itself, laid out without folders.
class TPasClassViewNode : public TPasClassNode, public IOTAClassStructureNode {
public:
    /// `index` is the class's place in `tree`, which gives its children.
    TPasClassViewNode(TNode* parent, std::shared_ptr<const TClassTree> tree, int index);

    /// Made when first asked for, so that a tree of thousands of classes is made only as far as it is shown.
    const std::vector<Ref<TPasClassViewNode>>& Classes();

    /// Binds the class without making its members: they are made when the view first asks for them.
    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    std::string GetString() override;
    int GetChildCount() override { return static_cast<int>(Classes().size()); }
    Ref<IOTAStructureNode> GetChild(int index) override;
    int GetMemberCount() override;
    Ref<IOTAStructureNode> GetMember(int index) override;
    const Ref<ISource>& Source() const { return FSource; }

private:
    Ref<ISource> FSource;
    std::shared_ptr<const TClassTree> FTree;
    int FIndex;
    std::optional<std::vector<Ref<TPasClassViewNode>>> FClasses;
};

/// The classes of every open Pascal unit, for the class structure view.
class TPasClassExplorer : public TClassExplorer {
public:
    /// `units` answers the units of the module explorer that owns it, in its order; none once that has gone.
    explicit TPasClassExplorer(std::function<std::vector<TExploredUnit>()> units);

    const std::vector<Ref<TPasClassViewNode>>& Roots() const { return FRoots; }

    void Repopulate() override;
    std::string GetContextIdent() override { return "PascalClassExplorerContext"; }
    unsigned GetTreeOptions() override { return 0; }
    /// One root, which is not shown: its children, the classes, are the top level.
    int GetRootNodeCount() override { return 1; }
    Ref<IOTAStructureNode> GetRootNode(int index) override;
    bool ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) override;
    bool SameContext(const Ref<IOTAStructureContext>& other) override { return other == this; }

private:
    std::function<std::vector<TExploredUnit>()> FUnits;
    std::vector<Ref<TPasClassViewNode>> FRoots;
    Ref<TNode> FTop;
};

}  // namespace pellam
