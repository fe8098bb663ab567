#include "pellam/source-model/semantics/Resolver.h"

#include <algorithm>

#include "base/Text.h"

namespace pellam::semantics {

using namespace ormic::insight;

namespace {

/// Deep enough for any real chain of aliases, ancestors and nested expressions; a cycle ends there.
constexpr int MaxDepth = 48;

struct TDepthGuard {
    explicit TDepthGuard(int& depth) : Depth(depth) { ++Depth; }
    ~TDepthGuard() { --Depth; }
    bool Exceeded() const { return Depth > MaxDepth; }
    int& Depth;
};

/// The name without generic arguments: "TList<Integer>" gives "TList".
std::string_view BaseName(std::string_view name) {
    const auto angle = name.find('<');
    return angle == std::string_view::npos ? name : name.substr(0, angle);
}

/// The arguments written in a specialisation, outermost level only: "TMap<string, TList<Integer>>" gives "string" and
/// "TList<Integer>"; none for a name without them or with unbalanced brackets.
std::vector<std::string> GenericArguments(std::string_view name) {
    std::vector<std::string> args;
    const auto open = name.find('<');
    if (open == std::string_view::npos || name.back() != '>')
        return args;
    int depth = 0;
    size_t from = open + 1;
    for (size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>' && --depth < 0)
            return {};
        else if (name[i] == ',' && depth == 0) {
            args.emplace_back(Trim(name.substr(from, i - from)));
            from = i + 1;
        }
    }
    if (depth != 0)
        return {};
    args.emplace_back(Trim(name.substr(from, name.size() - 1 - from)));
    return args;
}

/// The unit that declares a type; for a type written in place, that of its members, if it has any.
const TCodeUnit* UnitOf(const TCodeType& type) {
    if (type.Symbol)
        return type.Symbol->Unit;
    return type.Members.empty() ? nullptr : type.Members.front().Unit;
}

bool IsWord(const TSourceTokens& t, const TSourceToken& token, std::string_view word) {
    return (token.Kind == tk::Ident || token.Kind == tk::Keyword) && WordIs(t.TextOf(token), word);
}

}  // namespace

/// One level of the names in scope at a position: a symbol list, a type's members, a unit's interface.
struct TResolver::TScopeEntry {
    const TCodeScope* Scope = nullptr;
    const TCodeType* Members = nullptr;
    const TCodeUnit* Unit = nullptr;
    bool Own = false;
    /// For `Members`: the arguments of the specialisation (a `with` on a `TList<TPoint>`).
    TGenericArgs Args;
};

TResolver::TResolver(TParsedUnit unit, TUnitLookup lookup) : FUnit(std::move(unit)), FLookup(std::move(lookup)) {}

const TCodeUnit* TResolver::FindUnit(std::string_view name) {
    if (name.empty())
        return nullptr;
    if (SameIdent(name, FUnit.Unit->Name))
        return FUnit.Unit.get();
    const std::string key = IdentKey(name);
    auto it = FUnits.find(key);
    if (it == FUnits.end())
        it = FUnits.emplace(key, FLookup ? FLookup(name) : nullptr).first;
    return it->second.get();
}

std::vector<const TCodeSymbol*> TResolver::LookupInUnit(const TCodeUnit& unit, std::string_view name, bool own) {
    std::vector<const TCodeSymbol*> found;
    auto add = [&](std::vector<const TCodeSymbol*> more) {
        for (auto* s : more)
            if (!(s->Routine && !s->Routine->ClassPath.empty() && !s->Owner))
                found.push_back(s);
    };
    // Later declarations hide earlier ones, so the implementation comes first.
    if (own)
        add(unit.Implementation.FindAll(name));
    add(unit.Interface.FindAll(name));
    if (!found.empty())
        return found;
    if (SameIdent(name, unit.Name))
        return {&unit.Symbol};
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return {};
    auto search = [&](const std::vector<TUsedUnit>& uses) {
        for (auto it = uses.rbegin(); it != uses.rend() && found.empty(); ++it) {
            if (SameIdent(it->Name, name)) {
                if (const TCodeUnit* used = FindUnit(it->Name))
                    found.push_back(&used->Symbol);
                continue;
            }
            if (const TCodeUnit* used = FindUnit(it->Name))
                add(used->Interface.FindAll(name));
        }
    };
    if (own)
        search(unit.Implementation.Uses);
    search(unit.Interface.Uses);
    if (found.empty() && !SameIdent(unit.Name, "System"))
        if (const TCodeUnit* system = FindUnit("System"))
            add(system->Interface.FindAll(name));
    return found;
}

const TCodeType* TResolver::ResolveDirect(const TTypeRef& ref, const TCodeUnit* context) {
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return nullptr;
    const TCodeType* type = ref.Inline.get();
    if (!type && !ref.Name.empty() && context) {
        std::string_view name = BaseName(ref.Name);
        // "Unit.Type", "TOuter.TInner" or both.
        const TCodeType* outer = nullptr;
        const TCodeUnit* unit = context;
        bool first = true;
        while (!name.empty()) {
            const auto dot = name.find('.');
            const std::string_view part = name.substr(0, dot);
            const TCodeSymbol* symbol = nullptr;
            if (outer) {
                for (auto* m : MembersNamed(*outer, part))
                    if (m->IsType())
                        symbol = m;
            } else {
                for (auto* s : first ? LookupInUnit(*unit, part, unit == context) : unit->Interface.FindAll(part))
                    if (s->IsType() || s->Kind == TSymbolKind::Unit) {
                        symbol = s;
                        break;
                    }
            }
            first = false;
            if (!symbol)
                return nullptr;
            if (symbol->Kind == TSymbolKind::Unit) {
                unit = symbol->Unit;
                if (!unit || dot == std::string_view::npos)
                    return nullptr;
            } else {
                outer = symbol->Definition.get();
                if (!outer)
                    return nullptr;
                if (outer->Forward && symbol->Unit) {
                    // The full declaration comes later in the same section.
                    for (auto* s : LookupInUnit(*symbol->Unit, symbol->Name, true))
                        if (s->IsType() && s->Definition && !s->Definition->Forward) {
                            outer = s->Definition.get();
                            break;
                        }
                }
            }
            if (dot == std::string_view::npos)
                break;
            name.remove_prefix(dot + 1);
        }
        type = outer;
    }
    return type;
}

const TCodeType* TResolver::Resolve(const TTypeRef& ref, const TCodeUnit* context) {
    const TCodeType* type = ResolveDirect(ref, context);
    // Aliases name their target in the unit that declares them; a cycle ends after so many steps.
    for (int step = 0; type && type->Kind == TTypeKind::Alias && !type->Target.Empty() && step < MaxDepth; ++step) {
        const TCodeUnit* in = type->Symbol ? type->Symbol->Unit : context;
        const TCodeType* target = ResolveDirect(type->Target, in);
        if (!target || target == type)
            break;
        type = target;
    }
    return type;
}

const TCodeUnit* TResolver::UnitIn(const TCodeType& type) const {
    const TCodeUnit* unit = UnitOf(type);
    return unit ? unit : FUnit.Unit.get();
}

TResolver::TBound TResolver::ResolveBound(const TTypeRef& ref, const TCodeUnit* context, const TGenericArgs& args) {
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return {};
    TTypeRef current = ref;
    TGenericArgs inForce = args;
    for (int step = 0; step < MaxDepth; ++step) {
        // A type written in place inside a generic ("array of T") sees the generic's arguments.
        if (current.Inline)
            return {current.Inline.get(), inForce};
        if (current.Name.empty())
            return {};
        if (inForce && current.Name.find_first_of(".<") == std::string::npos)
            for (const auto& arg : *inForce)
                if (SameIdent(arg.Name, current.Name))
                    return arg.Bound;
        const TCodeType* type = ResolveDirect(current, context);
        if (!type)
            return {};
        TGenericArgs own;
        const auto written = GenericArguments(current.Name);
        if (!written.empty() && !type->GenericParams.empty()) {
            auto bound = std::make_shared<std::vector<TGenericArg>>();
            for (size_t i = 0; i < written.size() && i < type->GenericParams.size(); ++i)
                bound->push_back(
                    {type->GenericParams[i], ResolveBound({.Name = written[i], .Inline = {}}, context, inForce)});
            own = std::move(bound);
        }
        if (type->Kind != TTypeKind::Alias || type->Target.Empty())
            return {type, own};
        // `TPoints = TList<TPoint>`, `TFoo<T> = TBar<T>`: the alias's target, in the unit that declares it.
        current = type->Target;
        if (type->Symbol && type->Symbol->Unit)
            context = type->Symbol->Unit;
        inForce = own;
    }
    return {};
}

TResolver::TBound TResolver::TypeOfBound(const TCodeSymbol& symbol, const TGenericArgs& args) {
    switch (symbol.Kind) {
        case TSymbolKind::Type:
        case TSymbolKind::EnumValue:
        case TSymbolKind::Unit:
        case TSymbolKind::Label: return {TypeOf(symbol), nullptr};
        case TSymbolKind::Routine:
            return symbol.Routine ? ResolveBound(symbol.Routine->Result, symbol.Unit, args) : TBound{};
        case TSymbolKind::Property:
            if (symbol.Type.Empty())
                return {TypeOf(symbol), nullptr};
            return ResolveBound(symbol.Type, symbol.Unit, args);
        default: return ResolveBound(symbol.Type, symbol.Unit, args);
    }
}

TResolver::TGenericArgs TResolver::ArgsFor(const TCodeType* start, TGenericArgs args, const TCodeType* owner) {
    for (int i = 0; start && i < MaxDepth; ++i) {
        if (start == owner)
            return args;
        if (start->Ancestor.Empty())
            return nullptr;
        const TBound ancestor = ResolveBound(start->Ancestor, UnitOf(*start), args);
        if (ancestor.Type == start)
            return nullptr;
        start = ancestor.Type;
        args = ancestor.Args;
    }
    return nullptr;
}

const TCodeType* TResolver::TypeOf(const TCodeSymbol& symbol) {
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return nullptr;
    switch (symbol.Kind) {
        case TSymbolKind::Type: return Resolve({.Name = {}, .Inline = symbol.Definition}, symbol.Unit);
        case TSymbolKind::Routine: return symbol.Routine ? Resolve(symbol.Routine->Result, symbol.Unit) : nullptr;
        case TSymbolKind::EnumValue:
            return symbol.Type.Empty() && symbol.Owner ? symbol.Owner : Resolve(symbol.Type, symbol.Unit);
        case TSymbolKind::Property:
            if (symbol.Type.Empty() && symbol.Owner)  // redeclared: the ancestor's has the type
                if (const TCodeType* ancestor = AncestorOf(*symbol.Owner))
                    for (auto* p : MembersNamed(*ancestor, symbol.Name))
                        if (p != &symbol && p->Kind == TSymbolKind::Property)
                            return TypeOf(*p);
            return Resolve(symbol.Type, symbol.Unit);
        default: return Resolve(symbol.Type, symbol.Unit);
    }
}

const TCodeType* TResolver::AncestorOf(const TCodeType& type) {
    const TCodeUnit* unit = type.Symbol ? type.Symbol->Unit : nullptr;
    if (!unit && !type.Members.empty())
        unit = type.Members.front().Unit;
    if (!type.Ancestor.Empty()) {
        const TCodeType* ancestor = Resolve(type.Ancestor, unit);
        return ancestor == &type ? nullptr : ancestor;
    }
    if (type.Kind == TTypeKind::Class && !(type.Symbol && SameIdent(type.Symbol->Name, "TObject")) && unit) {
        const TCodeType* root = Resolve({.Name = "TObject", .Inline = {}}, unit);
        return root == &type ? nullptr : root;
    }
    return nullptr;
}

const TCodeType* TResolver::ActiveHelper(const TCodeType& type) {
    if (type.Kind == TTypeKind::ClassHelper || type.Kind == TTypeKind::RecordHelper)
        return nullptr;
    if (!FHelpersCollected) {
        FHelpersCollected = true;
        auto collect = [&](const TCodeScope& scope) {
            // A later declaration is the one in force, so each scope is read from its end.
            for (auto it = scope.Symbols.rbegin(); it != scope.Symbols.rend(); ++it) {
                const auto& def = it->Definition;
                if (!it->IsType() || !def)
                    continue;
                if (def->Kind != TTypeKind::ClassHelper && def->Kind != TTypeKind::RecordHelper)
                    continue;
                if (const TCodeType* helped = Resolve(def->HelperFor, it->Unit))
                    FHelpers.emplace_back(def.get(), helped);
            }
        };
        const TCodeUnit& unit = *FUnit.Unit;
        collect(unit.Implementation);
        collect(unit.Interface);
        for (const auto* uses : {&unit.Implementation.Uses, &unit.Interface.Uses})
            for (auto it = uses->rbegin(); it != uses->rend(); ++it)
                if (const TCodeUnit* used = FindUnit(it->Name))
                    collect(used->Interface);
        if (!SameIdent(unit.Name, "System"))
            if (const TCodeUnit* system = FindUnit("System"))
                collect(system->Interface);
    }
    for (const auto& [helper, helped] : FHelpers)
        if (helped == &type || (type.Kind == TTypeKind::Class && DescendsFrom(&type, helped)))
            return helper;
    return nullptr;
}

std::vector<const TCodeSymbol*> TResolver::MembersNamed(const TCodeType& type, std::string_view name,
                                                        bool withHelpers) {
    std::vector<const TCodeSymbol*> found;
    // A helper's member hides the type's own of that name.
    if (const TCodeType* helper = withHelpers ? ActiveHelper(type) : nullptr) {
        found = helper->FindMembers(name);
        if (!found.empty())
            return found;
    }
    const TCodeType* level = &type;
    for (int i = 0; level && i < MaxDepth; ++i) {
        for (auto* m : level->FindMembers(name))
            found.push_back(m);
        if (!found.empty()) {
            // Overloads go on into the ancestors.
            const bool overloaded =
                std::ranges::all_of(found, [](auto* s) { return s->Routine && s->Routine->Overload; });
            if (!overloaded)
                break;
        }
        if (level->Kind == TTypeKind::ClassHelper || level->Kind == TTypeKind::RecordHelper) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            if (const TCodeType* helped = Resolve(level->HelperFor, unit))
                for (auto* m : MembersNamed(*helped, name, false))
                    found.push_back(m);
            if (!found.empty())
                break;
        }
        level = AncestorOf(*level);
    }
    return found;
}

