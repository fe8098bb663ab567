/*
 * Answers questions about a place in a Pascal unit's text: what may be written there, which call's
 * argument it is in, and which declaration a name means. A position becomes a token index and a
 * chain of scopes, listed from the inside out. For a qualified name, ExpressionStart walks back to
 * where the designator begins, and Evaluate then reads it forward, part by part, into a value that
 * carries a type, a namespace or a symbol. At tries the special places first (used units, members,
 * arguments) and gathers everything in scope only when none of them has returned. The answers hold
 * plain pointers to declarations of this unit and of others, so they are of use only while those
 * units live.
 */
#include "pellam/source-model/semantics/Resolver.h"

#include <algorithm>
#include <limits>

#include "pellam/source-model/semantics/Intrinsics.h"
#include "pellam/source-model/semantics/ResolverDepth.h"

namespace pellam::semantics {

using namespace ormic::insight;

TResolver::TResolver(TParsedUnit unit, TUnitLookup lookup) : FUnit(std::move(unit)), FLookup(std::move(lookup)) {}

int TResolver::LineOfOffset(int offset) const {
    // The largest int is no place in the text, so it passes through unchanged and stays behind
    // every line.
    return offset == std::numeric_limits<int>::max() ? offset : FUnit.Tokens->LineOf(offset);
}

TResolver::TValue TResolver::ValueOf(const TCodeSymbol* symbol, const TGenericArgs& args) {
    // A null symbol gives the empty value, by which the callers know that a name led nowhere.
    TValue v;
    v.Symbol = symbol;
    if (!symbol)
        return v;
    // A unit has no type: only its namespace is set, and what follows the dot is searched in its
    // interface.
    if (symbol->Kind == TSymbolKind::Unit) {
        v.Namespace = symbol->Unit;
        return v;
    }
    // `TFoo` and a variable of type TFoo can give the same Type; TypeName alone tells them apart.
    // It decides whether brackets behind are a cast or a call, and whether `as` has a type on its
    // right.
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
    // While a name is wanted, the token on the left has to end an operand; once one is read, only
    // a dot carries on. For `Foo(a).Bar[1]` with `end` at 9, the index is skipped to 6, Bar gives
    // 5, the dot 4, the call 1 and Foo 0.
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
                // No opening bracket matches, so the designator can start no earlier than behind
                // the closing one.
                if (depth != 0)
                    return i;
                i = j;
                continue;  // still wants what is called or indexed
            }
            // `^` stands behind what it dereferences, as in `P^.Next`, so a name is still wanted
            // to its left.
            if (t.Kind == '^') {
                --i;
                continue;
            }
            if (IsNameToken(t.Kind) || t.Kind == tk::String) {
                --i;
                // `inherited` belongs to the designator, because it changes where the name is
                // searched.
                if (i > 0 && tokens[i - 1].Kind == tk::Inherited)
                    --i;
                wantName = false;
                continue;
            }
            // Nothing more fits on the left. After a skipped group, `i` is at its opening bracket,
            // so `(X as TFoo)` starts there; when nothing was read, `i` still equals `end`, and
            // the callers get an empty range.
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
    // Bracketed expressions and `as` call this method again, so deeply nested text is cut off here
    // with an empty value instead of using up the stack.
    TDepthGuard guard(FDepth);
    const auto& tokens = FUnit.Tokens->Tokens();
    const auto& src = *FUnit.Tokens;
    if (guard.Exceeded() || first >= end || end > tokens.size())
        return {};
    TValue v;
    size_t i = first;
    const TCodeType* viewer = nullptr;
    // The loop runs on past the first match on purpose. The chain goes from the inside out, so
    // within a method the last entry is the method's class, not the type of a `with` inside it,
    // and visibility is judged from that class.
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
            // A bare `inherited` stands for the ancestor itself. At relies on this when it looks
            // for the overloads of `inherited Foo(`.
            v.Type = ancestor;
        }
    } else if (tokens[i].Kind == '(') {
        // `(X as TFoo)` is a TFoo; `(Expression)` has the expression's type.
        size_t close = i, as = 0;
        // Finds the matching bracket and, directly inside it, the last `as`: in `(A as B as C)`
        // only C counts, while an `as` within a nested call is passed over. Zero can mean none,
        // since an `as` stands behind the opening bracket at least.
        for (int depth = 0; close < end; ++close) {
            const auto k = tokens[close].Kind;
            depth += (k == '(' || k == '[') - (k == ')' || k == ']');
            if (depth == 1 && IsWord(src, tokens[close], "as"))
                as = close;
            if (depth == 0)
                break;
        }
        if (close >= end)
            return {};
        v = as ? Evaluate(chain, as + 1, close) : Evaluate(chain, i + 1, close);
        // What follows `as` has to name a type; a variable there gives no value.
        if (as && !v.TypeName)
            return {};
        // What comes out of the brackets is a value and no longer the declaration itself, so a
        // following `(` is not taken for a cast, nor a following `[` for the index of an array
        // property.
        v.TypeName = false;
        v.Symbol = nullptr;
        i = close + 1;
    } else if (IsNameToken(tokens[i].Kind) || tokens[i].Kind == tk::String) {
        const TScopeEntry* from = nullptr;
        // `from` receives the entry of the chain that held the name, which the type arguments
        // below depend on.
        const auto found = Lookup(chain, src.TextOf(tokens[i]), &from);
        const TCodeSymbol* symbol = found.empty() ? nullptr : found.front();
        // A member of the class of a method, or of a `with`, sees the arguments that its type was specialised with.
        const bool member = symbol && from && from->Members && !from->Scope;
        v = ValueOf(symbol, member ? ArgsFor(from->Members, from->Args, symbol->Owner) : nullptr);
        ++i;
    } else {
        return {};
    }
    // Each round takes one suffix and replaces `v` with what the designator means up to there.
    // Whatever cannot be followed ends with the empty value, not with the last good one, so that
    // no members of a wrong type are offered.
    while (i < end) {
        const auto k = tokens[i].Kind;
        if (k == '.') {
            ++i;
            if (i >= end || !IsNameToken(tokens[i].Kind))
                return {};
            const auto name = src.TextOf(tokens[i]);
            std::vector<const TCodeSymbol*> found;
            // `of` is the type whose members are searched, while `v.Type` may still be the pointer
            // or class reference to it. The pointer is followed first, so a pointer to a class
            // reference passes through both steps.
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
            // Hidden members go before the first one is taken, else a private one could stand in
            // front of a member that can be used.
            std::erase_if(found, [&](auto* s) { return !Visible(*s, viewer); });
            const TCodeSymbol* member = found.empty() ? nullptr : found.front();
            // The member may come from an ancestor, so the arguments are asked for the type that
            // declares it, not for the one it was found through.
            v = ValueOf(member, member && of.Type ? ArgsFor(of.Type, of.Args, member->Owner) : nullptr);
            // `TStringList.Create` makes a TStringList, whichever ancestor declared the constructor.
            if (member && member->Routine && member->Routine->Kind == TRoutineKind::Constructor && of.Type &&
                of.Type->IsStructured()) {
                v.Type = of.Type;
                v.Args = of.Args;
            }
            // A member with neither a type nor a namespace has nothing that could follow it, and
            // gives no value even as the last part.
            if (!v.Type && !v.Namespace)
                return {};
            ++i;
        } else if (k == '[') {
            // Past the brackets.
            int depth = 0;
            // Brackets inside the index are counted, so `L[M[0]]` is passed over as one index of
            // L.
            while (i < end) {
                if (tokens[i].Kind == '[')
                    ++depth;
                if (tokens[i].Kind == ']' && --depth == 0)
                    break;
                ++i;
            }
            ++i;
            // The type and the property are read before the symbol is cleared below; in the other
            // order an array property would look like a plain value.
            const TCodeType* t = v.Type;
            // `L.Strings[0]`: an array property's index gives the property's own type.
            const bool arrayProperty =
                v.Symbol && v.Symbol->Kind == TSymbolKind::Property && !v.Symbol->Property().Indexes.empty();
            v.Symbol = nullptr;
            v.TypeName = false;
            if (!t)
                return {};
            // The type is already that of one element. With the symbol cleared, a second index, as
            // in `L.Items[0][1]`, steps into that type.
            if (arrayProperty)
                continue;
            TBound element;
            // An indexed pointer acts as an array: `P[0]` has the type that P points to.
            if (t->Kind == TTypeKind::Array || t->Kind == TTypeKind::Pointer) {
                element = ResolveBound(t->Target, UnitIn(*t), v.Args);
            } else if (t->IsStructured()) {
                // The default array property, of the type or of an ancestor.
                const TCodeSymbol* indexed = nullptr;
                // The search ends at the first level that has a default property, so a class that
                // declares its own hides its ancestor's.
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
                // For `F: function(X: Integer): TFoo`, `F(1)` turns the procedural type into TFoo.
                // The result is resolved from the procedural type's unit, not from the one being
                // edited.
                const TBound result = ResolveBound(v.Type->Signature->Result, UnitIn(*v.Type), v.Args);
                v.Type = result.Type;
                v.Args = result.Args;
            }
            v.Symbol = nullptr;
        } else if (IsWord(src, tokens[i], "as")) {
            // `X as TFoo` without brackets, as a `with` may have it, is a TFoo.
            TValue cast = Evaluate(chain, i + 1, end);
            if (!cast.TypeName)
                return {};
            cast.TypeName = false;
            cast.Symbol = nullptr;
            return cast;
        } else {
            // Another token, such as an operator, makes this more than a designator: `A + B` gets
            // no value.
            return {};
        }
    }
    return v;
}

