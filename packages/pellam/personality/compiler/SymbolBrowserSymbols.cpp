/*
 * Answers questions about the model that the last compile left behind: a caller first gets a
 * symbol by name or by position, then hands that pointer back to ask for its members, overloads,
 * type, text, flags or place in the source. The lookups go through FResolver, and those tied to a
 * place use FLastRequest's stop line and column, so without a compile they give null or an empty
 * list. FLock guards this shared state and is taken again in nested calls, such as FindSymSource
 * calling FindSymbol, so it has to be a mutex that its holder may lock twice.
 */
#include "pellam/personality/compiler/SymbolBrowser.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Text.h"
#include "pellam/source-model/semantics/Resolver.h"

namespace pellam {

using namespace ormic::insight;

// The scope decides where the name is looked up, and the cases exclude each other: a unit or a
// routine with a body that lacks the name gives null, without trying anything wider. Names are
// compared with SameIdent throughout.
PSymbol TSymbolBrowser::FindSymbol(std::string_view name, PSymbol scope) {
    std::lock_guard lock(FLock);
    if (!FResolver)
        return nullptr;
    // FValid is tried before the resolver, so a name found there wins over what the resolver would
    // find at the stop position.
    if (!scope) {
        // As seen where the last compile stopped.
        for (auto* s : FValid)
            if (SameIdent(s->Name, name)) {
                // A name in a uses clause stands for the unit itself, which knows where its heading is.
                if (s->Kind == TSymbolKind::Unit && !s->Declared.Known())
                    if (const TCodeUnit* unit = FResolver->FindUnit(s->Name))
                        return &unit->Symbol;
                return s;
            }
        // The resolver works with token positions, so the line and column of the request are
        // translated first. Several symbols may be found; the first is the answer.
        const int position = FResolver->Unit().Tokens->PositionOf(FLastRequest.StopLine, FLastRequest.StopCol);
        const auto found = FResolver->Find(name, position);
        return found.empty() ? nullptr : found.front();
    }
    // Only the interface is searched: a name declared in the unit's implementation is not found
    // through the unit.
    if (scope->Kind == TSymbolKind::Unit && scope->Unit)
        return scope->Unit->Interface.Find(name);
    if (scope->Routine && scope->Routine->BodyBegin) {
        // A later declaration hides an earlier one.
        const auto locals = FResolver->LocalsOf(*scope);
        const auto found =
            std::ranges::find_if(locals.rbegin(), locals.rend(), [&](PSymbol s) { return SameIdent(s->Name, name); });
        return found == locals.rend() ? nullptr : *found;
    }
    // Any other scope stands for its type, so a variable of a class type gives access to the
    // members of that class.
    if (const TCodeType* type = TypeOf(scope))
        for (auto* m : FResolver->Members(*type, type))
            if (SameIdent(m->Name, name))
                return m;
    return nullptr;
}

// The position is cleared first and filled only when the declaration's place is known. A symbol
// may therefore come back with an empty position, and a caller has to check both.
PSymbol TSymbolBrowser::FindSymSource(std::string_view name, TSourcePos& position) {
    std::lock_guard lock(FLock);
    position = {};
    PSymbol symbol = FindSymbol(name, nullptr);
    if (!symbol)
        return nullptr;
    const TSourceSpot spot = FindDeclaration(symbol);
    if (spot.Known()) {
        position.FileIndex = GetFileIndex(spot.File);
        position.LineNo = spot.Line;
    }
    return symbol;
}

namespace {

/// The member of a type among the symbols, or of a type nested in one, named so and declared on the line.
PSymbol MemberDeclaredOn(const std::vector<TCodeSymbol>& symbols, std::string_view name, int line) {
    // The name is needed beside the line, since one line can declare several fields, as in "A, B:
    // Integer". A type's own members are tried before the types nested in it. The result points
    // into the vectors passed in, so it lasts no longer than they do.
    for (const TCodeSymbol& symbol : symbols) {
        if (symbol.Kind != TSymbolKind::Type || !symbol.Definition)
            continue;
        for (const TCodeSymbol& member : symbol.Definition->Members)
            if (member.Declared.Line == line && SameIdent(member.Name, name))
                return &member;
        if (const PSymbol nested = MemberDeclaredOn(symbol.Definition->Members, name, line))
            return nested;
    }
    return nullptr;
}

}  // namespace

PSymbol TSymbolBrowser::FindSymbolAtStop() {
    std::lock_guard lock(FLock);
    if (!FResolver)
        return nullptr;
    return FResolver->SymbolAt(FResolver->Unit().Tokens->PositionOf(FLastRequest.StopLine, FLastRequest.StopCol));
}

// Finds a member by where it is declared rather than by scope, trying the types of the interface
// before those of the implementation.
PSymbol TSymbolBrowser::FindMemberDeclaredAtStop(std::string_view name) {
    std::lock_guard lock(FLock);
    const TCodeUnit* unit = FResolver ? FResolver->Unit().Unit.get() : nullptr;
    if (!unit)
        return nullptr;
    for (const TCodeScope* scope : {&unit->Interface, &unit->Implementation})
        if (const PSymbol member = MemberDeclaredOn(scope->Symbols, name, FLastRequest.StopLine))
            return member;
    return nullptr;
}

// The call's place is given by the caller and need not be where the compile stopped. The typing
// flag tells the resolver whether the call is still being written or stands whole.
PSymbol TSymbolBrowser::OverloadCalled(const TSymList& overloads, int line, int column, bool typing) {
    std::lock_guard lock(FLock);
    if (!FResolver)
        return nullptr;
    using enum semantics::TResolver::TCallState;
    return FResolver->OverloadCalled(overloads, FResolver->Unit().Tokens->PositionOf(line, column),
                                     typing ? Typing : Whole);
}

// Takes no lock itself: the methods here that call it already hold FLock. A result other than null
// also proves that FResolver is set, which GetAncestor relies on.
const TCodeType* TSymbolBrowser::TypeOf(PSymbol symbol) {
    return symbol && FResolver ? FResolver->TypeOf(*symbol) : nullptr;
}

PSymbol TSymbolBrowser::SymbolOfType(const TCodeType* type) const {
    return type ? type->Symbol : nullptr;
}

// A unit lists its interface, a routine with a body its parameters, anything else the members of
// its type. A unit's list comes from the symbol itself and needs no resolver.
TSymList TSymbolBrowser::GetSymbols(PSymbol root) {
    std::lock_guard lock(FLock);
    TSymList list;
    if (!root)
        return list;
    if (root->Kind == TSymbolKind::Unit && root->Unit) {
        for (const auto& s : root->Unit->Interface.Symbols)
            list.push_back(&s);
        return list;
    }
    // Narrower than FindSymbol, which finds any local of the routine: variables and the implicit
    // Self are left out here.
    if (root->Routine && root->Routine->BodyBegin && FResolver) {
        for (PSymbol s : FResolver->LocalsOf(*root))
            if (s->Kind == TSymbolKind::Parameter && !SameIdent(s->Name, "Self"))
                list.push_back(s);
        return list;
    }
    if (const TCodeType* type = TypeOf(root))
        for (auto* m : FResolver->Members(*type, type))
            list.push_back(m);
    return list;
}

// Types and routines give null; for what a function returns there is GetResultType.
PSymbol TSymbolBrowser::GetTypeSymbol(PSymbol symbol) {
    std::lock_guard lock(FLock);
    if (!symbol || symbol->IsType() || symbol->Kind == TSymbolKind::Routine)
        return nullptr;
    return SymbolOfType(TypeOf(symbol));
}

PSymbol TSymbolBrowser::GetAncestor(PSymbol symbol) {
    std::lock_guard lock(FLock);
    const TCodeType* type = TypeOf(symbol);
    return type ? SymbolOfType(FResolver->AncestorOf(*type)) : nullptr;
}

TSymList TSymbolBrowser::GetUsedUnits() {
    std::lock_guard lock(FLock);
    TSymList units;
    if (!FResolver)
        return units;
    // Units come in the order of the uses clauses, the interface's first. One that the resolver
    // cannot find is skipped, so the list can be shorter than the clauses.
    const TCodeUnit& own = *FResolver->Unit().Unit;
    for (const auto* uses : {&own.Interface.Uses, &own.Implementation.Uses})
        for (const TUsedUnit& used : *uses)
            if (const TCodeUnit* unit = FResolver->FindUnit(used.Name))
                units.push_back(&unit->Symbol);
    return units;
}

PSymbol TSymbolBrowser::GetResultType(PSymbol symbol) {
    std::lock_guard lock(FLock);
    if (!symbol || !symbol->IsFunction() || !FResolver)
        return nullptr;
    // The result type is resolved from the unit that declares the function, as its name may mean
    // something else in the compiled file.
    return SymbolOfType(FResolver->Resolve(symbol->Routine->Result, symbol->Unit));
}

// Candidates are gathered from the class or the units, then from the scope's locals, and all pass
// through one filter. It refuses duplicates by pointer, which matters because the compiled unit
// may be the symbol's own and is then walked twice.
TSymList TSymbolBrowser::GetOverloads(PSymbol scope, PSymbol symbol) {
    std::lock_guard lock(FLock);
    TSymList list;
    if (!symbol)
        return list;
    auto add = [&](PSymbol m) {
        // A method's body outside its class is that method, not a routine of the unit.
        if (m->Kind == TSymbolKind::Routine && (symbol->Owner || !m->Routine || m->Routine->ClassPath().empty()) &&
            std::ranges::find(list, m) == list.end())
            list.push_back(m);
    };
    // Of another unit than the symbol's, only routines declared as overloads join those of a routine declared so.
    const auto addOfUnit = [&](const TCodeUnit& unit, bool implementation) {
        const bool other = &unit != symbol->Unit;
        const auto addOne = [&](PSymbol m) {
            if (!other || (m->Routine && m->Routine->Overload))
                add(m);
        };
        for (auto* m : unit.Interface.FindAll(symbol->Name))
            addOne(m);
        if (implementation)
            for (auto* m : unit.Implementation.FindAll(symbol->Name))
                addOne(m);
    };
    // Without a resolver only the class's own members are known, so inherited overloads are
    // missing.
    if (symbol->Owner) {
        // A method's overloads go on into the ancestors of its class.
        for (auto* m : FResolver ? FResolver->MembersNamed(*symbol->Owner, symbol->Name)
                                 : symbol->Owner->FindMembers(symbol->Name))
            add(m);
    } else if (symbol->Unit) {
        addOfUnit(*symbol->Unit, true);
        // A routine of a unit may be overloaded in the others that the compiled file sees, and in that file.
        const TCodeUnit* own = FResolver ? FResolver->Unit().Unit.get() : nullptr;
        // A routine not declared as an overload stays within its own unit. Used units contribute
        // only their interfaces, while the compiled file also offers its implementation.
        if (own && symbol->Kind == TSymbolKind::Routine && symbol->Routine && symbol->Routine->Overload) {
            addOfUnit(*own, true);
            for (const auto* uses : {&own->Interface.Uses, &own->Implementation.Uses})
                for (const TUsedUnit& used : *uses)
                    if (const TCodeUnit* unit = FResolver->FindUnit(used.Name))
                        addOfUnit(*unit, false);
        }
    }
    if (scope && scope->Routine && FResolver)
        for (PSymbol m : FResolver->LocalsOf(*scope))
            if (SameIdent(m->Name, symbol->Name))
                add(m);
    // The symbol asked about first.
    if (auto it = std::ranges::find(list, symbol); it != list.end())
        std::rotate(list.begin(), it, it + 1);
    else
        list.insert(list.begin(), symbol);
    // For a symbol that is not null the list is never empty. If A, B, C were found and C was asked
    // about, the rotation gives C, A, B, keeping the others in order. A symbol that the filter
    // refused, such as a variable, is put in front instead.
    return list;
}

uint32_t TSymbolBrowser::GetSymbolFlags(PSymbol s) {
    using namespace symflags;
    if (!s)
        return 0;
    uint32_t flags = 0;
    // This switch assigns the kind and the later steps only add bits, so it has to run first. A
    // strict private virtual function ends as KindFunction, Private, Strict and Virtual together.
    switch (s->Kind) {
        case TSymbolKind::Constant:
        case TSymbolKind::EnumValue: flags = KindConst; break;
        case TSymbolKind::Type: flags = KindType; break;
        case TSymbolKind::Variable:
        case TSymbolKind::Field: flags = KindVar; break;
        case TSymbolKind::Unit: flags = KindUnit; break;
        case TSymbolKind::Label: flags = KindLabel; break;
        case TSymbolKind::Property: flags = KindProperty; break;
        // A parameter passed by value gets no direction flag.
        case TSymbolKind::Parameter:
            flags = KindParam;
            if (s->Mode == TParamMode::Var)
                flags |= ParamInOut;
            else if (s->Mode == TParamMode::Const || s->Mode == TParamMode::ConstRef)
                flags |= ParamIn;
            else if (s->Mode == TParamMode::Out)
                flags |= ParamOut;
            break;
        case TSymbolKind::Routine:
            // Constructors and destructors have no kind code of their own, only their flag.
            if (!s->Routine)
                flags = KindProcedure;
            else if (s->Routine->Kind == TRoutineKind::Constructor)
                flags = Constructor;
            else if (s->Routine->Kind == TRoutineKind::Destructor)
                flags = Destructor;
            else
                flags = s->Routine->Kind == TRoutineKind::Function ? KindFunction : KindProcedure;
            break;
    }
    // Visibilities not named here, public among them, add no bit.
    switch (s->Visibility) {
        case TVisibility::StrictPrivate: flags |= Private | Strict; break;
        case TVisibility::Private: flags |= Private; break;
        case TVisibility::StrictProtected: flags |= Protected | Strict; break;
        case TVisibility::Protected: flags |= Protected; break;
        case TVisibility::Published: flags |= Published; break;
        default: break;
    }
    // An override counts as virtual and a message method as dynamic. Abstract is added
    // independently of the dispatch.
    if (s->Routine) {
        if (s->Routine->Dispatch == TDispatch::Virtual || s->Routine->Dispatch == TDispatch::Override)
            flags |= Virtual;
        if (s->Routine->Dispatch == TDispatch::Dynamic || s->Routine->Dispatch == TDispatch::Message)
            flags |= Dynamic;
        if (s->Routine->Abstract)
            flags |= Abstract;
    }
    if (s->ClassMember)
        flags |= ClassMember;
    return flags;
}

namespace {

/// What follows the name: a routine's word and signature, a constant's value, else the type.
std::string TypeTextOf(const TCodeSymbol& s) {
    if (s.Routine) {
        const auto kind = s.Routine->Kind;
        const char* word = kind == TRoutineKind::Function      ? "function"
                           : kind == TRoutineKind::Constructor ? "constructor"
                           : kind == TRoutineKind::Destructor  ? "destructor"
                                                               : "procedure";
        return word + SignatureText(*s.Routine, s.Unit);
    }
    // An untyped constant such as "Limit = 5" shows its value, while "Limit: Integer = 5" has a
    // type and shows that.
    if (s.Kind == TSymbolKind::EnumValue || (s.Kind == TSymbolKind::Constant && s.Type.Empty()))
        return s.Value();
    if (s.Kind == TSymbolKind::Type)
        return s.Definition ? s.Definition->Text : std::string();
    return TypeText(s.Type);
}

}  // namespace

// The flags are compared as a whole, not tested bit by bit: a value other than Name or TypeText
// gives the full declaration. The plain name needs no type arguments and returns before the lock.
std::string TSymbolBrowser::GetSymbolText(PSymbol s, uint16_t flags) {
    if (!s)
        return {};
    if (flags == symtext::Name)
        return s->Name;
    // A specialisation's member says what its type parameters stand for there.
    std::lock_guard lock(FLock);
    const auto bound = FTypeArguments.find(s);
    const std::string text = flags == symtext::TypeText ? TypeTextOf(*s) : DeclarationText(*s);
    return bound == FTypeArguments.end() ? text : semantics::BindTypeArguments(text, bound->second);
}

// Does for a text that the caller already has what GetSymbolText does for its own. A symbol
// without an entry gets its text back unchanged.
std::string TSymbolBrowser::BindTypeArguments(PSymbol symbol, std::string text) {
    std::lock_guard lock(FLock);
    const auto bound = FTypeArguments.find(symbol);
    return bound == FTypeArguments.end() ? text : semantics::BindTypeArguments(std::move(text), bound->second);
}

std::string TSymbolBrowser::GetSymbolDocumentation(PSymbol symbol) {
    return symbol ? symbol->Comment() : std::string();
}

std::string TSymbolBrowser::GetSymbolPath(PSymbol symbol) {
    if (!symbol)
        return {};
    // Built from the inside out: for Run in TInner, nested in TOuter of unit Main, the path grows
    // from "Run" to "TInner.Run", "TOuter.TInner.Run" and "Main.TOuter.TInner.Run". An owner
    // without a symbol ends the walk, and a unit is not prefixed with its own name.
    std::string path = symbol->Name;
    for (const TCodeType* owner = symbol->Owner; owner && owner->Symbol; owner = owner->Symbol->Owner)
        path = owner->Symbol->Name + "." + path;
    if (symbol->Unit && symbol->Kind != TSymbolKind::Unit)
        path = symbol->Unit->Name + "." + path;
    return path;
}

TSourceSpot TSymbolBrowser::FindDeclaration(PSymbol symbol) {
    if (!symbol)
        return {};
    // Works on a copy, so the symbol's recorded place stays as it was. A declaration that carries
    // no file name takes its unit's.
    TSourceSpot spot = symbol->Declared;
    if (spot.File.empty() && symbol->Unit)
        spot.File = symbol->Unit->FileName;
    // A compiled unit tells its source but not the line of its heading: the source is shown from its top.
    if (symbol->Kind == TSymbolKind::Unit && !spot.Known() && !spot.File.empty())
        spot.Line = 1;
    return spot;
}

// A new name goes to the end, so indexes already handed out keep their meaning. Another spelling
// that SameFileName accepts gets the existing index, and GetFileName then returns the first
// spelling.
int TSymbolBrowser::GetFileIndex(std::string_view fileName) {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (SameFileName(FFiles[i], fileName))
            return int(i);
    FFiles.emplace_back(fileName);
    return int(FFiles.size() - 1);
}

std::string TSymbolBrowser::GetFileName(int index) {
    std::lock_guard lock(FLock);
    // The sign is tested before the cast, since -1 would otherwise turn into a huge unsigned
    // number. An index out of range gives an empty name.
    return index >= 0 && size_t(index) < FFiles.size() ? FFiles[size_t(index)] : std::string();
}

}  // namespace pellam