bool TResolver::DescendsFrom(const TCodeType* type, const TCodeType* ancestor) {
    for (int i = 0; type && i < MaxDepth; ++i, type = AncestorOf(*type))
        if (type == ancestor)
            return true;
    return false;
}

bool TResolver::Visible(const TCodeSymbol& member, const TCodeType* viewer) {
    const bool sameUnit = member.Unit == FUnit.Unit.get();
    switch (member.Visibility) {
        case TVisibility::StrictPrivate: return viewer && viewer == member.Owner;
        case TVisibility::Private: return sameUnit || (viewer && viewer == member.Owner);
        case TVisibility::StrictProtected: return viewer && DescendsFrom(viewer, member.Owner);
        case TVisibility::Protected: return sameUnit || (viewer && DescendsFrom(viewer, member.Owner));
        default: return true;
    }
}

std::vector<const TCodeSymbol*> TResolver::Members(const TCodeType& type, const TCodeType* viewer, bool staticOnly) {
    return MembersOf(type, viewer, staticOnly, true);
}

std::vector<const TCodeSymbol*> TResolver::MembersOf(const TCodeType& type, const TCodeType* viewer, bool staticOnly,
                                                     bool withHelpers) {
    std::vector<const TCodeSymbol*> members;
    if (const TCodeType* helper = withHelpers ? ActiveHelper(type) : nullptr)
        for (const auto& m : helper->Members)
            if (Visible(m, viewer) && !(staticOnly && m.Kind == TSymbolKind::Field && !m.ClassMember))
                members.push_back(&m);
    const TCodeType* level = &type;
    std::vector<const TCodeType*> seen;
    for (int i = 0; level && i < MaxDepth && std::ranges::find(seen, level) == seen.end(); ++i) {
        seen.push_back(level);
        const TCodeType* members_of = level;
        if (members_of->Kind == TTypeKind::ClassRef) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            members_of = Resolve(level->Target, unit);
            if (!members_of)
                break;
            level = members_of;
            staticOnly = true;
        }
        if (level->Kind == TTypeKind::Pointer) {  // `P.Field` for a pointer to a record
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            level = Resolve(level->Target, unit);
            continue;
        }
        if (!level->IsStructured() && level->Kind != TTypeKind::Enumeration)
            break;
        for (const auto& m : level->Members) {
            if (!Visible(m, viewer))
                continue;
            if (staticOnly && (m.Kind == TSymbolKind::Field && !m.ClassMember))
                continue;
            members.push_back(&m);
        }
        if (level->Kind == TTypeKind::ClassHelper || level->Kind == TTypeKind::RecordHelper) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            if (const TCodeType* helped = Resolve(level->HelperFor, unit))
                for (auto* m : MembersOf(*helped, viewer, staticOnly, false))
                    members.push_back(m);
        }
        if (level->Kind == TTypeKind::Enumeration)
            break;
        level = AncestorOf(*level);
    }
    return members;
}

