/*
 * Binds explorer nodes to the symbols of a parse result and reports what differs when a newer
 * parse replaces them. A node is constructed with its symbol only stored, and AfterConstruction
 * then hands it to NewSymbol, which later parses go through as well. Field and method nodes
 * compare the old symbol with the new one before replacing their typed pointer, so the old parse
 * result must still be alive during that call. Method nodes pass the change on to their signature
 * nodes, matched by type data. Names, positions and paint sites are read from whatever symbol is
 * bound at the time, and renames go to the unit updater.
 */
#include "tavrin/insight/explorer/SymbolNodes.h"

#include "base/Text.h"
#include "tavrin/projects/code/Updaters.h"

namespace tavrin {

// The symbol is only kept here: a virtual call from a constructor would not reach the NewSymbol of
// a derived class.
TSymbolNode::TSymbolNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol)
    : TNode(parent, order), FInitialSymbol(symbol) {}

void TSymbolNode::AfterConstruction() {
    // The exchange empties FInitialSymbol, so a second call binds nothing and cannot put back an
    // outdated symbol.
    if (auto* symbol = std::exchange(FInitialSymbol, nullptr))
        NewSymbol(symbol, IgnoreChanges);
}

void TSymbolNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange&) {
    FSymbol = symbol;
}

std::string TSymbolNode::GetString() {
    return FSymbol ? FSymbol->GetIdent() : std::string();
}

int TSymbolNode::GetChildCount() {
    if (!FSymbol || !HasChildren())
        return 0;
    return TNode::GetChildCount();
}

TItemPaintSite TSymbolNode::GetSite(const TItemPaintSite& site) {
    return GetIncomplete(FSymbol) ? ExplorerItemPaintSite(site) : site;
}

void TPositionSymbolNode::GetPosition(int& top, int& position) {
    top = 0;
    auto* symbol = dynamic_cast<TPositionSymbol*>(FSymbol);
    position = symbol ? symbol->IdentPos : 0;
}

// Without a class name the result is the bare new name; with class "TFoo" and new name "Bar" it is
// "TFoo.Bar".
std::string TClassSymbolNode::RenameMember(std::string_view newName, const Ref<IUnitUpdater>& updater) {
    const std::string className = GetClassName();
    DoRename(className, newName, updater);
    return className.empty() ? std::string(newName) : Concat({className, ".", newName});
}

void TFieldSymbolNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TClassSymbolNode::NewSymbol(symbol, recordChange);
    auto* field = dynamic_cast<TFieldSymbol*>(symbol);
    const auto typeOf = [](const TFieldSymbol& symbol) {
        return symbol.FieldDecl ? std::string_view(symbol.FieldDecl->TypeIdent) : std::string_view();
    };
    // Only a changed type name counts as a modification, and a field without a declaration
    // compares as an empty type. The first binding has no old field, so it reports nothing.
    if (FFieldSymbol && field && typeOf(*FFieldSymbol) != typeOf(*field))
        recordChange(this, ckModified);
    FFieldSymbol = field;
}

void TFieldSymbolNode::GetPosition(int& top, int& position) {
    position = FFieldSymbol ? FFieldSymbol->IdentPos : 0;
    top = GetTop();
}

std::string TFieldSymbolNode::DoRename(std::string_view className, std::string_view newName,
                                       const Ref<IUnitUpdater>& updater) {
    updater->RenameField(className, FSymbol ? FSymbol->GetIdent() : std::string(), newName);
    return std::string(newName);
}

void TMethodSymbolNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TClassSymbolNode::NewSymbol(symbol, recordChange);
    auto* method = dynamic_cast<TMethodSymbol*>(symbol);
    // This must come before FMethodSymbol is replaced, as it compares old with new. A change of
    // completeness counts too, for example when a method gains its body, because GetSite paints by
    // it.
    if (FMethodSymbol && method &&
        (!FMethodSymbol->IsCompatibleWith(method->Signature().TypeData) ||
         GetIncomplete(FMethodSymbol) != GetIncomplete(method)))
        recordChange(this, ckModified);
    FMethodSymbol = method;
    // Signature nodes that were never made need no update; GenerateChildren builds them from the
    // symbol bound by then.
    if (method && Children())
        UpdateSignatures(Children(), *method, recordChange);
}

int TMethodSymbolNode::GetIndex() {
    return FMethodSymbol && FMethodSymbol->Signature().IsFunction() ? 7 : 6;
}

void TMethodSymbolNode::GetPosition(int& top, int& position) {
    top = position = 0;
    if (!FMethodSymbol)
        return;
    const auto& signature = FMethodSymbol->Signature();
    position = signature.BeginPos;
    top = signature.CodePos;
    if (position == 0)
        position = signature.HeaderNamePos;
}

