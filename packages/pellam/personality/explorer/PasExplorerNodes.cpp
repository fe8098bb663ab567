/*
 * Turns the symbols of a parsed Pascal unit into the nodes of the structure tree: which folders a
 * unit, class or interface gets, in what order, and what text its nodes show. The choices come
 * from settings held at the top of the tree, which nodes reach by climbing through their parents.
 * GetSubList builds the folders as tables that point at the symbol's own tables and name the node
 * class for the entries. When a newer parse arrives, NewSymbol rebinds a node and records a change
 * where its text may differ. A member's class name comes from a climb through the parents too.
 */
#include "pellam/personality/explorer/PasExplorerNodes.h"

#include "base/Text.h"
#include "tavrin/projects/code/Updaters.h"

namespace pellam {

namespace {

constexpr const char* NodeImageNames[] = {"code-class",          "code-variable",       "structure-property",
                                          "code-typedef",        "structure-interface", "node-unit",
                                          "structure-procedure", "code-function",       "node-folder"};

/// The category folders of a class or interface, in the options' order. With visibility grouping the folders are the
/// visibilities and hold members of every kind.
struct TMemberTables {
    // These pointers are borrowed from the class symbol, so whatever is built from them depends on
    // that symbol's unit staying alive.
    const TSymbolTableBase* Fields = nullptr;
    const TSymbolTableBase* Properties = nullptr;
    const TSymbolTableBase* Methods = nullptr;
    const TSymbolTableBase* Classes = nullptr;
    const TSymbolTableBase* Types = nullptr;
};

// The kinds share no common way to ask for their access here, so each is tried in turn. A symbol
// of any other kind counts as Default, which InVisibility then places under Published.
TAccess AccessOf(const TBaseSymbol& symbol) {
    if (auto* field = dynamic_cast<const TFieldSymbol*>(&symbol))
        return field->GetAccess();
    if (auto* property = dynamic_cast<const TPropertySymbol*>(&symbol))
        return property->Access;
    if (auto* method = dynamic_cast<const TMethodSymbol*>(&symbol))
        return method->Signature().Access;
    if (auto* type = dynamic_cast<const TTypeSymbol*>(&symbol))
        return type->Access;
    return TAccess::Default;
}

/// The visibility categories, and the access that each stands for. Default is what a class body starts with.
constexpr std::pair<const char*, TAccess> Visibilities[] = {
    {"Private", TAccess::Private},     {"Strict Private", TAccess::StrictPrivate},
    {"Protected", TAccess::Protected}, {"Strict Protected", TAccess::StrictProtected},
    {"Public", TAccess::Public},       {"Published", TAccess::Published},
};

// Members written before the first visibility keyword have Default access and no folder of their
// own, so Published takes them in. A Default field therefore matches Published but not Public, and
// no member is lost when all six visibilities are listed.
bool InVisibility(const TBaseSymbol& symbol, TAccess access) {
    const TAccess own = AccessOf(symbol);
    return own == access || (access == TAccess::Published && own == TAccess::Default);
}

// The outer loop runs over the options' categories in both branches, which gives the folders their
// order and leaves out members whose category is not listed. Categories that mean nothing inside a
// class, such as Uses, match no name and are passed over.
std::unique_ptr<TGroupTable> MemberGroups(const TPasExplorerSettings& settings, const TMemberTables& tables) {
    auto list = std::make_unique<TGroupTable>();
    if (settings.Grouping == TExplorerGrouping::Visibility) {
        for (const auto& category : settings.Categories)
            for (auto [name, access] : Visibilities) {
                if (!SameText(category, name))
                    continue;
                auto group = std::make_unique<TTablesSymbol>(name);
                // The access is captured by value, so the filter does not depend on the loop
                // variable, which is gone once the loop moves on.
                const TChildFilter filter = [access](const TBaseSymbol& symbol) {
                    return InVisibility(symbol, access);
                };
                group->AddTable("Fields", tables.Fields, NodeClass<TPasFieldNode>(), filter);
                group->AddTable("Properties", tables.Properties, NodeClass<TPasPropertyNode>(), filter);
                group->AddTable("Methods", tables.Methods, NodeClass<TPasMethodNode>(), filter);
                group->AddTable("Classes", tables.Classes, NodeClass<TPasClassNode>(), filter);
                group->AddTable("Types", tables.Types, NodeClass<TPasTypeNode>(), filter);
                // Tested only after all five tables are in: a class without strict private members
                // gets no Strict Private folder.
                if (!group->IsEmpty())
                    list->Insert(std::move(group));
            }
        return list;
    }
    // Also used when there is no grouping at all; the class node's FCollapsed tells that case
    // apart.
    const std::pair<const char*, std::pair<const TSymbolTableBase*, TSymbolNodeClass>> kinds[] = {
        {"Fields", {tables.Fields, NodeClass<TPasFieldNode>()}},
        {"Properties", {tables.Properties, NodeClass<TPasPropertyNode>()}},
        {"Methods", {tables.Methods, NodeClass<TPasMethodNode>()}},
        {"Classes", {tables.Classes, NodeClass<TPasClassNode>()}},
        {"Types", {tables.Types, NodeClass<TPasTypeNode>()}},
    };
    for (const auto& category : settings.Categories)
        for (const auto& [name, source] : kinds)
            if (SameText(category, name))
                TSubListNode::AddTable(*list, name, source.first, source.second);
    return list;
}

std::string FullNameOf(TNode* node) {
    auto* owner = OwnerClass(node);
    return owner ? owner->FullName() : std::string();
}

// With declaration syntax on, Count of type Integer becomes "Count: Integer". Without a type, or
// with the option off, the bare name is returned, so no colon is left dangling.
std::string Typed(const TPasExplorerSettings& settings, std::string text, std::string_view type) {
    if (settings.DeclarationSyntax && !type.empty())
        text = Concat({text, ": ", type});
    return text;
}

}  // namespace

std::span<const char* const> PasNodeImageNames() {
    return NodeImageNames;
}

// Copies the options as they are now. Later changes do not reach this copy, which is why changed
// options call for trees to be built anew. Without an options object a fixed set of categories is
// used, with only Classes expanded.
TPasExplorerSettings TPasExplorerSettings::Current() {
    TPasExplorerSettings settings;
    auto* options = ModExplorerOpts;
    if (!options) {
        settings.Categories = {"Fields",     "Properties", "Methods",   "Classes", "Interfaces",
                               "Procedures", "Types",      "Variables", "Uses"};
        settings.Expanded = {"Classes"};
        return settings;
    }
    settings.Order = options->GetSorting() == TExplorerSorting::Alphabetical ? noAlphabetical : noPosition;
    settings.Grouping = options->GetGrouping();
    settings.HighlightIncomplete = options->HighlightIncomplete.Value();
    settings.DeclarationSyntax = options->DeclarationSyntax.Value();
    for (const auto& name : options->CategoryOrder()) {
        if (options->CategoryVisible(name))
            settings.Categories.push_back(name);
        // Recorded for hidden categories as well; Shows looks at Categories alone, so this does
        // not make them visible.
        if (options->CategoryExpanded(name))
            settings.Expanded.push_back(name);
    }
    return settings;
}

bool TPasExplorerSettings::Shows(std::string_view category) const {
    return IndexText(category, Categories) >= 0;
}

bool TPasExplorerSettings::Expands(std::string_view category) const {
    return IndexText(category, Expanded) >= 0;
}

// A null node, or a tree whose top holds no settings, gets the shared defaults rather than an
// error. The reference otherwise belongs to the top node and must not be kept beyond it.
const TPasExplorerSettings& SettingsOf(TNode* node) {
    // Only the top of a tree holds them. A cast of every node on the way up cost more than the rest of a rebind.
    while (node && node->Parent())
        node = node->Parent();
    if (auto* top = dynamic_cast<TPasSettingsHolder*>(node))
        return top->Settings();
    static const TPasExplorerSettings defaults;
    return defaults;
}

TPasFolderNode::TPasFolderNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol)
    : TGroupSymbolNode(parent, order, symbol) {
    // Decided once, when the folder is made. It asks through the parent, and a folder without a
    // symbol starts closed.
    FExpanded = symbol && SettingsOf(parent).Expands(symbol->GetIdent());
}