const TCodeType* TResolver::ClassOf(const std::string& path, const TCodeUnit* context) {
    return path.empty() ? nullptr : Resolve({.Name = path, .Inline = {}}, context);
}

// Scopes at a position

std::vector<TResolver::TScopeEntry> TResolver::ScopeChain(int position, size_t firstToken) {
    std::vector<TScopeEntry> chain;
    const TCodeUnit& unit = *FUnit.Unit;
    const auto& tokens = FUnit.Tokens->Tokens();
    std::vector<const TCodeSymbol*> bodies;
    for (auto* b : FUnit.Bodies) {
        const auto& r = *b->Routine;
        if (int(r.DeclBegin) <= position && (r.BodyEnd == 0 || position <= int(r.BodyEnd)))
            bodies.push_back(b);
    }
    // `with` statements of the innermost body whose statement holds the position, innermost last.
    if (!bodies.empty() && bodies.back()->Routine->BodyBegin && int(bodies.back()->Routine->BodyBegin) < position) {
        struct TWith {
            size_t First, End;
            int Depth;
            bool Block;
        };
        std::vector<TWith> withs;
        int depth = 0;
        size_t i = FUnit.Tokens->TokenAt(int(bodies.back()->Routine->BodyBegin));
        const size_t stop = std::min(firstToken, tokens.size());
        for (; i < stop; ++i) {
            const auto& t = tokens[i];
            const bool opens = t.Kind == tk::Begin || t.Kind == tk::Case || t.Kind == tk::Try || t.Kind == tk::Repeat;
            const bool closes = t.Kind == tk::End || t.Kind == tk::Until;
            if (opens)
                ++depth;
            if (closes) {
                --depth;
                std::erase_if(withs, [&](const TWith& w) { return w.Block ? depth < w.Depth : depth < w.Depth; });
            }
            if (t.Kind == ';' || IsWord(*FUnit.Tokens, t, "else"))
                std::erase_if(withs, [&](const TWith& w) { return !w.Block && depth <= w.Depth; });
            if (IsWord(*FUnit.Tokens, t, "with")) {
                size_t j = i + 1, from = j;
                int brackets = 0;
                for (; j < stop; ++j) {
                    const auto k = tokens[j].Kind;
                    if (k == '(' || k == '[')
                        ++brackets;
                    if (k == ')' || k == ']')
                        --brackets;
                    if (brackets == 0 && (k == ',' || IsWord(*FUnit.Tokens, tokens[j], "do"))) {
                        const bool isDo = k != ',';
                        const bool block = isDo && j + 1 < tokens.size() && tokens[j + 1].Kind == tk::Begin;
                        withs.push_back({from, j, block ? depth + 1 : depth, block});
                        from = j + 1;
                        if (isDo)
                            break;
                    }
                }
                if (j >= stop)
                    break;  // the position is inside the with's own expressions
                i = j;
            }
        }
        // Each with scope is the type of its expression, evaluated in the scopes outside it.
        std::vector<TScopeEntry> outer;
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
            if ((*it)->Routine->Locals)
                outer.push_back({(*it)->Routine->Locals.get(), nullptr, &unit, true});
        std::vector<TScopeEntry> withScopes;
        for (const auto& w : withs) {
            std::vector<TScopeEntry> evalChain = withScopes;
            std::reverse(evalChain.begin(), evalChain.end());
            evalChain.insert(evalChain.end(), outer.begin(), outer.end());
            const TValue v = Evaluate(evalChain, w.First, w.End);
            if (v.Type)
                withScopes.push_back({nullptr, v.Type, &unit, true, v.Args});
        }
        for (auto it = withScopes.rbegin(); it != withScopes.rend(); ++it)
            chain.push_back(*it);
    }
    // Locals of the routine and of those it is nested in, then the class of the method.
    const TCodeType* methodClass = nullptr;
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        const auto& r = *(*it)->Routine;
        if (r.Locals)
            chain.push_back({r.Locals.get(), nullptr, &unit, true});
        if (!methodClass) {
            methodClass = (*it)->Owner ? (*it)->Owner : ClassOf(r.ClassPath, &unit);
            if (methodClass)
                chain.push_back({nullptr, methodClass, &unit, true});
        }
    }
    if (position >= FUnit.ImplementationPos)
        chain.push_back({&unit.Implementation, nullptr, &unit, true});
    chain.push_back({&unit.Interface, nullptr, &unit, true});
    return chain;
}