// Questions at a position

bool TResolver::AtUsedUnitName(size_t end, std::string& prefix) const {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // The name's dotted start: "System." before "Cla".
    size_t start = end;
    // In `uses SysUtils, System.Cla`, with `Cla` already taken off, `end` is behind the dot and
    // `start` moves back to System, which leaves the comma in front for the test below.
    while (start >= 2 && tokens[start - 1].Kind == '.' && IsNameToken(tokens[start - 2].Kind))
        start -= 2;
    // A name starts after `uses` or a comma; back from there, the clause holds only names, dots, commas and
    // `in 'file'`.
    if (start == 0 || (tokens[start - 1].Kind != tk::Uses && tokens[start - 1].Kind != ','))
        return false;
    // A comma alone proves nothing, since variable and parameter lists have them too. Only a walk
    // that reaches `uses` without meeting a foreign token does; `var A, B` stops at `var`.
    for (size_t i = start; i > 0; --i) {
        const TToken kind = tokens[i - 1].Kind;
        if (kind == tk::Uses) {
            // The prefix is written only once the clause is certain, so the caller's string stays
            // as it was on false. In the example it becomes `System.`.
            for (size_t j = start; j < end; ++j)
                prefix += src.TextOf(tokens[j]);
            return true;
        }
        if (!IsNameToken(kind) && kind != '.' && kind != ',' && kind != tk::In && kind != tk::StringLiteral)
            return false;
    }
    return false;
}