// The search starts at the node itself, so a class node yields its own class; callers that want
// the enclosing one pass Parent(). Folders in between are skipped, so a method below a Public
// folder still finds its class. Null means that no class encloses the node, as for a unit's own
// procedures.
TClassSymbol* OwnerClass(TNode* node) {
    for (; node; node = node->Parent())
        if (auto* owner = dynamic_cast<TPasClassNode*>(node))
            return owner->ClassSymbol();
    return nullptr;
}

// Walks the categories in the options' order, and each one adds the table whose name it matches. A
// category that is not listed gets no folder. Null is returned for a symbol that is not a unit.
std::unique_ptr<TGroupTable> TPasUnitNode::GetSubList(TBaseSymbol& symbol) {
    auto* unit = dynamic_cast<TUnitSymbol*>(&symbol);
    if (!unit)
        return nullptr;
    auto list = std::make_unique<TGroupTable>();
    for (const auto& category : Settings().Categories) {
        const auto add = [&](const char* name, const TSymbolTableBase& table, TSymbolNodeClass nodeClass) {
            if (SameText(category, name))
                AddTable(*list, name == std::string_view("Variables") ? "Variables/Constants" : name, &table,
                         nodeClass);
        };
        add("Classes", unit->Classes, NodeClass<TPasClassNode>());
        add("Interfaces", unit->Interfaces, NodeClass<TPasInterfaceNode>());
        add("Types", unit->Types, NodeClass<TPasTypeNode>());
        add("Variables", unit->Globals, NodeClass<TPasFieldNode>());
        add("Procedures", unit->Procedures, NodeClass<TPasMethodNode>());
        // Uses differs from the other categories in joining two lists, one for each section of the
        // unit, below one folder. The folder is left out when there is nothing to put in it.
        if (SameText(category, "Uses")) {
            auto uses = std::make_unique<TTablesSymbol>("Uses");
            uses->AddTable("Interface", &unit->IntfUses.Symbols, NodeClass<TPasUsesNode>());
            uses->AddTable("Implementation", &unit->ImplUses.Symbols, NodeClass<TPasUsesNode>());
            if (!uses->IsEmpty())
                list->Insert(std::move(uses));
        }
    }
    return list;
}

