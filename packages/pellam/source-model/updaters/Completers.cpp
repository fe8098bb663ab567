/*
 * Completes a class in the source: properties get their missing fields, specifiers and accessors,
 * declared methods get bodies, and bodies without a declaration get one. Complete finds the class
 * in the current parse and lets one TRun queue the changes inside a single undoable edit. The run
 * works out property names first, then collects declarations through a gathering editor and bodies
 * in a list of its own; the declarations are flushed before the sorted bodies are queued. The
 * other entry points tell which class stands at a position, list the classes or add a single
 * declaration.
 */
#include "pellam/source-model/updaters/Completers.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "base/Format.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/symbols/UnitSymbol.h"
#include "pellam/source-model/updaters/ClassEditor.h"
#include "plugin-api/PascalSymbols.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"

namespace pellam {
namespace {

// The free line stands before "inherited" here and after it in InheritedBody, since a destructor
// clears up its own things before the ancestor does.
constexpr std::string_view DestructorBody = "\r\nbegin\r\n\r\n  inherited;\r\nend;\r\n\r\n";
constexpr std::string_view InheritedBody = "\r\nbegin\r\n  inherited;\r\n\r\nend;\r\n\r\n";
constexpr int DeclarationIndent = 6, BodyIndent = 2;
constexpr std::string_view DotNetPersonality = "SarvikDotNet.Personality";
constexpr std::string_view NoPlaceForMethods = "End of the unit not found.  Methods could not be added";

/// "&" lets a reserved word stand as a name.
std::string Escaped(std::string_view name) {
    return IsPascalReservedWord(name) ? Concat({"&", name}) : std::string(name);
}

std::string EscapedDotted(std::string_view name) {
    std::string result;
    // Each part is escaped by itself: "TOuter.Type" becomes "TOuter.&Type". Looking up the whole
    // name would not find the reserved word in it.
    for (const auto& part : Split(name, "."))
        result += Concat({result.empty() ? "" : ".", Escaped(part)});
    return result;
}

/// A line break and the indentation of a member of the class, four more for each class around it.
std::string MemberIndent(const TClassSymbol& symbol) {
    std::string indent = "\r\n    ";
    for (const TClassSymbol* owner = symbol.Owner; owner; owner = owner->Owner)
        indent += "    ";
    return indent;
}

bool IsClassMethod(TMethodKind kind) {
    return kind == TMethodKind::ClassProcedure || kind == TMethodKind::ClassFunction;
}

bool IsStructor(TMethodKind kind) {
    return kind == TMethodKind::Constructor || kind == TMethodKind::Destructor;
}

TMethodParam ConstParam(std::string_view name, std::string_view typeName) {
    return {TParamFlags{TParamFlag::Const}, std::string(name), std::string(typeName)};
}

/// From its name to just past the "end;" that closes it, where the caret stands after typing the declaration.
bool Contains(const TClassSymbol& symbol, int position) {
    // EndPos is where "end" starts: with a name at 100 and EndPos 240, positions 100 to 244 belong
    // to the class.
    constexpr int EndWordAndSemicolon = 4;
    return symbol.IdentPos <= position && position <= symbol.EndPos + EndWordAndSemicolon;
}

TClassSymbol* InnermostAt(const TSymbolTable<TClassSymbol>& classes, int position) {
    for (TClassSymbol& symbol : classes.Symbols())
        if (Contains(symbol, position)) {
            TClassSymbol* inner = InnermostAt(symbol.Nested.Classes, position);
            return inner ? inner : &symbol;
        }
    return nullptr;
}

bool HasBodyAt(const TClassSymbol& symbol, int position) {
    for (const TMethodSymbol& method : symbol.Methods.Symbols())
        for (const TMethodSignature& signature : method.Signatures())
            if (signature.CodeBegin >= 1 && signature.CodeBegin <= position && signature.CodeEnd >= position)
                return true;
    return false;
}

TClassSymbol* ClassAt(const TSymbolTable<TClassSymbol>& classes, int position) {
    for (TClassSymbol& symbol : classes.Symbols()) {
        // Nested classes are asked before anything else, and even when the position lies outside
        // this declaration: the bodies of their methods stand elsewhere in the unit, where
        // HasBodyAt finds them.
        if (TClassSymbol* nested = ClassAt(symbol.Nested.Classes, position))
            return nested;
        if (Contains(symbol, position) || HasBodyAt(symbol, position))
            return &symbol;
    }
    return nullptr;
}

void AddNames(TStrings& names, const TSymbolTable<TClassSymbol>& classes) {
    for (const TClassSymbol& symbol : classes.Symbols()) {
        names.push_back(symbol.FullName());
        AddNames(names, symbol.Nested.Classes);
    }
}

/// A method implementation that waits to be written in name order.
struct TCollectedThing {
    std::string Name;
    TMethodRecord TypeData;
    std::string MethodBody;
};

/// The implementations still to write, in the order of their names once sorted: equal names (overloads) keep the order
/// in which they came.
class TSortedThingList {
public:
    void Add(TCollectedThing thing) {
        FItems.push_back(std::move(thing));
        FSorted = false;
    }
    void Sort() {
        if (!std::exchange(FSorted, true))
            std::ranges::stable_sort(FItems, [](const TCollectedThing& a, const TCollectedThing& b) {
                return CompareText(a.Name, b.Name) < 0;
            });
    }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TCollectedThing> FItems;
    bool FSorted = true;
};

/// The three names that a property's specifiers lead to; any may be empty.
struct TPropertyNames {
    std::string Field, Getter, Setter;
};

}  // namespace

/// One completion of one class: what it has added so far, and the implementations that it still has to write.
class TPascalClassCompleter::TRun {
public:
    TRun(TPascalClassCompleter& completer, TClassSymbol& symbol)
        : FCompleter(completer),
          FClass(symbol),
          FEditor(completer, symbol, TClassEditor::TSections::Gathered),
          FDotNet(IsSarvikDotNet()) {}