TPositionAnswer TResolver::At(int position) {
    TPositionAnswer answer;
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // Any number is accepted: a position before or behind the text counts as its start or end.
    position = std::clamp(position, 0, int(src.Text().size()));
    if (src.InCommentOrString(position))
        return answer;

    size_t end = src.TokenAt(position);  // tokens before the position: [0, end)
    // A name that the position is inside or at the end of is the partial name.
    if (end > 0 && IsNameToken(tokens[end - 1].Kind) && tokens[end - 1].End() >= position) {
        // Only what stands before the position is kept: with the cursor behind `Wri` in `Writeln`,
        // that is `Wri`. The name is then taken off the tokens, so that the tests below see what
        // stands in front of it.
        answer.Partial =
            std::string(src.Text().substr(size_t(tokens[end - 1].Pos), size_t(position - tokens[end - 1].Pos)));
        --end;
    } else if (end > 0 && tokens[end - 1].End() > position) {
        // A position right behind a symbol does not end up here, since its end then equals the
        // position; after `(` or `.` the questions go on.
        return answer;  // inside a number or a symbol
    }
    // This is asked before members, because the dot in a unit's name would otherwise be read as an
    // access to a member.
    if (AtUsedUnitName(end, answer.UnitPrefix)) {
        answer.Kind = TPositionKind::UnitName;
        return answer;
    }
    const auto chain = ScopeChain(position, end);
    answer.Scopes = int(chain.size());
    const TCodeType* viewer = nullptr;
    for (const auto& e : chain)
        if (e.Members && !e.Scope)
            viewer = e.Members;

    // Inside means strictly behind the BEGIN and up to the END. A BodyEnd of 0 is a body with no
    // end known, which then reaches on without limit. A routine's own declarations lie outside, so
    // they are answered as declarations and not as statements.
    bool inBody = false;
    for (auto* b : BodiesAt(position)) {
        const auto& r = *b->Routine;
        if (r.BodyBegin && int(r.BodyBegin) < position && (r.BodyEnd == 0 || position <= int(r.BodyEnd)))
            inBody = true;
    }
    if (FUnit.MainBlockBegin && FUnit.MainBlockBegin < position && position <= FUnit.MainBlockEnd)
        inBody = true;

    // Where routines are implemented: a unit's implementation section, anywhere in a program or library.
    const bool amongImplementations =
        position >= FUnit.ImplementationPos || FUnit.Unit->Kind != ormic::insight::TUnitKind::Unit;

    // After a dot: members.
    if (end > 0 && tokens[end - 1].Kind == '.') {
        answer.Kind = TPositionKind::Member;
        // The designator ends in front of the dot, hence `end - 1`; a partial member name is
        // already off.
        const size_t first = ExpressionStart(end - 1);
        const TValue v = Evaluate(chain, first, end - 1);
        answer.Symbol = v.Symbol;
        // The heading of a method's implementation, `procedure TShape.`: the routines that the type declares.
        const auto heading = [](TToken k) {
            return k == tk::Procedure || k == tk::Function || k == tk::Constructor || k == tk::Destructor;
        };
        if (v.TypeName && v.Type && first > 0 && heading(tokens[first - 1].Kind) && !inBody && amongImplementations) {
            answer.Kind = TPositionKind::ProcDecl;
            for (const auto& m : v.Type->Members)
                if (m.Kind == TSymbolKind::Routine)
                    answer.Symbols.push_back(&m);
            return answer;
        }
        if (v.Namespace) {
            // Only the interface is offered: the implementation section of a used unit cannot be
            // reached from outside.
            for (const auto& s : v.Namespace->Interface.Symbols)
                answer.Symbols.push_back(&s);
        } else if (v.Type) {
            const TCodeType* t = v.Type;
            answer.Symbols = Members(*t, viewer, v.TypeName && t->Kind != TTypeKind::Enumeration && false);
            // For a member of a specialised type, this keeps what the type parameters stand for,
            // so that it can be shown with them.
            for (const TCodeSymbol* m : answer.Symbols)
                if (auto bound = TypeArgumentsOf(v, *m); !bound.empty())
                    answer.TypeArguments[m] = std::move(bound);
        }
        // When the owner is not known, the answer is still Member with no symbols; falling through
        // would offer everything in scope behind a dot.
        return answer;
    }

    // Inside a call's brackets.
    {
        // Walks back to the bracket that is still open and counts the commas at its level. In
        // `Foo(A, Bar(B, C), ` the comma between B and C is at depth 1 and does not count, so the
        // index is 2. An open `[` ends the search, as the position is then in an index or a set,
        // and so does a token that bounds the statement.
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
                // No callee stands before the bracket, so it only groups an expression. The search
                // does not go on to a call around it.
                if (calleeStart == calleeEnd)
                    break;
                // The callee's last name, with its overloads.
                std::vector<const TCodeSymbol*> overloads;
                const auto& last = tokens[calleeEnd - 1];
                if (IsNameToken(last.Kind)) {
                    const auto name = src.TextOf(last);
                    // Three tokens are the least for an owner, a dot and a name. The owner is
                    // evaluated without the last two.
                    if (calleeEnd - calleeStart >= 3 && tokens[calleeEnd - 2].Kind == '.') {
                        const TValue owner = Evaluate(chain, calleeStart, calleeEnd - 2);
                        if (owner.Namespace)
                            overloads = owner.Namespace->Interface.FindAll(name);
                        else if (owner.Type)
                            overloads = MembersNamed(*owner.Type, name);
                        // A specialisation's routine takes and gives what its parameters stand for there.
                        for (const TCodeSymbol* overload : overloads)
                            if (auto bound = TypeArgumentsOf(owner, *overload); !bound.empty())
                                answer.TypeArguments[overload] = std::move(bound);
                    } else if (calleeStart == calleeEnd - 2 && tokens[calleeStart].Kind == tk::Inherited) {
                        // Only the token `inherited` is evaluated, which gives the ancestor as the
                        // type to search.
                        const TValue owner = Evaluate(chain, calleeStart, calleeStart + 1);
                        if (owner.Type)
                            overloads = MembersNamed(*owner.Type, name);
                    } else {
                        overloads = Lookup(chain, name);
                    }
                }
                // What remains are routines. The brackets of a cast such as `TFoo(` leave nothing,
                // and the position is then handled as a plain expression.
                std::erase_if(overloads, [](auto* s) { return s->Kind != TSymbolKind::Routine; });
                if (overloads.empty())
                    break;
                // There is no return after this: an argument is an expression too, so the names in
                // scope are gathered below as well.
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
        // Bodies are tested first, so the `:` of a label or a case branch is not taken for the
        // start of a type.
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
            // The nearest section keyword decides. `const A = 1; B = ` stops at `const` and keeps
            // ConstExpr, while an `=` below `type` becomes Type.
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
            // Going back, each `end` opens a level that the head of its class or record closes
            // again, so a finished class is passed over and only an open one gives ClassDecl. The
            // tokens around the keyword are checked because `class procedure`, `class of`, a
            // forward `class;` and the section word `interface` open no body.
            for (size_t i = end; i > 0; --i) {
                const auto k = tokens[i - 1].Kind;
                if (k == tk::End)
                    ++depth;
                else if ((k == tk::Class || k == tk::Record || k == tk::Object || k == tk::Interface) && i >= 2 &&
                         (tokens[i - 2].Kind == '=' || tokens[i - 2].Kind == tk::Packed) &&
                         (i == tokens.size() || (tokens[i].Kind != ';' && tokens[i].Kind != tk::Of))) {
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
            if (answer.Kind == TPositionKind::Section && heading && amongImplementations) {
                answer.Kind = TPositionKind::ProcDecl;
                // Both sections are searched, but no used unit: a method is implemented in the
                // unit that declares its type.
                for (const auto* scope : {&FUnit.Unit->Interface, &FUnit.Unit->Implementation})
                    for (const auto& s : scope->Symbols)
                        if (s.IsType() && s.Definition && s.Definition->IsStructured() &&
                            std::ranges::any_of(s.Definition->Members,
                                                [](const TCodeSymbol& m) { return m.Kind == TSymbolKind::Routine; }))
                            answer.Symbols.push_back(&s);
            }
            // Between declarations a keyword or a new name is written, so the names in scope are
            // not added.
            return answer;
        }
    }

    // After `inherited`, in a method: the ancestor's routines that the method's class can call. An abstract one has
    // no body to call, and fpc refuses the call, also where an ancestor further up has a body for it: the call goes to
    // the nearest.
    if (answer.Kind != TPositionKind::Argument && before == tk::Inherited && inBody) {
        answer.Kind = TPositionKind::Expr;
        const TCodeType* cls = nullptr;
        for (const auto& e : chain)
            if (e.Members && !e.Scope)
                cls = e.Members;
        // In a helper's method the call goes to the helped type's own methods.
        const bool helper = cls && (cls->Kind == TTypeKind::ClassHelper || cls->Kind == TTypeKind::RecordHelper);
        const TCodeType* ancestor = !cls     ? nullptr
                                    : helper ? Resolve(cls->HelperFor, cls->Symbol ? cls->Symbol->Unit : nullptr)
                                             : AncestorOf(*cls);
        // This counts on MembersOf giving nearer declarations first: once `Draw` has been met as
        // abstract, each later `Draw` is skipped, even one with a body.
        std::vector<std::string_view> abstract;
        if (ancestor)
            for (auto* m : MembersOf(*ancestor, viewer, false, !helper, cls)) {
                if (m->Kind != TSymbolKind::Routine ||
                    std::ranges::any_of(abstract, [&](std::string_view name) { return SameIdent(name, m->Name); }))
                    continue;
                if (m->Routine && m->Routine->Abstract)
                    abstract.push_back(m->Name);
                else
                    answer.Symbols.push_back(m);
            }
        return answer;
    }

    // Everything in scope, innermost first; a type position takes only types and units.
    const bool typesOnly = answer.Kind == TPositionKind::Type;
    auto add = [&](const TCodeSymbol& s, const TCodeScope* scope = nullptr) {
        // The body of a method, such as `procedure TFoo.Bar` among the unit's routines, cannot be
        // called by itself. The method is listed through the members of its class.
        if (s.Routine && !s.Routine->ClassPath().empty() && !s.Owner)
            return;
        // A class declared forward is listed once, as its full declaration.
        if (scope && s.IsType() && s.Definition && s.Definition->Forward) {
            std::vector<const TCodeSymbol*> same = scope->FindAll(s.Name);
            DropForwardDeclarations(same);
            if (std::ranges::find(same, &s) == same.end())
                return;
        }
        // Units stay in the list for a type, because one may be written as `SomeUnit.TFoo`.
        if (typesOnly && !s.IsType() && s.Kind != TSymbolKind::Unit)
            return;
        answer.Symbols.push_back(&s);
    };
    // The list is built in the order in which names are searched: locals and members, the unit's
    // sections, its own name, the used units, System, the intrinsics. Nothing removes a hidden
    // name; it only comes later than the one that hides it.
    for (const auto& e : chain) {
        if (e.Scope && e.Scope != &FUnit.Unit->Interface && e.Scope != &FUnit.Unit->Implementation)
            for (const auto& s : e.Scope->Symbols)
                if (InScope(e, s))
                    add(s, e.Scope);
        if (e.Members)
            for (auto* m : Members(*e.Members, viewer))
                add(*m);
    }
    const TCodeUnit& unit = *FUnit.Unit;
    for (const auto& e : chain)
        if (e.Scope == &unit.Implementation || e.Scope == &unit.Interface)
            for (const auto& s : e.Scope->Symbols)
                if (InScope(e, s))
                    add(s, e.Scope);
    add(unit.Symbol);
    auto usedUnits = [&](const std::vector<TUsedUnit>& uses) {
        // Backwards, because in Pascal the unit named last in a uses clause hides the names of
        // those before it. A unit that is not found is passed over.
        for (auto it = uses.rbegin(); it != uses.rend(); ++it)
            if (const TCodeUnit* used = FindUnit(it->Name)) {
                add(used->Symbol);
                for (const auto& s : used->Interface.Symbols)
                    add(s, &used->Interface);
            }
    };
    // The units used by the implementation come before those of the interface, and can be seen
    // only from that section on.
    if (position >= FUnit.ImplementationPos)
        usedUnits(unit.Implementation.Uses);
    usedUnits(unit.Interface.Uses);
    // System is in scope without being named in a uses clause. In System itself its symbols were
    // already added as the unit's own.
    if (!SameIdent(unit.Name, "System"))
        if (const TCodeUnit* system = FindUnit("System"))
            for (const auto& s : system->Interface.Symbols)
                add(s);
    for (const auto& s : IntrinsicRoutines().Interface.Symbols)
        add(s);
    return answer;
}

std::vector<int> TResolver::ArgumentStarts(size_t open) const {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // The first entry is the bracket itself, and argument n, counted from 0, starts at entry n +
    // 1. `Foo(A, B)` at offset 0 gives 3, 4, 7; `Foo(A,)` gives 3, 4, 6; `Foo()` gives only 3.
    std::vector<int> starts{tokens[open].Pos};
    // A call that is still being typed may have no closing bracket, so the tokens that bound a
    // statement end the list too, and the arguments do not run on into the next statement.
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
            // Only `()` has no argument at all. With a comma on either side, the gap is an
            // argument that is not typed yet.
            const bool emptyCall = j == open + 1 && j < tokens.size() && tokens[j].Kind == ')';
            if (!emptyCall)
                starts.push_back(tokens[j - 1].End());
            if (j >= tokens.size() || tokens[j].Kind != ',')
                break;
            continue;
        }
        starts.push_back(tokens[j].Pos);
        // Commas in nested brackets belong to the inner call: `Foo(Bar(1, 2), 3)` gives 3, 4, 15.
        // The scan starts on the argument's first token, so an opening bracket there is counted as
        // well.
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
    // The position is used as given, without the clamping that At does, so the caller has to keep
    // it within the text.
    const auto chain = ScopeChain(position, FUnit.Tokens->TokenAt(position));
    return Lookup(chain, name);
}