std::vector<const TCodeSymbol*> TResolver::Lookup(const std::vector<TScopeEntry>& chain, std::string_view name,
                                                  const TScopeEntry** from) {
    for (const auto& e : chain) {
        if (from)
            *from = &e;
        std::vector<const TCodeSymbol*> found;
        if (e.Scope)
            found = e.Scope->FindAll(name);
        else if (e.Members)
            found = MembersNamed(*e.Members, name);
        std::erase_if(found, [](auto* s) { return s->Routine && !s->Routine->ClassPath.empty() && !s->Owner; });
        if (!found.empty())
            return found;
    }
    if (from)
        *from = nullptr;
    return LookupInUnit(*FUnit.Unit, name, true);
}

TResolver::TValue TResolver::ValueOf(const TCodeSymbol* symbol, const TGenericArgs& args) {
    TValue v;
    v.Symbol = symbol;
    if (!symbol)
        return v;
    if (symbol->Kind == TSymbolKind::Unit) {
        v.Namespace = symbol->Unit;
        return v;
    }
    v.TypeName = symbol->IsType();
    const TBound bound = TypeOfBound(*symbol, args);
    v.Type = bound.Type;
    v.Args = bound.Args;
    return v;
}

/// Where the designator that ends before `end` starts: names, dots, brackets, `^`, `inherited`.
size_t TResolver::ExpressionStart(size_t end) const {
    const auto& tokens = FUnit.Tokens->Tokens();
    size_t i = end;
    bool wantName = true;
    while (i > 0) {
        const auto& t = tokens[i - 1];
        if (wantName) {
            if (t.Kind == ')' || t.Kind == ']') {
                int depth = 0;
                size_t j = i;
                while (j > 0) {
                    const auto k = tokens[j - 1].Kind;
                    if (k == ')' || k == ']')
                        ++depth;
                    if (k == '(' || k == '[')
                        --depth;
                    --j;
                    if (depth == 0)
                        break;
                }
                if (depth != 0)
                    return i;
                i = j;
                continue;  // still wants what is called or indexed
            }
            if (t.Kind == '^') {
                --i;
                continue;
            }
            if (IsNameToken(t.Kind) || t.Kind == tk::String) {
                --i;
                if (i > 0 && tokens[i - 1].Kind == tk::Inherited)
                    --i;
                wantName = false;
                continue;
            }
            return i;
        }
        if (t.Kind == '.') {
            --i;
            wantName = true;
            continue;
        }
        break;
    }
    return i;
}