TPasClassNode::TPasClassNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol)
    : TSubListNode(parent, order, symbol) {
    // Fixed when the node is made, so another grouping takes effect only in a new node.
    FCollapsed = SettingsOf(parent).Grouping == TExplorerGrouping::None;
}

// Gives the place of the class's name, or 0 when the node has no symbol with a position.
void TPasClassNode::GetPosition(int& top, int& position) {
    top = 0;
    auto* symbol = dynamic_cast<TPositionSymbol*>(FSymbol);
    position = symbol ? symbol->IdentPos : 0;
}

void TPasInterfaceNode::GetPosition(int& top, int& position) {
    top = 0;
    auto* symbol = dynamic_cast<TPositionSymbol*>(FSymbol);
    position = symbol ? symbol->IdentPos : 0;
}

// The ancestor is part of the text that GetString may show, so a class going from TFoo(TBar) to
// TFoo(TBaz) has to be reported although its name is the same. A first binding has no earlier
// symbol and reports nothing here.
void TPasClassNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    auto* before = ClassSymbol();
    auto* after = dynamic_cast<TClassSymbol*>(symbol);
    // Compared before the base call, which moves the node to the new symbol. The old symbol is
    // read here, so its unit must still be alive; the model holds replaced units while updates are
    // queued.
    const bool otherAncestor = before && after && before->Ancestor != after->Ancestor;
    TSubListNode::NewSymbol(symbol, recordChange);
    // Reported after the rebind, so that whoever hears of it reads the new ancestor.
    if (otherAncestor)
        recordChange(this, ckModified);
}

std::string TPasClassNode::GetString() {
    auto* symbol = ClassSymbol();
    if (!symbol)
        return {};
    if (!SettingsOf(this).DeclarationSyntax || symbol->Ancestor.empty())
        return symbol->GetIdent();
    return Concat({symbol->GetIdent(), "(", symbol->Ancestor, ")"});
}

std::unique_ptr<TGroupTable> TPasClassNode::GetSubList(TBaseSymbol& symbol) {
    auto* owner = dynamic_cast<TClassSymbol*>(&symbol);
    if (!owner)
        return nullptr;
    return MemberGroups(SettingsOf(this), {&owner->Fields, &owner->Properties, &owner->Methods, &owner->Nested.Classes,
                                           &owner->Nested.Types});
}

TPasInterfaceNode::TPasInterfaceNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol)
    : TSubListNode(parent, order, symbol) {
    FCollapsed = true;
}

// The options have no say here: properties come first, then methods, even where those categories
// are hidden for classes.
std::unique_ptr<TGroupTable> TPasInterfaceNode::GetSubList(TBaseSymbol& symbol) {
    auto* owner = dynamic_cast<TInterfaceDeclSymbol*>(&symbol);
    if (!owner)
        return nullptr;
    auto list = std::make_unique<TGroupTable>();
    AddTable(*list, "Properties", &owner->Properties, NodeClass<TPasPropertyNode>());
    AddTable(*list, "Methods", &owner->Methods, NodeClass<TPasMethodNode>());
    return list;
}

