// The resolver's knowledge of names and types: units, type references with their generic arguments, ancestors,
// helpers, members and their visibility.
#include <algorithm>

#include "base/Text.h"
#include "pellam/source-model/semantics/Intrinsics.h"
#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/ResolverDepth.h"

namespace pellam::semantics {

using namespace ormic::insight;

namespace {

/// Whether two methods take the same parameters, as an override takes those of the method it overrides.
bool SameParameters(const TCodeSymbol& one, const TCodeSymbol& other) {
    // Both symbols must have a Routine; the check in MembersNamed sees to that before it calls.
    // Types are compared by their text and not resolved, so an alias and its target count as
    // different. Parameter names and default values play no part.
    const std::vector<TCodeParam> left = ParamsOf(*one.Routine, one.Unit);
    const std::vector<TCodeParam> right = ParamsOf(*other.Routine, other.Unit);
    return std::ranges::equal(left, right, [](const TCodeParam& a, const TCodeParam& b) {
        return a.Mode == b.Mode && a.OpenArray == b.OpenArray && SameText(TypeText(a.Type), TypeText(b.Type));
    });
}

/// The name without generic arguments: "TList<Integer>" gives "TList".
std::string_view BaseName(std::string_view name) {
    // The result is a view into the argument's characters, so the string it came from must outlive
    // it.
    const auto angle = name.find('<');
    return angle == std::string_view::npos ? name : name.substr(0, angle);
}

/// The arguments written in a specialisation, outermost level only: "TMap<string, TList<Integer>>" gives "string" and
/// "TList<Integer>"; none for a name without them or with unbalanced brackets.
std::vector<std::string> GenericArguments(std::string_view name) {
    std::vector<std::string> args;
    const auto open = name.find('<');
    // A '<' was found, so the name isn't empty and back() is valid.
    if (open == std::string_view::npos || name.back() != '>')
        return args;
    int depth = 0;
    size_t from = open + 1;
    // The last character, the closing '>', stays out of the loop. In "TMap<string,
    // TList<Integer>>" the comma at index 11 is at depth 0 and ends "string"; the inner brackets
    // take depth to 1 and back to 0, and the rest becomes "TList<Integer>" after the loop. In
    // "A<B>.C<D>" the first '>' takes depth below zero, so there are no arguments.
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
    // The last argument has no comma after it. With nothing between the brackets, as in "TFoo<>",
    // this still adds one empty argument, so the count is 1 and not 0.
    args.emplace_back(Trim(name.substr(from, name.size() - 1 - from)));
    return args;
}

/// Whether a symbol is what a reference with that many generic arguments names: any symbol for none, else a generic
/// type with as many parameters.
bool HasArity(const TCodeSymbol& symbol, size_t arity) {
    // Arity 0 means that no arguments were written, and a generic type passes then too: the filter
    // tells types apart only when the reference has arguments.
    return arity == 0 || (symbol.IsType() && symbol.Definition && symbol.Definition->GenericParams.size() == arity);
}

/// The unit that declares a type; for a type written in place, that of its members, if it has any.
const TCodeUnit* UnitOf(const TCodeType& type) {
    // Null when the type has neither a symbol nor members. UnitIn then falls back on the
    // resolver's own unit, while ArgsFor hands the null on as the context, in which no name
    // resolves.
    if (type.Symbol)
        return type.Symbol->Unit;
    return type.Members.empty() ? nullptr : type.Members.front().Unit;
}

}  // namespace

// Replaces whole words in one pass: "TMap<K, TList<V>>" with K = string and V = Integer gives
// "TMap<string, TList<Integer>>". What was put in isn't scanned again, so arguments that
// themselves mention K or V, as in K = V and V = K, don't get replaced twice.
std::string BindTypeArguments(std::string text, const std::vector<std::pair<std::string, std::string>>& arguments) {
    auto isWordChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    std::string bound;
    for (size_t i = 0; i < text.size();) {
        if (!isWordChar(text[i]) || (i > 0 && isWordChar(text[i - 1]))) {
            bound += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        const std::string_view word = std::string_view(text).substr(i, end - i);
        const auto argument = std::ranges::find_if(arguments, [&](const auto& a) { return SameIdent(a.first, word); });
        // A parameter whose argument has no text keeps its own name, so the result never loses a
        // word.
        bound += argument != arguments.end() && !argument->second.empty() ? argument->second : std::string(word);
        i = end;
    }
    return bound;
}

// Forward declarations go only if some type in the list is not one; a type known by its forward
// declaration alone stays. Symbols that aren't types are left as they are, and the order of the
// rest is kept.
void DropForwardDeclarations(std::vector<const TCodeSymbol*>& found) {
    auto forward = [](const TCodeSymbol* s) { return s->IsType() && s->Definition && s->Definition->Forward; };
    const bool full = std::ranges::any_of(found, [&](const TCodeSymbol* s) { return s->IsType() && !forward(s); });
    if (full)
        std::erase_if(found, forward);
}

// The resolver's own unit is answered without a lookup. Any other is asked for once and kept in
// FUnits under its normalised name, a failed lookup as a null entry too, so a missing unit isn't
// searched for again at each reference. The pointer returned belongs to that entry; callers must
// not free it.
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

// Searches in stages and stops at the first that has the name: the unit's own declarations, its
// own name, the units it uses, System, then the intrinsics. Without `own` the implementation
// section and its uses are left out, as for a view from another unit. `seenFrom` limits the unit's
// own declarations to those in scope at a position.
std::vector<const TCodeSymbol*> TResolver::LookupInUnit(const TCodeUnit& unit, std::string_view name, bool own,
                                                        size_t arity, const TScopeEntry* seenFrom) {
    std::vector<const TCodeSymbol*> found;
    // A routine with a class path but no owner doesn't answer to its bare name; Lookup filters its
    // scopes in the same way.
    auto add = [&](std::vector<const TCodeSymbol*> more) {
        for (auto* s : more)
            if (!(s->Routine && !s->Routine->ClassPath().empty() && !s->Owner) && HasArity(*s, arity))
                found.push_back(s);
    };
    // Later declarations hide earlier ones, so the implementation comes first.
    if (own)
        add(unit.Implementation.FindAll(name));
    add(unit.Interface.FindAll(name));
    // This must come before the forward declarations are dropped: if the full declaration lies
    // below the visible part, it goes first and the forward one above it remains as the answer.
    if (seenFrom)
        std::erase_if(found, [&](const TCodeSymbol* s) { return !InScope(*seenFrom, *s); });
    DropForwardDeclarations(found);
    if (!found.empty())
        return found;
    // A unit's name takes no generic arguments, so a reference that has some can't mean the unit.
    if (arity == 0 && SameIdent(name, unit.Name))
        return {&unit.Symbol};
    // The guard starts here, so what the unit itself declares is still found at the depth limit;
    // only the search in other units is given up.
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return {};
    auto search = [&](const std::vector<TUsedUnit>& uses) {
        // The last unit in the list wins: with `uses A, B`, both declaring Foo, B's is found and A
        // isn't read. Since the loop also tests `found`, the search of the interface's uses does
        // nothing once the implementation's uses gave a result.
        for (auto it = uses.rbegin(); it != uses.rend() && found.empty(); ++it) {
            // The name of a used unit stands for the unit itself, and its interface isn't searched
            // for that name. If the unit can't be found, the search goes on with those listed
            // before it.
            if (arity == 0 && SameIdent(it->Name, name)) {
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
    // System is used by every unit without being named. For System itself the step is skipped, as
    // its interface was searched at the start.
    if (found.empty() && !SameIdent(unit.Name, "System"))
        if (const TCodeUnit* system = FindUnit("System"))
            add(system->Interface.FindAll(name));
    // What the compiler knows by itself comes last: any declaration of the name hides it.
    if (found.empty())
        add(IntrinsicRoutines().Interface.FindAll(name));
    DropForwardDeclarations(found);
    return found;
}

// Takes a reference one step: the result may itself be an alias, which Resolve and ResolveBound
// follow. A type written in place wins over a name, and a name without a context gives null.
const TCodeType* TResolver::ResolveDirect(const TTypeRef& ref, const TCodeUnit* context) {
    TDepthGuard guard(FDepth);
    if (guard.Exceeded())
        return nullptr;
    const TCodeType* type = ref.Inline.get();
    if (!type && !ref.Name.empty() && context) {
        std::string_view name = BaseName(ref.Name);
        // Only a generic with as many parameters answers `TList<T>`; while the unit that declares it is not read,
        // the reference names nothing.
        const size_t arity = GenericArguments(ref.Name).size();
        // "Unit.Type", "TOuter.TInner" or both.
        const TCodeType* outer = nullptr;
        const TCodeUnit* unit = context;
        bool first = true;
        // Takes the name part by part. For "Unit1.TOuter.TInner" the first part sets `unit`, the
        // second is found in that unit's interface and sets `outer`, and the third is looked up
        // among the members of `outer`. A part that isn't found makes the whole reference null.
        while (!name.empty()) {
            const auto dot = name.find('.');
            const std::string_view part = name.substr(0, dot);
            // Generic arguments belong to the last part: in "TOuter.TInner<T>" TOuter may have any
            // arity, while TInner must have one parameter.
            const size_t partArity = dot == std::string_view::npos ? arity : 0;
            const TCodeSymbol* symbol = nullptr;
            if (outer) {
                for (auto* m : MembersNamed(*outer, part))
                    if (m->IsType() && HasArity(*m, partArity))
                        symbol = m;
            } else {
                // The first part sees all that the context unit sees, its implementation and uses
                // included. After a unit qualifier, only that unit's interface counts, not what it
                // uses in turn.
                for (auto* s :
                     first ? LookupInUnit(*unit, part, unit == context, partArity) : unit->Interface.FindAll(part))
                    if ((s->IsType() || s->Kind == TSymbolKind::Unit) && HasArity(*s, partArity)) {
                        symbol = s;
                        break;
                    }
            }
            // `string` is a reserved word, not a declared type: with long strings on, as projects have them, it is
            // the System unit's AnsiString.
            if (!symbol && first && dot == std::string_view::npos && SameIdent(part, "string"))
                for (auto* s : LookupInUnit(*unit, "AnsiString", unit == context))
                    if (s->IsType()) {
                        symbol = s;
                        break;
                    }
            first = false;
            if (!symbol)
                return nullptr;
            if (symbol->Kind == TSymbolKind::Unit) {
                // A unit only qualifies what follows it; a reference that ends with the unit's
                // name is no type.
                unit = symbol->Unit;
                if (!unit || dot == std::string_view::npos)
                    return nullptr;
            } else {
                outer = symbol->Definition.get();
                if (!outer)
                    return nullptr;
                // Lookups among members or straight in an interface don't drop forward
                // declarations, so one can arrive here. If no full declaration turns up, the
                // forward one is kept.
                if (outer->Forward && symbol->Unit) {
                    // The full declaration comes later in the same section.
                    for (auto* s : LookupInUnit(*symbol->Unit, symbol->Name, true, partArity))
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

// Follows aliases to the type behind them. Where a target can't be resolved, the result is the
// last alias reached and not null, so a caller may still get a type of kind Alias. Generic
// arguments are not tracked here; ResolveBound does that.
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

// Unlike UnitOf, this doesn't give null for a type that has neither symbol nor members: the
// resolver's own unit stands in.
const TCodeUnit* TResolver::UnitIn(const TCodeType& type) const {
    const TCodeUnit* unit = UnitOf(type);
    return unit ? unit : FUnit.Unit.get();
}

// Resolves like Resolve, but also returns what the generic's parameters stand for. For `TPoints =
// TList<TPoint>` the first step finds the alias, and the second finds TList and binds its T to
// TPoint. An alias whose target can't be resolved gives an empty result here, as does a chain
// longer than MaxDepth.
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
        // Parameters are tried before declared types, so a parameter T hides a type called T. Its
        // bound was resolved where the argument was written and is returned as it is: looking the
        // name up again in this context could find another type or none.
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
            for (size_t i = 0; i < written.size() && i < type->GenericParams.size(); ++i) {
                // The argument is resolved in the unit and with the arguments of the reference, so
                // this must run before `context` and `inForce` move on to the alias's own.
                TGenericArg arg{type->GenericParams[i],
                                ResolveBound({.Name = written[i], .Inline = {}}, context, inForce), written[i]};
                // `TList<T>` inside a generic: what its own T stands for.
                if (inForce) {
                    std::vector<std::pair<std::string, std::string>> outer;
                    for (const auto& each : *inForce)
                        outer.emplace_back(each.Name, each.Written);
                    arg.Written = BindTypeArguments(arg.Written, outer);
                }
                bound->push_back(std::move(arg));
            }
            own = std::move(bound);
        }
        if (type->Kind != TTypeKind::Alias || type->Target.Empty())
            return {type, own};
        // `TPoints = TList<TPoint>`, `TFoo<T> = TBar<T>`: the alias's target, in the unit that declares it.
        current = type->Target;
        if (type->Symbol && type->Symbol->Unit)
            context = type->Symbol->Unit;
        // The alias's target sees the alias's own parameters alone. For `TFoo<T> = TBar<T>` and
        // "TFoo<Integer>", T is Integer in the next step, whatever T meant where the reference
        // stood.
        inForce = own;
    }
    return {};
}

// As TypeOf, but with the arguments of the generic that holds the symbol: with T bound to Integer,
// a function whose result is T gives Integer. The kinds that go to TypeOf come back without
// arguments, as does a property redeclared without a type.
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

// Carries the arguments from a value's type up to the ancestor that declares a member. With
// `TIntList = class(TList<Integer>)` and TList as the owner, one step gives T = Integer. Null
// means either that the owner takes no arguments or that it wasn't reached; the implied TObject
// isn't followed, as it has none to pass on.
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
        // Wrapping the definition as a type written in place skips the name lookup but still lets
        // Resolve follow it if it is an alias.
        case TSymbolKind::Type: return Resolve({.Name = {}, .Inline = symbol.Definition}, symbol.Unit);
        case TSymbolKind::Routine: return symbol.Routine ? Resolve(symbol.Routine->Result, symbol.Unit) : nullptr;
        case TSymbolKind::EnumValue:
            // An enumeration's value that has no type of its own has the enumeration that owns it.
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
    // A written ancestor that can't be resolved gives null and not TObject, so a lookup ends
    // there. A type that names itself gives null too, but a longer cycle isn't caught here: loops
    // over ancestors must have their own limit, as those in this class do.
    if (!type.Ancestor.Empty()) {
        const TCodeType* ancestor = Resolve(type.Ancestor, unit);
        return ancestor == &type ? nullptr : ancestor;
    }
    // Classes alone have an implied root. TObject is left out, since it would be its own ancestor.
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
        // Set before collecting, because resolving a helper's target can look up members and come
        // back here. Such a call then uses the helpers gathered so far and doesn't start the
        // collection over.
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
        // The order of FHelpers is the order of precedence: the unit's own sections, then the used
        // units from the last to the first, then System. Changing it changes which helper is in
        // force.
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
    // The first entry that fits wins. A class also takes a helper written for one of its
    // ancestors; other types need one for exactly that type.
    for (const auto& [helper, helped] : FHelpers)
        if (helped == &type || (type.Kind == TTypeKind::Class && DescendsFrom(&type, helped)))
            return helper;
    return nullptr;
}

// Gives the members a name can mean, nearest level first, without regard to visibility.
// `withHelpers` is false when a helper asks for the members of the type it helps.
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
        // A method that an override found already overrides stands as that override.
        const auto overridden = [&](const TCodeSymbol* m) {
            // If TChild overrides Foo(Integer) of TBase, the climb to TBase leaves out that Foo
            // but still adds a Foo(string) overload. This relies on descendants being added to
            // `found` before their ancestors.
            return m->Routine && m->Routine->Dispatch != TDispatch::Static &&
                   std::ranges::any_of(found, [&](const TCodeSymbol* s) {
                       return s->Routine && s->Routine->Dispatch == TDispatch::Override && SameParameters(*s, *m);
                   });
        };
        // Overloads go on into the ancestors, and so does an override, which keeps the overloads of the method that
        // it overrides; anything else of the name hides theirs.
        bool hides = false;
        for (auto* m : level->FindMembers(name)) {
            hides = hides || !m->Routine || !(m->Routine->Overload || m->Routine->Dispatch == TDispatch::Override);
            if (!overridden(m))
                found.push_back(m);
        }
        if (hides)
            break;
        if (level->Kind == TTypeKind::ClassHelper || level->Kind == TTypeKind::RecordHelper) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            // Helpers are off for this call: the helper in force for that type may be this very
            // one, and its members would be found a second time.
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

// A type counts as its own descendant. Types are compared by address, so both must come from the
// same model; a null type gives false.
bool TResolver::DescendsFrom(const TCodeType* type, const TCodeType* ancestor) {
    for (int i = 0; type && i < MaxDepth; ++i, type = AncestorOf(*type))
        if (type == ancestor)
            return true;
    return false;
}

bool TResolver::Visible(const TCodeSymbol& member, const TCodeType* viewer, const TCodeType* through) {
    const TCodeUnit* here = FUnit.Unit.get();
    const bool sameUnit = member.Unit == here;
    // Without a value named, the member is reached through the viewer itself, as an unqualified
    // name in a method is.
    if (!through)
        through = viewer;
    switch (member.Visibility) {
        // The test of `viewer` matters: outside any class it is null, and a member without an
        // owner would otherwise match it.
        case TVisibility::StrictPrivate: return viewer && viewer == member.Owner;
        case TVisibility::Private: return sameUnit || (viewer && viewer == member.Owner);
        // Only in a descendant's methods, and through a value of that descendant's line: itself, an ancestor or a
        // descendant of it, never a sibling.
        case TVisibility::StrictProtected:
            return viewer && DescendsFrom(viewer, member.Owner) && through &&
                   (DescendsFrom(through, viewer) || DescendsFrom(viewer, through));
        // Beyond its own unit, through a descendant that this unit declares, as a method's `Self` is; not through
        // the ancestor or a sibling that another unit declares.
        case TVisibility::Protected:
            // Say TChild, declared here, descends from TBase of another unit. Outside any method,
            // TBase's protected members are visible through a TChild value, as TChild's unit is
            // this one, but not through a TBase value.
            return sameUnit || (through && DescendsFrom(through, member.Owner) &&
                                (through == viewer || (through->Symbol && through->Symbol->Unit == here)));
        default: return true;
    }
}

std::vector<const TCodeSymbol*> TResolver::Members(const TCodeType& type, const TCodeType* viewer, bool staticOnly,
                                                   const TCodeType* through) {
    return MembersOf(type, viewer, staticOnly, true, through);
}

// Lists members level by level, the helper's first. Unlike MembersNamed it hides nothing by name,
// so an overridden method appears along with its override. `staticOnly` leaves out instance fields
// alone; methods and properties stay.
std::vector<const TCodeSymbol*> TResolver::MembersOf(const TCodeType& type, const TCodeType* viewer, bool staticOnly,
                                                     bool withHelpers, const TCodeType* through) {
    std::vector<const TCodeSymbol*> members;
    if (const TCodeType* helper = withHelpers ? ActiveHelper(type) : nullptr)
        for (const auto& m : helper->Members)
            if (Visible(m, viewer) && !(staticOnly && m.Kind == TSymbolKind::Field && !m.ClassMember))
                members.push_back(&m);
    const TCodeType* level = &type;
    std::vector<const TCodeType*> seen;
    // Levels are reached through pointers and class references as well as ancestors, so a type
    // that leads back to itself is caught by `seen`.
    for (int i = 0; level && i < MaxDepth && std::ranges::find(seen, level) == seen.end(); ++i) {
        seen.push_back(level);
        const TCodeType* members_of = level;
        if (members_of->Kind == TTypeKind::ClassRef) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            members_of = Resolve(level->Target, unit);
            if (!members_of)
                break;
            level = members_of;
            // A class reference has no instance behind it, so from here up through all the
            // ancestors instance fields are left out.
            staticOnly = true;
        }
        if (level->Kind == TTypeKind::Pointer) {  // `P.Field` for a pointer to a record
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            // The target goes through the same checks from the top, so a pointer to a pointer is
            // followed too, and an unresolved target ends the loop.
            level = Resolve(level->Target, unit);
            continue;
        }
        if (!level->IsStructured() && level->Kind != TTypeKind::Enumeration)
            break;
        // The members of each ancestor are reached through the value, whose type is the first structured level.
        if (!through)
            through = level;
        for (const auto& m : level->Members) {
            if (!Visible(m, viewer, through))
                continue;
            if (staticOnly && (m.Kind == TSymbolKind::Field && !m.ClassMember))
                continue;
            members.push_back(&m);
        }
        if (level->Kind == TTypeKind::ClassHelper || level->Kind == TTypeKind::RecordHelper) {
            const TCodeUnit* unit = level->Symbol ? level->Symbol->Unit : nullptr;
            // With helpers off, this helper isn't listed again through the type it helps. The null
            // `through` lets the call take the helped type as the one that its members are reached
            // by.
            if (const TCodeType* helped = Resolve(level->HelperFor, unit))
                for (auto* m : MembersOf(*helped, viewer, staticOnly, false, nullptr))
                    members.push_back(m);
        }
        if (level->Kind == TTypeKind::Enumeration)
            break;
        level = AncestorOf(*level);
    }
    return members;
}

const TCodeType* TResolver::ClassOf(const std::string& path, const TCodeUnit* context) {
    // An empty path belongs to a routine outside any class and gives null. A path such as
    // "TOuter.TInner" is taken apart by ResolveDirect.
    return path.empty() ? nullptr : Resolve({.Name = path, .Inline = {}}, context);
}

}  // namespace pellam::semantics