TResolver::TValue TResolver::Evaluate(const std::vector<TScopeEntry>& chain, size_t first, size_t end) {
    TDepthGuard guard(FDepth);
    const auto& tokens = FUnit.Tokens->Tokens();
    const auto& src = *FUnit.Tokens;
    if (guard.Exceeded() || first >= end || end > tokens.size())
        return {};
    TValue v;
    size_t i = first;
    const TCodeType* viewer = nullptr;
    for (const auto& e : chain)
        if (e.Members && !e.Scope)
            viewer = e.Members;
    if (tokens[i].Kind == tk::Inherited) {
        ++i;
        const TCodeType* cls = nullptr;
        for (const auto& e : chain)
            if (e.Members)
                cls = e.Members;
        const TCodeType* ancestor = cls ? AncestorOf(*cls) : nullptr;
        if (i < end && IsNameToken(tokens[i].Kind)) {
            const auto found =
                ancestor ? MembersNamed(*ancestor, src.TextOf(tokens[i])) : std::vector<const TCodeSymbol*>{};
            v = ValueOf(found.empty() ? nullptr : found.front());
            ++i;
        } else {
            v.Type = ancestor;
        }
    } else if (IsNameToken(tokens[i].Kind) || tokens[i].Kind == tk::String) {
        const TScopeEntry* from = nullptr;
        const auto found = Lookup(chain, src.TextOf(tokens[i]), &from);
        const TCodeSymbol* symbol = found.empty() ? nullptr : found.front();
        // A member of the class of a method, or of a `with`, sees the arguments that its type was specialised with.
        const bool member = symbol && from && from->Members && !from->Scope;
        v = ValueOf(symbol, member ? ArgsFor(from->Members, from->Args, symbol->Owner) : nullptr);
        ++i;
    } else {
        return {};
    }
    while (i < end) {
        const auto k = tokens[i].Kind;
        if (k == '.') {
            ++i;
            if (i >= end || !IsNameToken(tokens[i].Kind))
                return {};
            const auto name = src.TextOf(tokens[i]);
            std::vector<const TCodeSymbol*> found;
            TBound of{v.Type, v.Args};
            if (v.Namespace)
                found = v.Namespace->Interface.FindAll(name);
            else if (v.Type) {
                // `P.Field` for a pointer to a record, `C.Create` for a class reference.
                if (of.Type->Kind == TTypeKind::Pointer)
                    of = ResolveBound(of.Type->Target, UnitIn(*of.Type), of.Args);
                if (of.Type && of.Type->Kind == TTypeKind::ClassRef)
                    of = ResolveBound(of.Type->Target, UnitIn(*of.Type), of.Args);
                if (of.Type)
                    found = MembersNamed(*of.Type, name);
            }
            std::erase_if(found, [&](auto* s) { return !Visible(*s, viewer); });
            const TCodeSymbol* member = found.empty() ? nullptr : found.front();
            v = ValueOf(member, member && of.Type ? ArgsFor(of.Type, of.Args, member->Owner) : nullptr);
            // `TStringList.Create` makes a TStringList, whichever ancestor declared the constructor.
            if (member && member->Routine && member->Routine->Kind == TRoutineKind::Constructor && of.Type &&
                of.Type->IsStructured()) {
                v.Type = of.Type;
                v.Args = of.Args;
            }
            if (!v.Type && !v.Namespace)
                return {};
            ++i;
        } else if (k == '[') {
            // Past the brackets.
            int depth = 0;
            while (i < end) {
                if (tokens[i].Kind == '[')
                    ++depth;
                if (tokens[i].Kind == ']' && --depth == 0)
                    break;
                ++i;
            }
            ++i;
            const TCodeType* t = v.Type;
            // `L.Strings[0]`: an array property's index gives the property's own type.
            const bool arrayProperty =
                v.Symbol && v.Symbol->Kind == TSymbolKind::Property && !v.Symbol->Indexes.empty();
            v.Symbol = nullptr;
            v.TypeName = false;
            if (!t)
                return {};
            if (arrayProperty)
                continue;
            TBound element;
            if (t->Kind == TTypeKind::Array || t->Kind == TTypeKind::Pointer) {
                element = ResolveBound(t->Target, UnitIn(*t), v.Args);
            } else if (t->IsStructured()) {
                // The default array property, of the type or of an ancestor.
                const TCodeSymbol* indexed = nullptr;
                for (const TCodeType* level = t; level && !indexed; level = AncestorOf(*level))
                    for (const auto& m : level->Members)
                        if (m.Kind == TSymbolKind::Property && m.DefaultProperty)
                            indexed = &m;
                if (indexed)
                    element = TypeOfBound(*indexed, ArgsFor(t, v.Args, indexed->Owner));
            }
            v.Type = element.Type;
            v.Args = element.Args;
            if (!v.Type)
                return {};
        } else if (k == '^') {
            ++i;
            if (!v.Type || v.Type->Kind != TTypeKind::Pointer)
                return {};
            const TBound target = ResolveBound(v.Type->Target, UnitIn(*v.Type), v.Args);
            v.Type = target.Type;
            v.Args = target.Args;
            v.Symbol = nullptr;
        } else if (k == '(') {
            int depth = 0;
            while (i < end) {
                if (tokens[i].Kind == '(')
                    ++depth;
                if (tokens[i].Kind == ')' && --depth == 0)
                    break;
                ++i;
            }
            ++i;
            // A cast keeps the type; a call has the result already; a procedural variable gives its result.
            if (v.TypeName) {
                v.TypeName = false;
            } else if (v.Type && v.Type->Kind == TTypeKind::Procedural && v.Type->Signature) {
                const TBound result = ResolveBound(v.Type->Signature->Result, UnitIn(*v.Type), v.Args);
                v.Type = result.Type;
                v.Args = result.Args;
            }
            v.Symbol = nullptr;
        } else {
            return {};
        }
    }
    return v;
}