std::string TPasFieldNode::GetClassName() {
    return FullNameOf(Parent());
}

std::string TPasFieldNode::GetString() {
    return FFieldSymbol ? Typed(SettingsOf(this), FFieldSymbol->GetIdent(), FFieldSymbol->GetTypeIdent())
                        : std::string();
}

void TPasPropertyNode::NewSymbol(TBaseSymbol* symbol, const TRecordChange& recordChange) {
    TClassSymbolNode::NewSymbol(symbol, recordChange);
    auto* property = dynamic_cast<TPropertySymbol*>(symbol);
    if (FProperty && property && FProperty->TypeIdent != property->TypeIdent)
        recordChange(this, ckModified);
    // Set last, because the comparison above needs the old property. A symbol of another kind
    // leaves null, for which the text is empty and the position 0.
    FProperty = property;
}

std::string TPasPropertyNode::GetClassName() {
    return FullNameOf(Parent());
}

std::string TPasPropertyNode::GetString() {
    return FProperty ? Typed(SettingsOf(this), FProperty->GetIdent(), FProperty->TypeIdent) : std::string();
}

void TPasPropertyNode::GetPosition(int& top, int& position) {
    top = 0;
    position = FProperty ? FProperty->IdentPos : 0;
}

// The updater is given the old name, taken from the symbol, so the node must be bound when this is
// called. The symbol itself is not changed here.
std::string TPasPropertyNode::DoRename(std::string_view className, std::string_view newName,
                                       const Ref<IUnitUpdater>& updater) {
    updater->RenameProperty(className, FSymbol->GetIdent(), newName);
    return std::string(newName);
}

std::string TPasMethodNode::GetClassName() {
    return FullNameOf(Parent());
}

std::string TPasMethodNode::GetString() {
    if (!FMethodSymbol)
        return {};
    if (!SettingsOf(this).DeclarationSyntax)
        return FMethodSymbol->GetIdent();
    return FMethodSymbol->GetIdent() + SignatureText(FMethodSymbol->Signature().TypeData);
}

bool TPasMethodNode::GetIncomplete(const TBaseSymbol* symbol) {
    // Asked of every method as a parse is applied, and most are complete: the settings only for those that are not.
    return TMethodSymbolNode::GetIncomplete(symbol) && SettingsOf(this).HighlightIncomplete;
}

Ref<TNode> TPasMethodNode::NewSignatureNode(TMethodSignature& signature) {
    return New<TPasSignatureNode>(this, &signature);
}

// Shows the parameters whatever the declaration syntax option says, unlike the method node:
// signatures of one method share its name, and only the rest of the text tells them apart.
std::string TPasSignatureNode::GetString() {
    auto* signature = Signature();
    if (!signature || !signature->MethodSymbol)
        return {};
    return signature->MethodSymbol->GetIdent() + SignatureText(signature->TypeData);
}

std::string TPasNewNode::GetClassName() {
    return FullNameOf(Parent());
}

// Gives what follows the name, such as "(const Name: string; var Count: Integer): Boolean".
// Without parameters there are no parentheses, and a procedure without parameters gives an empty
// string.
std::string SignatureText(const TMethodRecord& typeData) {
    std::string text;
    if (!typeData.Params.empty()) {
        TStrings params;
        for (const auto& param : typeData.Params) {
            // At most one modifier is shown; where several flags are set, var goes before const,
            // and const before out.
            std::string prefix = param.Flags.Has(TParamFlag::Var)     ? "var "
                                 : param.Flags.Has(TParamFlag::Const) ? "const "
                                 : param.Flags.Has(TParamFlag::Out)   ? "out "
                                                                      : "";
            // An untyped parameter ends after its name, as in "var Buffer", while an open array
            // reads "Items: array of Integer".
            std::string type = param.TypeName.empty()               ? ""
                               : param.Flags.Has(TParamFlag::Array) ? ": array of " + param.TypeName
                                                                    : ": " + param.TypeName;
            params.push_back(prefix + param.Name + type);
        }
        text = "(" + Join(params, "; ") + ")";
    }
    if (!typeData.ResultType.empty())
        text += ": " + typeData.ResultType;
    return text;
}

}  // namespace pellam
