#pragma once

#include "pellam/Pellam.h"
#include "pellam/source-model/symbols/UnitSymbol.h"
#include "tavrin/insight/explorer/SymbolGroups.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"

/// The nodes of a Pascal unit's structure: the unit's folders, its classes with their members, uses and routines.
/// Which folders there are, their order and whether they start expanded follow the explorer options.
namespace pellam {

/// The kinds of node, by their index among the node images.
enum class TPasNodeImage { Class, Field, Property, Type, Interface, Unit, Procedure, Function, Folder };
/// The icon of each kind, in the icon theme's names.
std::span<const char* const> PasNodeImageNames();

/// What the options say when the nodes are made. The top of each tree holds those that its nodes go by.
struct TPasExplorerSettings {
    TNodeOrder Order = noPosition;
    TExplorerGrouping Grouping = TExplorerGrouping::Categories;
    bool HighlightIncomplete = true, DeclarationSyntax = true;
    /// The visible categories, in their order.
    TStrings Categories;
    /// Those of them whose folders start expanded.
    TStrings Expanded;

    static TPasExplorerSettings Current();
    bool Shows(std::string_view category) const;
    bool Expands(std::string_view category) const;
};

/// The top of a tree of Pascal nodes holds the settings that they go by, given before it binds its symbols.
class TPasSettingsHolder {
public:
    virtual ~TPasSettingsHolder() = default;

    /// Read once per parse, by whoever applies it.
    const TPasExplorerSettings& Settings() const { return FSettings; }
    void SetSettings(TPasExplorerSettings settings) { FSettings = std::move(settings); }

private:
    TPasExplorerSettings FSettings;
};

/// Those of the tree that holds the node: the defaults for a node of none.
const TPasExplorerSettings& SettingsOf(TNode* node);

/// A folder of categories; it starts expanded when its category says so.
class TPasFolderNode : public TGroupSymbolNode {
public:
    TPasFolderNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol);
};

/// The class that a member belongs to: the nearest class node upwards; none for a routine of the unit.
TClassSymbol* OwnerClass(TNode* node);

/// The top of the tree: the unit's folders.
class TPasUnitNode : public TSubListNode, public TPasSettingsHolder {
public:
    using TSubListNode::TSubListNode;

protected:
    std::unique_ptr<TGroupTable> GetSubList(TBaseSymbol& symbol) override;
    TSymbolNodeClass GroupNodeClass() override { return NodeClass<TPasFolderNode>(); }
};

class TPasClassNode : public TSubListNode, public IPositioning {
public:
    TPasClassNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol);

    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    TClassSymbol* ClassSymbol() const { return dynamic_cast<TClassSymbol*>(FSymbol); }
    /// A new ancestor changes the caption.
    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    int GetIndex() override { return static_cast<int>(TPasNodeImage::Class); }
    std::string GetString() override;
    std::string GetEditString() override { return TSubListNode::GetString(); }

protected:
    std::unique_ptr<TGroupTable> GetSubList(TBaseSymbol& symbol) override;
    TSymbolNodeClass GroupNodeClass() override { return NodeClass<TPasFolderNode>(); }
};

class TPasInterfaceNode : public TSubListNode, public IPositioning {
public:
    TPasInterfaceNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol);

    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    int GetIndex() override { return static_cast<int>(TPasNodeImage::Interface); }

protected:
    std::unique_ptr<TGroupTable> GetSubList(TBaseSymbol& symbol) override;
    TSymbolNodeClass GroupNodeClass() override { return NodeClass<TPasFolderNode>(); }
};

class TPasFieldNode : public TFieldSymbolNode {
public:
    using TFieldSymbolNode::TFieldSymbolNode;

    std::string GetClassName() override;
    std::string GetString() override;
    std::string GetEditString() override { return TFieldSymbolNode::GetString(); }
};

class TPasPropertyNode : public TClassSymbolNode, public IRenaming, public IPositioning {
public:
    using TClassSymbolNode::TClassSymbolNode;

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    int GetIndex() override { return static_cast<int>(TPasNodeImage::Property); }
    std::string GetClassName() override;
    std::string GetString() override;
    std::string GetEditString() override { return TClassSymbolNode::GetString(); }
    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    std::string Rename(std::string_view newName, const Ref<IUnitUpdater>& updater) override {
        return RenameMember(newName, updater);
    }
    bool CanRename() override { return TSymbolNode::CanRename(); }

protected:
    std::string DoRename(std::string_view className, std::string_view newName,
                         const Ref<IUnitUpdater>& updater) override;

private:
    TPropertySymbol* FProperty = nullptr;
};

class TPasMethodNode : public TMethodSymbolNode {
public:
    using TMethodSymbolNode::TMethodSymbolNode;

    std::string GetClassName() override;
    std::string GetString() override;
    std::string GetEditString() override { return TMethodSymbolNode::GetString(); }
    bool GetIncomplete(const TBaseSymbol* symbol) override;

protected:
    Ref<TNode> NewSignatureNode(TMethodSignature& signature) override;
};

/// One overload, captioned by its parameters.
class TPasSignatureNode : public TMethodSignatureNode, public IStringObject, public ISortString {
public:
    using TMethodSignatureNode::TMethodSignatureNode;

    std::string GetString() override;
};

class TPasTypeNode : public TPositionSymbolNode {
public:
    using TPositionSymbolNode::TPositionSymbolNode;
    int GetIndex() override { return static_cast<int>(TPasNodeImage::Type); }
};

class TPasUsesNode : public TPositionSymbolNode {
public:
    using TPositionSymbolNode::TPositionSymbolNode;
    int GetIndex() override { return static_cast<int>(TPasNodeImage::Unit); }
};

/// The placeholder of a new member of a class.
class TPasNewNode : public TNewSymbolNode {
public:
    using TNewSymbolNode::TNewSymbolNode;

    std::string GetClassName() override;
};

/// "(Sender: TObject): Boolean" for a function of one parameter.
std::string SignatureText(const TMethodRecord& typeData);

}  // namespace pellam
