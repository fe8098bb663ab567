// The resolver's scopes at a position: the routines and bodies that hold it, the chain of scopes from the innermost
// outwards (with, exception handlers, locals, the class of a method, the unit and the ones it uses), and what of a
// scope is visible there.
#include <algorithm>
#include <limits>

#include "pellam/source-model/semantics/Resolver.h"

namespace pellam::semantics {

using namespace ormic::insight;

std::vector<const TCodeSymbol*> TResolver::BodiesAt(int position) {
    auto holds = [position](const TCodeSymbol& b) {
        const auto& r = *b.Routine;
        return int(r.DeclBegin) <= position && (r.BodyEnd == 0 || position <= int(r.BodyEnd));
    };
    std::vector<const TCodeSymbol*> bodies;
    for (auto* b : FUnit.Bodies)
        if (holds(*b))
            bodies.push_back(b);
    // Outermost first.
    std::ranges::stable_sort(bodies, {}, [](const TCodeSymbol* b) { return b->Routine->DeclBegin; });
    // The nested routines that hold it, where the model reads them with their outer routine's locals.
    while (FUnit.ReadLocals && !bodies.empty()) {
        const TCodeScope* locals = DeclaredLocals(*bodies.back());
        if (!locals)
            break;
        const TCodeSymbol* nested = nullptr;
        for (const TCodeSymbol& s : locals->Symbols)
            if (s.Routine && s.Routine->BodyBegin && holds(s))
                nested = &s;
        if (!nested)
            break;
        bodies.push_back(nested);
    }
    return bodies;
}

std::vector<TResolver::TScopeEntry> TResolver::ScopeChain(int position, size_t firstToken) {
    std::vector<TScopeEntry> chain;
    const TCodeUnit& unit = *FUnit.Unit;
    const auto& tokens = FUnit.Tokens->Tokens();
    const std::vector<const TCodeSymbol*> bodies = BodiesAt(position);
    // `with` statements of the innermost body whose statement holds the position, innermost last: a routine's, or a
    // program's main block outside every routine.
    int bodyBegin = 0;
    if (!bodies.empty())
        bodyBegin = int(bodies.back()->Routine->BodyBegin);
    else if (FUnit.MainBlockBegin && FUnit.MainBlockBegin < position && position <= FUnit.MainBlockEnd)
        bodyBegin = FUnit.MainBlockBegin;
    if (bodyBegin && bodyBegin < position) {
        /// A `with` expression, or the exception variable of an `on E: EType do` handler (`Handler`, its name's token).
        struct TWith {
            size_t First, End;
            int Depth;
            bool Block;
            size_t Handler = 0;
        };
        std::vector<TWith> withs;
        int depth = 0;
        size_t i = FUnit.Tokens->TokenAt(bodyBegin);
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
            if (IsWord(*FUnit.Tokens, t, "on") && i + 2 < stop && IsNameToken(tokens[i + 1].Kind) &&
                tokens[i + 2].Kind == ':') {
                size_t j = i + 3;
                while (j < stop && !IsWord(*FUnit.Tokens, tokens[j], "do"))
                    ++j;
                if (j >= stop)
                    break;  // the position is inside the handler's heading
                const bool block = j + 1 < tokens.size() && tokens[j + 1].Kind == tk::Begin;
                withs.push_back({i + 3, j, block ? depth + 1 : depth, block, i + 1});
                i = j;
                continue;
            }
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
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
            outer.push_back({&ImplicitLocals(**it), nullptr, &unit, true});
            if (const TCodeScope* locals = DeclaredLocals(**it))
                outer.push_back({locals, nullptr, &unit, true});
        }
        std::vector<TScopeEntry> withScopes;
        for (const auto& w : withs) {
            if (w.Handler) {
                withScopes.push_back({&HandlerScope(w.Handler, w.First, w.End), nullptr, &unit, true});
                continue;
            }
            std::vector<TScopeEntry> evalChain = withScopes;
            std::reverse(evalChain.begin(), evalChain.end());
            evalChain.insert(evalChain.end(), outer.begin(), outer.end());
            const TValue v = Evaluate(evalChain, w.First, w.End);
            // A with whose type is unknown may hold any name, so nothing outside it can be told for sure.
            withScopes.push_back({nullptr, v.Type, &unit, true, v.Args, !v.Type});
        }
        for (auto it = withScopes.rbegin(); it != withScopes.rend(); ++it)
            chain.push_back(*it);
    }
    // Locals of the routine and of those it is nested in, then the class of the method. An outer routine's locals
    // declared after the nested one are not in scope in it.
    const TCodeType* methodClass = nullptr;
    int nestedAt = std::numeric_limits<int>::max();
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        const auto& r = *(*it)->Routine;
        chain.push_back({&ImplicitLocals(**it), nullptr, &unit, true});
        if (const TCodeScope* declared = DeclaredLocals(**it)) {
            TScopeEntry locals{declared, nullptr, &unit, true};
            locals.VisibleBefore = nestedAt;
            locals.VisibleBeforeLine = LineOfOffset(nestedAt);
            chain.push_back(std::move(locals));
        }
        // The nested routine's own name lies before its end, its locals are its own.
        nestedAt = r.BodyEnd ? int(r.BodyEnd) : std::numeric_limits<int>::max();
        if (!methodClass) {
            methodClass = (*it)->Owner ? (*it)->Owner : ClassOf(r.ClassPath(), &unit);
            if (methodClass)
                chain.push_back({nullptr, methodClass, &unit, true});
        }
    }
    // Inside a routine the unit's own declarations below the routine's end are not yet declared: a program's
    // variables after its routines belong to its main block.
    const int unitVisibleBefore = bodies.empty() || !bodies.front()->Routine->BodyEnd
                                      ? std::numeric_limits<int>::max()
                                      : int(bodies.front()->Routine->BodyEnd);
    for (const TCodeScope* scope : {&unit.Implementation, &unit.Interface}) {
        if (scope == &unit.Implementation && position < FUnit.ImplementationPos)
            continue;
        TScopeEntry declared{scope, nullptr, &unit, true};
        declared.VisibleBefore = unitVisibleBefore;
        declared.VisibleBeforeLine = LineOfOffset(unitVisibleBefore);
        chain.push_back(std::move(declared));
    }
    return chain;
}