TResolver::TTypeArguments TResolver::TypeArgumentsOf(const TValue& owner, const TCodeSymbol& member) {
    TTypeArguments bound;
    // The arguments are asked for the type that declares the member, so the names are those its
    // declaration uses. An owner that is not specialised gives an empty list.
    const TGenericArgs args = owner.Type && owner.Args ? ArgsFor(owner.Type, owner.Args, member.Owner) : nullptr;
    if (!args)
        return bound;
    // As the specialisation writes it (`Integer`, not the `LongInt` it stands for; `TList<Integer>`, not `TList<T>`),
    // which also names a type that is not found or not yet read.
    for (const TGenericArg& arg : *args)
        if (!arg.Written.empty()) {
            bound.emplace_back(arg.Name, arg.Written);
        } else if (const TCodeType* type = arg.Bound.Type) {
            // Falls back from the name of the type's symbol to the type's own name and then to its
            // text. An argument with neither a written form nor a type is left out, so the list
            // can be shorter than the parameters.
            const std::string name = type->Symbol ? type->Symbol->Name.str() : type->Name;
            bound.emplace_back(arg.Name, name.empty() ? type->Text : name);
        }
    return bound;
}

const TCodeSymbol* TResolver::SymbolAt(int position, TTypeArguments* typeArguments) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // Unlike At, this takes the whole name, wherever in it the position is.
    size_t i = src.TokenAt(position);
    // The name that holds the position or ends at it.
    if (i < tokens.size() && tokens[i].Pos == position && IsNameToken(tokens[i].Kind))
        ++i;
    if (i == 0 || !IsNameToken(tokens[i - 1].Kind) || tokens[i - 1].End() < position)
        return nullptr;
    const size_t end = i;
    // The name itself is left out of the tokens that the scope is judged by, as At does with a
    // partial one.
    const auto chain = ScopeChain(position, end - 1);
    const size_t first = ExpressionStart(end);
    // For `List.Add` the owner is evaluated from `List` alone, and Add is then searched in it.
    if (end - first >= 3 && tokens[end - 2].Kind == '.') {
        const TValue owner = Evaluate(chain, first, end - 2);
        const auto name = src.TextOf(tokens[end - 1]);
        std::vector<const TCodeSymbol*> found;
        if (owner.Namespace)
            found = owner.Namespace->Interface.FindAll(name);
        else if (owner.Type)
            found = MembersNamed(*owner.Type, name);
        // A qualified name that its owner lacks is not searched in the scope, where another
        // declaration of the same name could be found.
        if (found.empty())
            return nullptr;
        // Written only for a qualified name that was found; in the other cases the caller's list
        // is left as it was.
        if (typeArguments)
            *typeArguments = TypeArgumentsOf(owner, *found.front());
        return found.front();
    }
    const auto found = Lookup(chain, src.TextOf(tokens[end - 1]));
    // Of several overloads the first is given, without regard to the arguments of the call.
    return found.empty() ? nullptr : found.front();
}

}  // namespace pellam::semantics