// Questions at a position

TPositionAnswer TResolver::At(int position) {
    TPositionAnswer answer;
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    position = std::clamp(position, 0, int(src.Text().size()));
    if (src.InCommentOrString(position))
        return answer;

    size_t end = src.TokenAt(position);  // tokens before the position: [0, end)
    // A name that the position is inside or at the end of is the partial name.
    if (end > 0 && IsNameToken(tokens[end - 1].Kind) && tokens[end - 1].End >= position) {
        answer.Partial =
            std::string(src.Text().substr(size_t(tokens[end - 1].Pos), size_t(position - tokens[end - 1].Pos)));
        --end;
    } else if (end > 0 && tokens[end - 1].End > position) {
        return answer;  // inside a number or a symbol
    }
    const auto chain = ScopeChain(position, end);
    answer.Scopes = int(chain.size());
    const TCodeType* viewer = nullptr;
    for (const auto& e : chain)
        if (e.Members && !e.Scope)
            viewer = e.Members;

    bool inBody = false;
    for (auto* b : FUnit.Bodies) {
        const auto& r = *b->Routine;
        if (r.BodyBegin && int(r.BodyBegin) < position && (r.BodyEnd == 0 || position <= int(r.BodyEnd)))
            inBody = true;
    }

    // After a dot: members.
    if (end > 0 && tokens[end - 1].Kind == '.') {
        answer.Kind = TPositionKind::Member;
        const size_t first = ExpressionStart(end - 1);
        const TValue v = Evaluate(chain, first, end - 1);
        answer.Symbol = v.Symbol;
        if (v.Namespace) {
            for (const auto& s : v.Namespace->Interface.Symbols)
                answer.Symbols.push_back(&s);
        } else if (v.Type) {
            const TCodeType* t = v.Type;
            answer.Symbols = Members(*t, viewer, v.TypeName && t->Kind != TTypeKind::Enumeration && false);
        }
        return answer;
    }

    // Inside a call's brackets.
    {
        int depth = 0, commas = 0;
        for (size_t i = end; i > 0; --i) {
            const auto& t = tokens[i - 1];
            const auto k = t.Kind;
            if (k == ')' || k == ']')
                ++depth;
            else if (k == '[' && depth > 0)
                --depth;
            else if (k == '[')
                break;
            else if (k == '(' && depth > 0)
                --depth;
            else if (k == '(') {
                const size_t calleeEnd = i - 1;
                const size_t calleeStart = ExpressionStart(calleeEnd);
                if (calleeStart == calleeEnd)
                    break;
                // The callee's last name, with its overloads.
                std::vector<const TCodeSymbol*> overloads;
                const auto& last = tokens[calleeEnd - 1];
                if (IsNameToken(last.Kind)) {
                    const auto name = src.TextOf(last);
                    if (calleeEnd - calleeStart >= 3 && tokens[calleeEnd - 2].Kind == '.') {
                        const TValue owner = Evaluate(chain, calleeStart, calleeEnd - 2);
                        if (owner.Namespace)
                            overloads = owner.Namespace->Interface.FindAll(name);
                        else if (owner.Type)
                            overloads = MembersNamed(*owner.Type, name);
                    } else if (calleeStart == calleeEnd - 2 && tokens[calleeStart].Kind == tk::Inherited) {
                        const TValue owner = Evaluate(chain, calleeStart, calleeStart + 1);
                        if (owner.Type)
                            overloads = MembersNamed(*owner.Type, name);
                    } else {
                        overloads = Lookup(chain, name);
                    }
                }
                std::erase_if(overloads, [](auto* s) { return s->Kind != TSymbolKind::Routine; });
                if (overloads.empty())
                    break;
                answer.Kind = TPositionKind::Argument;
                answer.Proc = overloads.front();
                answer.Overloads = std::move(overloads);
                answer.ParamIndex = commas;
                answer.ParamStarts = ArgumentStarts(i - 1);
                break;
            } else if (k == ',' && depth == 0)
                ++commas;
            else if (depth == 0 &&
                     (k == ';' || k == tk::Begin || k == tk::End || IsWord(src, t, "then") || IsWord(src, t, "do")))
                break;
        }
    }

    const TToken before = end > 0 ? tokens[end - 1].Kind : tk::EndOfFile;
    if (answer.Kind != TPositionKind::Argument) {
        if (inBody) {
            const bool statementStart =
                before == ';' || before == tk::Begin || before == tk::Try || before == tk::Repeat ||
                (end > 0 && (IsWord(src, tokens[end - 1], "do") || IsWord(src, tokens[end - 1], "then") ||
                             IsWord(src, tokens[end - 1], "else") || IsWord(src, tokens[end - 1], "finally") ||
                             IsWord(src, tokens[end - 1], "except")));
            answer.Kind = statementStart ? TPositionKind::Stmt : TPositionKind::Expr;
        } else if (before == ':') {
            answer.Kind = TPositionKind::Type;
        } else if (before == '=') {
            // In a type section a type follows; in a constant section a value.
            answer.Kind = TPositionKind::ConstExpr;
            for (size_t i = end; i > 0; --i) {
                const auto k = tokens[i - 1].Kind;
                if (k == tk::Type) {
                    answer.Kind = TPositionKind::Type;
                    break;
                }
                if (k == tk::Const || k == tk::Var || k == tk::Begin || k == tk::Implementation)
                    break;
            }
        } else {
            // Between declarations: a class body or a section.
            int depth = 0;
            answer.Kind = TPositionKind::Section;
            for (size_t i = end; i > 0; --i) {
                const auto k = tokens[i - 1].Kind;
                if (k == tk::End)
                    ++depth;
                else if ((k == tk::Class || k == tk::Record || k == tk::Object || k == tk::Interface) && i >= 2 &&
                         (tokens[i - 2].Kind == '=' || tokens[i - 2].Kind == tk::Packed) && tokens[i].Kind != ';' &&
                         tokens[i].Kind != tk::Of) {
                    if (depth == 0) {
                        answer.Kind = TPositionKind::ClassDecl;
                        break;
                    }
                    --depth;
                } else if (k == tk::Implementation || k == tk::Interface || k == tk::Begin)
                    break;
            }
            // The heading of a routine's implementation: the unit's own types whose methods it may implement.
            const bool heading = before == tk::Procedure || before == tk::Function || before == tk::Constructor ||
                                 before == tk::Destructor;
            if (answer.Kind == TPositionKind::Section && heading && position >= FUnit.ImplementationPos) {
                answer.Kind = TPositionKind::ProcDecl;
                for (const auto* scope : {&FUnit.Unit->Interface, &FUnit.Unit->Implementation})
                    for (const auto& s : scope->Symbols)
                        if (s.IsType() && s.Definition && s.Definition->IsStructured() &&
                            std::ranges::any_of(s.Definition->Members,
                                                [](const TCodeSymbol& m) { return m.Kind == TSymbolKind::Routine; }))
                            answer.Symbols.push_back(&s);
            }
            return answer;
        }
    }

    // Everything in scope, innermost first; a type position takes only types and units.
    const bool typesOnly = answer.Kind == TPositionKind::Type;
    auto add = [&](const TCodeSymbol& s) {
        if (s.Routine && !s.Routine->ClassPath.empty() && !s.Owner)
            return;
        if (typesOnly && !s.IsType() && s.Kind != TSymbolKind::Unit)
            return;
        answer.Symbols.push_back(&s);
    };
    for (const auto& e : chain) {
        if (e.Scope && e.Scope != &FUnit.Unit->Interface && e.Scope != &FUnit.Unit->Implementation)
            for (const auto& s : e.Scope->Symbols)
                add(s);
        if (e.Members)
            for (auto* m : Members(*e.Members, viewer))
                add(*m);
    }
    const TCodeUnit& unit = *FUnit.Unit;
    if (position >= FUnit.ImplementationPos)
        for (const auto& s : unit.Implementation.Symbols)
            add(s);
    for (const auto& s : unit.Interface.Symbols)
        add(s);
    add(unit.Symbol);
    auto usedUnits = [&](const std::vector<TUsedUnit>& uses) {
        for (auto it = uses.rbegin(); it != uses.rend(); ++it)
            if (const TCodeUnit* used = FindUnit(it->Name)) {
                add(used->Symbol);
                for (const auto& s : used->Interface.Symbols)
                    add(s);
            }
    };
    if (position >= FUnit.ImplementationPos)
        usedUnits(unit.Implementation.Uses);
    usedUnits(unit.Interface.Uses);
    if (!SameIdent(unit.Name, "System"))
        if (const TCodeUnit* system = FindUnit("System"))
            for (const auto& s : system->Interface.Symbols)
                add(s);
    return answer;
}