const TCodeScope& TResolver::ImplicitLocals(const TCodeSymbol& routine) {
    const auto [found, added] = FImplicitLocals.try_emplace(&routine);
    TCodeScope& scope = found->second;
    if (!added || !routine.Routine)
        return scope;
    const TCodeRoutine& heading = *routine.Routine;
    auto add = [&](TSymbolKind kind, std::string name, TSourceSpot declared) -> TCodeSymbol& {
        TCodeSymbol& s = scope.Symbols.emplace_back();
        s.Kind = kind;
        s.Name = std::move(name);
        s.Declared = std::move(declared);
        s.Unit = routine.Unit;
        return s;
    };
    for (const TCodeParam& p : ParamsOf(heading, routine.Unit)) {
        TCodeSymbol& s = add(TSymbolKind::Parameter, p.Name, p.Declared);
        s.Mode = p.Mode;
        s.SetValue(p.Default);
        if (p.OpenArray) {
            auto array = std::make_shared<TCodeType>();
            array->Kind = TTypeKind::Array;
            array->Target = p.Type;
            array->Text = "array of " + TypeText(p.Type);
            s.Type.Inline = std::move(array);
        } else {
            s.Type = p.Type;
        }
    }
    if (!heading.Result.Empty())
        add(TSymbolKind::Variable, "Result", heading.Implementation).Type = heading.Result;
    if (!heading.ClassPath().empty())
        add(TSymbolKind::Parameter, "Self", heading.Implementation).Type.Name = heading.ClassPath();
    for (size_t i = 0; i < scope.Symbols.size(); ++i)
        scope.Index.emplace(IdentKey(scope.Symbols[i].Name), i);
    return scope;
}

