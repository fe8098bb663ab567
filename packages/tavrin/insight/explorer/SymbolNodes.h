#pragma once

#include <typeinfo>

#include "tavrin/insight/explorer/ParserNodes.h"
#include "tavrin/projects/code/UpdaterSymbols.h"

/// Nodes that stand for one parser symbol each. A node never owns its symbol: the parse result does, and whoever
/// applies the next one rebinds the node before the old result goes.
namespace tavrin {

class TSymbolNode;

/// Which class of node a symbol gets. Two are the same only for the very same class, not for a descendant.
struct TSymbolNodeClass {
    const std::type_info* Type = nullptr;
    Ref<TSymbolNode> (*Create)(TNode* parent, TNodeOrder order, TBaseSymbol* symbol) = nullptr;

    bool operator==(const TSymbolNodeClass& other) const { return Type && other.Type && *Type == *other.Type; }
    bool IsClassOf(const TNode& node) const { return Type && (Type == &typeid(node) || *Type == typeid(node)); }
};

template <std::derived_from<TSymbolNode> T>
TSymbolNodeClass NodeClass() {
    return {&typeid(T), [](TNode* parent, TNodeOrder order, TBaseSymbol* symbol) -> Ref<TSymbolNode> {
                return New<T>(parent, order, symbol);
            }};
}

class TSymbolNode : public TNode,
                    public IStringObject,
                    public ISortString,
                    public IEditStringObject,
                    public IHighlight {
public:
    /// The symbol is bound once the node is whole.
    TSymbolNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol);

    TBaseSymbol* Symbol() const { return FSymbol; }
    TSymbolNode* AsSymbolNode() override { return this; }
    /// Rebinds the node after a parse; null when the node is being dropped. Changes are reported to `recordChange`.
    virtual void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange);
    virtual bool GetIncomplete(const TBaseSymbol* /*symbol*/) { return false; }
    bool CanRename() { return FSymbol; }
    static bool NoFilter(const TBaseSymbol&) { return true; }

    std::string GetString() override;
    std::string GetEditString() override { return GetString(); }
    int GetIndex() override { return 1; }
    bool HasChildren() override { return false; }
    int GetChildCount() override;
    TItemPaintSite GetSite(const TItemPaintSite& site) override;

protected:
    void AfterConstruction() override;

    TBaseSymbol* FSymbol = nullptr;

private:
    TBaseSymbol* FInitialSymbol;
};

class TPositionSymbolNode : public TSymbolNode, public IPositioning {
public:
    using TSymbolNode::TSymbolNode;

    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
};

/// A member of a class, or a routine of a unit when the class name is empty.
class TClassSymbolNode : public TSymbolNode {
public:
    using TSymbolNode::TSymbolNode;

    /// The class that owns the member; empty for the unit itself.
    virtual std::string GetClassName() = 0;
    /// Answers "Class.NewName", or only the new name without a class.
    std::string RenameMember(std::string_view newName, const Ref<IUnitUpdater>& updater);

protected:
    virtual std::string DoRename(std::string_view className, std::string_view newName,
                                 const Ref<IUnitUpdater>& updater) = 0;
};

class TFieldSymbolNode : public TClassSymbolNode, public IRenaming, public IPositioning {
public:
    using TClassSymbolNode::TClassSymbolNode;

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    virtual int GetTop() { return 0; }
    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    std::string Rename(std::string_view newName, const Ref<IUnitUpdater>& updater) override {
        return RenameMember(newName, updater);
    }
    bool CanRename() override { return TSymbolNode::CanRename(); }

protected:
    std::string DoRename(std::string_view className, std::string_view newName,
                         const Ref<IUnitUpdater>& updater) override;

    TFieldSymbol* FFieldSymbol = nullptr;
};

/// A method with all its overloads; an overloaded one shows a child for each.
class TMethodSymbolNode : public TClassSymbolNode, public IRenaming, public IPositioning {
public:
    using TClassSymbolNode::TClassSymbolNode;

    void NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) override;
    int GetIndex() override;
    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    bool HasChildren() override { return FMethodSymbol && FMethodSymbol->IsOverloaded(); }
    bool GetIncomplete(const TBaseSymbol* symbol) override;
    std::string Rename(std::string_view newName, const Ref<IUnitUpdater>& updater) override {
        return RenameMember(newName, updater);
    }
    bool CanRename() override { return TSymbolNode::CanRename(); }

    /// Brings the signature nodes in line with the method's overloads. Nothing without a list.
    void UpdateSignatures(TNodeList* list, TMethodSymbol& method, const TRecordChange& recordChange);

protected:
    std::optional<TNodeList> GenerateChildren() override;
    std::string DoRename(std::string_view className, std::string_view newName,
                         const Ref<IUnitUpdater>& updater) override;
    /// The node of one overload.
    virtual Ref<TNode> NewSignatureNode(TMethodSignature& signature) = 0;

    TMethodSymbol* FMethodSymbol = nullptr;
};

/// One overload of a method.
class TMethodSignatureNode : public TNode, public IHighlight, public IPositioning {
public:
    TMethodSignatureNode(TNode* parent, TMethodSignature* signature);

    /// Declared but not implemented (unless abstract), or implemented but not declared.
    static bool GetIncomplete(const TMethodSignature* signature);

    TMethodSignature* Signature() const { return FMethodSignature; }
    void ChangeSignature(TMethodSignature* signature, const TRecordChange& recordChange);
    int GetIndex() override;
    void GetPosition(int& top, int& position) override;
    IPositioning* OwnPositioning() override { return this; }
    bool HasChildren() override { return false; }
    TItemPaintSite GetSite(const TItemPaintSite& site) override;

private:
    TMethodSignature* FMethodSignature;
};

/// The placeholder of a member that the user is about to name. It joins its parent at once.
class TNewSymbolNode : public TClassSymbolNode, public IRenaming {
public:
    using TClassSymbolNode::TClassSymbolNode;

    std::string GetEditString() override { return "<item>"; }
    std::string Rename(std::string_view newName, const Ref<IUnitUpdater>& updater) override {
        return RenameMember(newName, updater);
    }
    bool CanRename() override { return true; }

protected:
    void AfterConstruction() override;
    /// The text that the user typed becomes a new public member.
    std::string DoRename(std::string_view className, std::string_view newName,
                         const Ref<IUnitUpdater>& updater) override;
};

}  // namespace tavrin