std::vector<int> TResolver::ArgumentStarts(size_t open) const {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    std::vector<int> starts{tokens[open].Pos};
    auto ends = [&](size_t j) {
        if (j >= tokens.size())
            return true;
        const auto& t = tokens[j];
        return t.Kind == ')' || t.Kind == ';' || t.Kind == tk::Begin || t.Kind == tk::End || IsWord(src, t, "then") ||
               IsWord(src, t, "do");
    };
    for (size_t j = open + 1;; ++j) {
        // `j` is where an argument starts; one not typed yet starts right after its bracket or comma.
        if (ends(j) || tokens[j].Kind == ',') {
            const bool emptyCall = j == open + 1 && j < tokens.size() && tokens[j].Kind == ')';
            if (!emptyCall)
                starts.push_back(tokens[j - 1].End);
            if (j >= tokens.size() || tokens[j].Kind != ',')
                break;
            continue;
        }
        starts.push_back(tokens[j].Pos);
        int depth = 0;
        for (; j < tokens.size(); ++j) {
            const auto k = tokens[j].Kind;
            if (k == '(' || k == '[')
                ++depth;
            else if (depth > 0 && (k == ')' || k == ']'))
                --depth;
            else if (depth == 0 && (k == ',' || ends(j)))
                break;
        }
        if (j >= tokens.size() || tokens[j].Kind != ',')
            break;
    }
    return starts;
}