std::vector<const TCodeSymbol*> TResolver::LocalsOf(const TCodeSymbol& routine) {
    std::vector<const TCodeSymbol*> locals;
    if (!routine.Routine || !routine.Routine->BodyBegin)
        return locals;
    for (const TCodeSymbol& s : ImplicitLocals(routine).Symbols)
        locals.push_back(&s);
    if (const TCodeScope* declared = DeclaredLocals(routine))
        for (const TCodeSymbol& s : declared->Symbols)
            locals.push_back(&s);
    return locals;
}

const TCodeScope* TResolver::DeclaredLocals(const TCodeSymbol& routine) {
    if (!routine.Routine)
        return nullptr;
    if (routine.Routine->Locals || !FUnit.ReadLocals || !routine.Routine->BodyBegin)
        return routine.Routine->Locals.get();
    auto [found, added] = FReadLocals.try_emplace(&routine);
    if (added)
        found->second = FUnit.ReadLocals(routine, *FUnit.Tokens, &FAwaitsUnitNames);
    return found->second.get();
}

const TCodeScope& TResolver::HandlerScope(size_t name, size_t typeFirst, size_t typeEnd) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    TCodeSymbol variable;
    variable.Kind = TSymbolKind::Variable;
    variable.Name = std::string(src.TextOf(tokens[name]));
    variable.Declared = {FUnit.Unit->FileName, src.LineOf(tokens[name].Pos), src.ColumnOf(tokens[name].Pos)};
    std::string typeName;
    for (size_t i = typeFirst; i < typeEnd; ++i)
        typeName += src.TextOf(tokens[i]);
    variable.Type.Name = typeName;
    variable.Unit = FUnit.Unit.get();
    auto& scope = FHandlerScopes.emplace_back();
    scope.Symbols.push_back(std::move(variable));
    scope.Index.emplace(IdentKey(scope.Symbols.front().Name), 0);
    return scope;
}

std::vector<const TCodeSymbol*> TResolver::Lookup(const std::vector<TScopeEntry>& chain, std::string_view name,
                                                  const TScopeEntry** from) {
    for (const auto& e : chain) {
        if (from)
            *from = &e;
        if (e.Unknown)
            return {};
        std::vector<const TCodeSymbol*> found;
        if (e.Scope)
            found = e.Scope->FindAll(name);
        else if (e.Members)
            found = MembersNamed(*e.Members, name);
        std::erase_if(found, [&](auto* s) {
            return (s->Routine && !s->Routine->ClassPath().empty() && !s->Owner) || !InScope(e, *s);
        });
        DropForwardDeclarations(found);
        if (!found.empty())
            return found;
    }
    if (from)
        *from = nullptr;
    const auto own =
        std::ranges::find_if(chain, [&](const TScopeEntry& e) { return e.Scope == &FUnit.Unit->Interface; });
    return LookupInUnit(*FUnit.Unit, name, true, 0, own == chain.end() ? nullptr : &*own);
}

bool TResolver::InScope(const TScopeEntry& entry, const TCodeSymbol& symbol) const {
    if (entry.VisibleBefore == std::numeric_limits<int>::max() || symbol.Declared.Line <= 0)
        return true;
    // Declared in a file that the unit includes, whose lines are not the unit's.
    if (!symbol.Declared.File.empty() && symbol.Declared.File.str() != FUnit.Unit->FileName)
        return true;
    // A unit's scope holds thousands of symbols: only one declared on the line where the visible part ends needs
    // its offset, which takes a walk over the lines before it.
    if (symbol.Declared.Line != entry.VisibleBeforeLine)
        return symbol.Declared.Line < entry.VisibleBeforeLine;
    return FUnit.Tokens->PositionOf(symbol.Declared.Line, symbol.Declared.Column) < entry.VisibleBefore;
}

}  // namespace pellam::semantics