    void Queue();
    const std::string& Result() const { return FResultName; }

private:
    TPropertyNames NamesOf(const TPropertySymbol& property) const;
    void FinishSpecifier(const TPropertySymbol& property, std::string_view name, std::string_view ident, int identPos,
                         std::string_view word);
    void AddAccessors(const TPropertySymbol& property, const TPropertyNames& names);
    void CompleteMethod(TMethodSymbol& method, TMethodSignature& signature);

    /// A field or method of the class, or of an ancestor declared in the same unit.
    bool IsMember(std::string_view name) const;
    /// The nearest class, this one or an ancestor in the unit, that has such a method.
    const TMethodSymbol* InheritedMethod(std::string_view name) const;
    bool Taken(std::string_view name) const;

    void AddField(std::string_view name, const TPropertySymbol& property);
    void AddAccessor(std::string_view name, TMethodRecord typeData, std::string body, TAccess access, int hint);
    void AddDeclaration(std::string_view name, const TMethodRecord& typeData, TAccess access, int hint);
    void AddImplementation(const TCollectedThing& thing);

    TPascalClassCompleter& FCompleter;
    TClassSymbol& FClass;
    TClassEditor FEditor;
    const bool FDotNet;
    // Names declared by this run. The symbol tables do not learn of them, so without this set two
    // properties that share "FSize" would each declare it.
    std::set<std::string, TLessText> FAdded;
    TSortedThingList FDeferred;
    int FLowestPos = INT_MAX;
    std::string FResultName;
};

// Works from what the property already names. A bare "property Size: Integer" gives field FSize
// and setter SetSize, with reading done from the field. With parameters it gives GetSize and
// SetSize ("get_" and "set_" for .NET) and no field, as one plain field cannot hold a value for
// each parameter. "read FSize" alone gives just the field, so the property stays read-only.
TPropertyNames TPascalClassCompleter::TRun::NamesOf(const TPropertySymbol& property) const {
    const std::string& name = property.GetIdent();
    TPropertyNames names;
    const bool hasEvents = !property.AddIdent.empty() || !property.RemoveIdent.empty();
    if (property.ReadIdent.empty() && property.WriteIdent.empty() && !hasEvents) {
        if (!property.Params.empty())
            names.Getter = Concat({FDotNet ? "get_" : "Get", name});
        else
            names.Field = Concat({"F", name});
    } else if (StartsText(property.ReadIdent, "F")) {
        names.Field = property.ReadIdent;
    } else {
        names.Getter = property.ReadIdent;
    }
    if (property.WriteIdent.empty()) {
        if (property.ReadIdent.empty())
            names.Setter = Concat({FDotNet ? "set_" : "Set", name});
    } else if (!StartsText(property.WriteIdent, "F")) {
        names.Setter = property.WriteIdent;
    } else if (names.Field.empty()) {
        names.Field = property.WriteIdent;
    }
    return names;
}

void TPascalClassCompleter::TRun::Queue() {
    std::vector<std::pair<const TPropertySymbol*, TPropertyNames>> properties;
    // Properties without a type of their own, which redeclare an inherited one, and those with add
    // or remove are passed over.
    for (const TPropertySymbol& property : FClass.Properties.Symbols())
        if (!property.TypeIdent.empty() && property.AddIdent.empty() && property.RemoveIdent.empty())
            properties.emplace_back(&property, NamesOf(property));

    // Without options the properties are finished. The option governs only fields and specifiers;
    // the accessors below are added in either case.
    if (!ModExplorerOpts || ModExplorerOpts->FinishProperties.Value())
        for (const auto& [property, names] : properties) {
            AddField(names.Field, *property);
            // A property that names only one of its accessors keeps only that one: read-only stays read-only.
            const bool neither = property->ReadIdent.empty() && property->WriteIdent.empty();
            // A method goes before the field: for the bare Size the names FSize and SetSize give "
            // read FSize" and " write SetSize".
            const std::string& reader = names.Getter.empty() ? names.Field : names.Getter;
            if (neither || property->ReadPos != 0)
                FinishSpecifier(*property, reader, property->ReadIdent, property->ReadPos, " read ");
            const std::string& writer = names.Setter.empty() ? names.Field : names.Setter;
            if (neither || property->WritePos != 0)
                FinishSpecifier(*property, writer, property->WriteIdent, property->WritePos, " write ");
        }
    for (const auto& [property, names] : properties)
        AddAccessors(*property, names);

    for (TMethodSymbol& method : FClass.Methods.Symbols())
        for (TMethodSignature& signature : method.Signatures())
            CompleteMethod(method, signature);

    // Every declaration has to be made by now, for a section added later would wait for a Flush
    // that does not come.
    FEditor.Flush();

    // Bodies of new accessors and of methods that were declared before are in one list here, so
    // they are written in one common name order.
    FDeferred.Sort();
    for (const TCollectedThing& thing : FDeferred)
        AddImplementation(thing);
}

void TPascalClassCompleter::TRun::FinishSpecifier(const TPropertySymbol& property, std::string_view name,
                                                  std::string_view ident, int identPos, std::string_view word) {
    if (name.empty() || SameText(name, ident))
        return;
    // A known position takes the name alone; with 0 the specifier is not there yet, and its word
    // is written along with the name at DirectivePos.
    if (identPos != 0)
        FCompleter.Add(identPos, name, TAddType::First);
    else
        FCompleter.Add(property.DirectivePos, Concat({word, name}), TAddType::First);
}

void TPascalClassCompleter::TRun::AddAccessors(const TPropertySymbol& property, const TPropertyNames& names) {
    TAccess access = TAccess::Private;
    // Accessors are private, but for that personality they take the property's own visibility,
    // where default and published become public: a protected property gets protected accessors.
    if (FDotNet)
        access = property.Access == TAccess::Default || property.Access == TAccess::Published ? TAccess::Public
                                                                                              : property.Access;
    std::vector<TMethodParam> leading;
    if (property.Indexed)
        leading.push_back(ConstParam("Index", "Integer"));
    leading.insert(leading.end(), property.Params.begin(), property.Params.end());
    // A field is assigned only where no parameter chooses which value is meant.
    const bool direct = !names.Field.empty() && property.Params.empty();

    TMethodRecord getter{.Kind = property.IsClassProperty ? TMethodKind::ClassFunction : TMethodKind::Function,
                         .Params = leading,
                         .ResultType = property.TypeIdent};
    // An accessor that the property does without has an empty name here, and Taken then makes
    // AddAccessor do nothing.
    AddAccessor(names.Getter, std::move(getter),
                direct ? Format("\r\nbegin\r\n  Result := %s;\r\nend;\r\n\r\n", names.Field) : std::string(EmptyBody),
                access, property.FirstPos);

    TMethodRecord setter{.Kind = property.IsClassProperty ? TMethodKind::ClassProcedure : TMethodKind::Procedure,
                         .Params = leading};
    // The new value comes last, after the parameters shared with the getter, as in "SetItems(I:
    // Integer; const Value: string)".
    setter.Params.push_back(ConstParam("Value", property.TypeIdent));
    AddAccessor(names.Setter, std::move(setter),
                direct ? Format("\r\nbegin\r\n  %s := Value;\r\nend;\r\n\r\n", names.Field) : std::string(EmptyBody),
                access, property.FirstPos);

    // "True" and "False" are constants and need no function. Another name gets a Boolean one
    // unless it is already taken.
    if (const std::string& stored = property.StoredIdent;
        !stored.empty() && !SameText(stored, "True") && !SameText(stored, "False")) {
        TMethodRecord function{.Kind = TMethodKind::Function, .ResultType = "Boolean"};
        if (property.Indexed)
            function.Params.push_back(ConstParam("Index", "Integer"));
        AddAccessor(stored, std::move(function), std::string(EmptyBody), TAccess::Private, property.FirstPos);
    }
}

void TPascalClassCompleter::TRun::CompleteMethod(TMethodSymbol& method, TMethodSignature& signature) {
    // A body whose end was not found stops the whole run with an error, after its place has been
    // shown.
    if (signature.IsImplemented() && !signature.IsImplementationComplete()) {
        FCompleter.FSource->ShowSource(signature.CodePos);
        throw EParseError("Cannot complete a class with incomplete method implementations", signature.CodePos);
    }
    const std::string& name = method.GetIdent();
    if (signature.IsDeclared() && !signature.IsImplemented() && !signature.IsAbstract()) {
        std::string_view body = EmptyBody;
        // A function is left with the empty body, since a bare "inherited;" would drop the
        // ancestor's result.
        if (signature.IsOverride() && !signature.IsFunction()) {
            if (signature.TypeData.Kind == TMethodKind::Destructor) {
                body = DestructorBody;
            } else {
                const TMethodSymbol* inherited = InheritedMethod(name);
                // "inherited" must not call an abstract method. When no ancestor in the unit has
                // the method, nothing is known of it and the call is written.
                body = inherited && inherited->Signature().IsAbstract() ? EmptyBody : InheritedBody;
            }
        }
        FDeferred.Add({name, signature.TypeData, std::string(body)});
    } else if (signature.IsImplemented() && !signature.IsDeclared()) {
        // A body that was typed first: its heading tells neither visibility nor place, so the
        // declaration becomes private and takes any such section. AddDeclaration still moves
        // constructors and destructors to public.
        AddDeclaration(name, signature.TypeData, TAccess::Private, 0);
    }
}

bool TPascalClassCompleter::TRun::IsMember(std::string_view name) const {
    std::set<const TClassSymbol*> seen;
    for (const TClassSymbol* symbol = &FClass; symbol && seen.insert(symbol).second;) {
        if (symbol->Fields.Contains(name) || symbol->Methods.Contains(name))
            return true;
        symbol = symbol->Ancestor.empty() ? nullptr : FCompleter.FManager->FindClass(symbol->Ancestor);
    }
    return false;
}

// Starts at the ancestor, not at this class: an override looked up from the class itself would
// find its own declaration, and CompleteMethod would then ask the wrong method whether it is
// abstract.
const TMethodSymbol* TPascalClassCompleter::TRun::InheritedMethod(std::string_view name) const {
    // Ancestors in the same unit only; a chain that comes back to a class it passed ends there.
    std::set<const TClassSymbol*> seen{&FClass};
    for (const TClassSymbol* symbol = FClass.Ancestor.empty() ? nullptr
                                                              : FCompleter.FManager->FindClass(FClass.Ancestor);
         symbol && seen.insert(symbol).second;
         symbol = symbol->Ancestor.empty() ? nullptr : FCompleter.FManager->FindClass(symbol->Ancestor))
        if (const TMethodSymbol* method = symbol->Methods.FindSymbol(name))
            return method;
    return nullptr;
}

bool TPascalClassCompleter::TRun::Taken(std::string_view name) const {
    // An empty name asks for nothing, and a dotted one such as "FPos.X" leads into a field's
    // value, so neither can be declared.
    return name.empty() || name.find('.') != std::string_view::npos || IsMember(name) ||
           FAdded.contains(std::string(name));
}

void TPascalClassCompleter::TRun::AddField(std::string_view name, const TPropertySymbol& property) {
    if (Taken(name))
        return;
    // A property specifier can only name a member declared above it, so the private section is
    // asked to begin no later than the property, even if another one follows.
    FEditor.EnsureSection(TAccess::Private, property.FirstPos);
    // "string" is a reserved word that is a type as it stands; "&string" would look for an
    // identifier of that name.
    const std::string typeName =
        SameText(property.TypeIdent, "string") ? property.TypeIdent : Escaped(property.TypeIdent);
    FEditor.AddMember(TAccess::Private, TMemberKind::Field,
                      Format("%s%s%s: %s;", MemberIndent(FClass), property.IsClassProperty ? "class var " : "",
                             Escaped(name), typeName),
                      property.TypeIdent);
    FAdded.emplace(name);
}

void TPascalClassCompleter::TRun::AddAccessor(std::string_view name, TMethodRecord typeData, std::string body,
                                              TAccess access, int hint) {
    if (Taken(name))
        return;
    // Must come before the next line, which moves typeData away.
    AddDeclaration(name, typeData, access, hint);
    FDeferred.Add({std::string(name), std::move(typeData), std::move(body)});
}

void TPascalClassCompleter::TRun::AddDeclaration(std::string_view name, const TMethodRecord& typeData, TAccess access,
                                                 int hint) {
    if (IsStructor(typeData.Kind))
        access = TAccess::Public;
    FEditor.EnsureSection(access, hint);
    std::string text = FormatText(Concat({MemberIndent(FClass), MethodPrefix(typeData), " ", Escaped(name),
                                          MethodHeader(typeData, TUseDirectives::Yes)}),
                                  0, DeclarationIndent);
    // A directive is added only where it is missing, as for a destructor known just from its body:
    // "destructor Destroy;" becomes "destructor Destroy; override;". Accessors of a class property
    // have to be static, hence the other one.
    if (typeData.Kind == TMethodKind::Destructor && !typeData.Directives.Has(TProcedureDirective::Override))
        text += " override;";
    else if (IsClassMethod(typeData.Kind) && !typeData.Directives.Has(TProcedureDirective::Static))
        text += " static;";
    FEditor.AddMember(access, TMemberKind::Method, text, name);
    FAdded.emplace(name);
}

void TPascalClassCompleter::TRun::AddImplementation(const TCollectedThing& thing) {
    // The first body of a class is headed by a comment with its name. The flag on the symbol is
    // then set, so that the next bodies do not write it again.
    if (!FClass.Implemented) {
        if (FClass.MethodCodePos == 0)
            throw EParseError(NoPlaceForMethods);
        FCompleter.Add(FClass.MethodCodePos, Format("{ %s }\r\n\r\n", FClass.FullName()), TAddType::First);
        FClass.Implemented = true;
    }
    const std::string text =
        FormatText(Concat({MethodPrefix(thing.TypeData), " ", EscapedDotted(FClass.FullName()), ".",
                           Escaped(thing.Name), MethodHeader(thing.TypeData, TUseDirectives::No), thing.MethodBody}),
                   0, BodyIndent);
    const int position = FClass.MethodAddPos(thing.Name);
    if (position == 0)
        throw EParseError(NoPlaceForMethods);
    FCompleter.Add(position, text, TAddType::First, thing.Name);
    // The answer is the method that goes nearest to the top of the text: GetSize at 900 gives way
    // to SetSize at 700, but at equal positions the earlier name stays.
    if (position < FLowestPos || CompareText(thing.Name, FResultName) < 0) {
        FLowestPos = std::min(FLowestPos, position);
        FResultName = thing.Name;
    }
}

// The base is built first and takes a copy of the reference; only then may it be moved into
// FManager.
TPascalClassCompleter::TPascalClassCompleter(Ref<TUnitManager> manager, bool toldOfChanges)
    : TPascalCodeUpdater(manager, toldOfChanges), FManager(std::move(manager)) {}

bool TPascalClassCompleter::IsSarvikDotNet() {
    const auto services = PersonalityServices();
    return services && services->GetCurrentPersonality() == DotNetPersonality;
}

// The pointer leads into the current parse and is good only as long as something keeps that parse.
TClassSymbol* TPascalClassCompleter::ClassSymbolByPosition(int position) {
    Validate();
    const auto unit = FManager->UnitSymbol();
    return unit && position >= 1 ? InnermostAt(unit->Classes, position) : nullptr;
}

std::string TPascalClassCompleter::ClassByPosition(int position) {
    Validate();
    const auto unit = FManager->UnitSymbol();
    // Unlike ClassSymbolByPosition this also counts the bodies of methods, so a position inside an
    // implementation gives its class.
    const TClassSymbol* symbol = unit && position >= 1 ? ClassAt(unit->Classes, position) : nullptr;
    return symbol ? symbol->FullName() : std::string();
}

TStrings TPascalClassCompleter::GetClasses() {
    Validate();
    TStrings names;
    if (const auto unit = FManager->UnitSymbol())
        AddNames(names, unit->Classes);
    return names;
}

std::string TPascalClassCompleter::Complete(std::string_view className) {
    Validate();
    // The symbols belong to this parse; holding it keeps them while the run reads them.
    const auto unit = FManager->UnitSymbol();
    TClassSymbol* symbol = unit ? FManager->FindClass(className) : nullptr;
    if (!symbol)
        return {};
    TRun run(*this, *symbol);
    Edit([&] { run.Queue(); }, TCommitKind::Undoable);
    // Filled while Queue runs, so it is read after Edit. It is empty when no body was written,
    // just as for a class that is not found.
    return run.Result();
}

void TPascalClassCompleter::AddClassDecl(TClassSymbol& classSymbol, std::string_view decl, std::string_view key,
                                         TAccess access) {
    // An immediate editor, so the section's word is queued at once and needs no Flush. This call
    // comes first because it may set the MethodPos that is read below.
    TClassEditor(*this, classSymbol).EnsureSection(access, classSymbol.AddPos);
    Add(classSymbol.MethodPos[access], FormatText(decl, 4, DeclarationIndent), TAddType::First, key);
}

}  // namespace pellam