// Judges by Signature() alone, even if the method has several. A null symbol, or one that is no
// method, is not incomplete.
bool TMethodSymbolNode::GetIncomplete(const TBaseSymbol* symbol) {
    auto* method = dynamic_cast<const TMethodSymbol*>(symbol);
    return method && TMethodSignatureNode::GetIncomplete(&method->Signature());
}

std::optional<TNodeList> TMethodSymbolNode::GenerateChildren() {
    if (!FMethodSymbol)
        return std::nullopt;
    TNodeList list;
    // The first fill is not a change, so its additions are not reported.
    UpdateSignatures(&list, *FMethodSymbol, IgnoreChanges);
    return list;
}

// Rebinds, removes and adds signature nodes in that order. With old signatures A and B and new
// ones B and C, B's node is rebound, A's is removed, and only C gets a new node.
void TMethodSymbolNode::UpdateSignatures(TNodeList* list, TMethodSymbol& method, const TRecordChange& recordChange) {
    if (!list)
        return;
    const TMethodSymbol* oldMethod = nullptr;
    // Going backwards, an erase shifts only entries already visited. The Ref copy keeps an erased
    // node alive until its removal is reported.
    for (auto i = std::ssize(*list) - 1; i >= 0; --i) {
        const Ref<TNode> node = (*list)[i];
        auto* signatureNode = dynamic_cast<TMethodSignatureNode*>(node.Get());
        if (!signatureNode)
            continue;
        auto* old = signatureNode->Signature();
        if (!oldMethod && old)
            oldMethod = old->MethodSymbol;
        if (auto* found = old ? method.FindSignature(old->TypeData) : nullptr) {
            signatureNode->ChangeSignature(found, recordChange);
        } else {
            list->erase(list->begin() + i);
            recordChange(node, ckRemoved);
        }
    }
    for (auto& signature : method.Signatures()) {
        // A signature that the old method already had kept its node above. With no old method, as
        // for an empty list, all signatures are added.
        if (oldMethod && oldMethod->IsCompatibleWith(signature.TypeData))
            continue;
        auto node = NewSignatureNode(signature);
        list->push_back(node);
        recordChange(node, ckAdded);
    }
    LinkList(*list);
}

std::string TMethodSymbolNode::DoRename(std::string_view className, std::string_view newName,
                                        const Ref<IUnitUpdater>& updater) {
    updater->RenameMethod(className, FSymbol ? FSymbol->GetIdent() : std::string(), newName);
    return std::string(newName);
}

TMethodSignatureNode::TMethodSignatureNode(TNode* parent, TMethodSignature* signature)
    : TNode(parent, noPosition), FMethodSignature(signature) {}

bool TMethodSignatureNode::GetIncomplete(const TMethodSignature* signature) {
    if (!signature)
        return false;
    // Code position 0 means no body, which only an abstract method may lack. So an abstract one
    // with header position 40 is complete, while one with code at 300 and header position 0 is
    // not.
    return (signature->CodePos == 0 && !signature->IsAbstract()) || signature->HeaderNamePos == 0;
}

void TMethodSignatureNode::ChangeSignature(TMethodSignature* signature, const TRecordChange& recordChange) {
    // The report goes out while FMethodSignature still holds the old signature. Binding to or from
    // null reports nothing.
    if (signature && FMethodSignature &&
        (!signature->SameAs(*FMethodSignature) || GetIncomplete(signature) != GetIncomplete(FMethodSignature)))
        recordChange(this, ckModified);
    FMethodSignature = signature;
}

int TMethodSignatureNode::GetIndex() {
    return FMethodSignature && FMethodSignature->IsFunction() ? 7 : 6;
}

void TMethodSignatureNode::GetPosition(int& top, int& position) {
    top = position = 0;
    if (!FMethodSignature)
        return;
    position = FMethodSignature->BeginPos;
    top = FMethodSignature->CodePos;
    // With no begin position both values fall back to the name in the header, replacing the code
    // position.
    if (position == 0)
        top = position = FMethodSignature->HeaderNamePos;
}

TItemPaintSite TMethodSignatureNode::GetSite(const TItemPaintSite& site) {
    return GetIncomplete(FMethodSignature) ? ExplorerItemPaintSite(site) : site;
}

void TNewSymbolNode::AfterConstruction() {
    TClassSymbolNode::AfterConstruction();
    // Joins the parent only after the base has bound the symbol; without a parent the node stays
    // unattached.
    if (auto* parent = Parent())
        parent->AddNode(this);
}

// Asks the updater for a new public item instead of a rename, and returns the text that the
// updater gives back.
std::string TNewSymbolNode::DoRename(std::string_view className, std::string_view newName,
                                     const Ref<IUnitUpdater>& updater) {
    return updater->NewItem(className, newName, TAccess::Public);
}

}  // namespace tavrin