std::vector<const TCodeSymbol*> TResolver::Find(std::string_view name, int position) {
    const auto chain = ScopeChain(position, FUnit.Tokens->TokenAt(position));
    return Lookup(chain, name);
}

const TCodeSymbol* TResolver::SymbolAt(int position) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    size_t i = src.TokenAt(position);
    // The name that holds the position or ends at it.
    if (i < tokens.size() && tokens[i].Pos == position && IsNameToken(tokens[i].Kind))
        ++i;
    if (i == 0 || !IsNameToken(tokens[i - 1].Kind) || tokens[i - 1].End < position)
        return nullptr;
    const size_t end = i;
    const auto chain = ScopeChain(position, end - 1);
    const size_t first = ExpressionStart(end);
    if (end - first >= 3 && tokens[end - 2].Kind == '.') {
        const TValue owner = Evaluate(chain, first, end - 2);
        const auto name = src.TextOf(tokens[end - 1]);
        std::vector<const TCodeSymbol*> found;
        if (owner.Namespace)
            found = owner.Namespace->Interface.FindAll(name);
        else if (owner.Type)
            found = MembersNamed(*owner.Type, name);
        return found.empty() ? nullptr : found.front();
    }
    const auto found = Lookup(chain, src.TextOf(tokens[end - 1]));
    return found.empty() ? nullptr : found.front();
}

}  // namespace pellam::semantics
