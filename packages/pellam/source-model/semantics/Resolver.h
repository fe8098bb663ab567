#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pellam/source-model/semantics/ParsedUnit.h"

namespace pellam::semantics {

using ormic::insight::TCodeSymbol;
using ormic::insight::TCodeType;
using ormic::insight::TCodeUnit;

/// Finds a used unit by name; null when there is none. Called once per name and resolver.
using TUnitLookup = std::function<std::shared_ptr<const TCodeUnit>(std::string_view unitName)>;

/// Takes out of the symbols that a name means the forward declarations (`TFoo = class;`) of a type whose full one
/// is among them: a use of the name means the full declaration.
void DropForwardDeclarations(std::vector<const TCodeSymbol*>& found);

/// What the source expects at a position: nothing (a comment, a string); after a dot; an argument of a call; a type;
/// an expression; a statement; a constant's value; a member's declaration in a class body; a declaration in a
/// section; the name of a routine whose implementation is being written; a unit's name in a `uses` clause.
enum class TPositionKind {
    None,
    Error,
    Member,
    Argument,
    Type,
    Expr,
    Stmt,
    ConstExpr,
    ClassDecl,
    Section,
    ProcDecl,
    UnitName
};

/// What is valid at a position of a unit.
struct TPositionAnswer {
    TPositionKind Kind = TPositionKind::None;
    /// The part of a name before the position, which the list is filtered by.
    std::string Partial;
    /// In a `uses` clause: the dotted start of the unit's name before the partial one ("System." in
    /// `uses System.Cla`), empty for none. The units that may be named there are the caller's to find.
    std::string UnitPrefix;
    /// After a dot: what stands before it (null when it is not a symbol, as a cast or a call's result).
    const TCodeSymbol* Symbol = nullptr;
    /// Inside a call's brackets: the routine called, its overloads, the 0-based parameter the position is in.
    const TCodeSymbol* Proc = nullptr;
    std::vector<const TCodeSymbol*> Overloads;
    int ParamIndex = 0;
    /// The number of scopes that the names there were looked for in (the innermost routine's, ..., the unit's); 0
    /// where the position has none, as in a comment.
    int Scopes = 0;
    /// Inside a call's brackets: the offset of the opening bracket, then where each argument starts (just after its
    /// comma for one not yet typed). Empty for no call.
    std::vector<int> ParamStarts;
    /// The names valid there, innermost scope first (members: the type's own before its ancestors').
    std::vector<const TCodeSymbol*> Symbols;
    /// After a dot on a specialised generic: for each member of it, what its type parameters stand for there, as
    /// parameter and type names ("T" and "TPoint" for a member of `TList<TPoint>`).
    std::map<const TCodeSymbol*, std::vector<std::pair<std::string, std::string>>> TypeArguments;
};

/// The text with each whole word that names a type parameter replaced by the type that it stands for.
std::string BindTypeArguments(std::string text, const std::vector<std::pair<std::string, std::string>>& arguments);

/// Answers the questions of code insight at positions of one parsed unit. Holds the units it looked up, so the
/// symbols it answers stay valid for as long as it lives. Partial answers only, never an exception, for unknown or
/// broken code.
class TResolver {
public:
    TResolver(TParsedUnit unit, TUnitLookup lookup);

    const TParsedUnit& Unit() const { return FUnit; }
    /// Whether the locals that it read of a routine asked, in a condition, what a unit declares while that was being
    /// read: once it has been, they may read otherwise.
    bool AwaitsUnitNames() const { return FAwaitsUnitNames; }
    TPositionAnswer At(int position);
    /// What the type parameters of a specialised generic's members stand for there, as parameter and type names.
    using TTypeArguments = std::vector<std::pair<std::string, std::string>>;

    /// The symbol that the name at the position refers to (for a declaration to go to), null when unknown. Where it
    /// is a member of a specialised generic, `typeArguments` takes what its type parameters stand for.
    const TCodeSymbol* SymbolAt(int position, TTypeArguments* typeArguments = nullptr);

    /// Whether a call is written whole, or is being typed and may still gain the arguments that it lacks.
    enum class TCallState { Whole, Typing };
    /// Of the overloads of a routine, the one that a call means by its arguments: of those that take as many as it
    /// passes, the one whose parameters the arguments' types fit best, the first of equals. An argument or parameter
    /// whose type is not known fits any; literals, variables, fields, function results and casts are known.
    /// `position` is in or at the end of the callee's last name, or at the call's opening bracket. Null where no
    /// bracket opens there, or where none of the overloads takes those arguments.
    const TCodeSymbol* OverloadCalled(const std::vector<const TCodeSymbol*>& overloads, int position,
                                      TCallState state = TCallState::Whole);

    /// The symbols that a name means at a position, as the scopes there see it (several for overloads).
    std::vector<const TCodeSymbol*> Find(std::string_view name, int position);

    /// The type of a value of the symbol (a function's result; a type symbol's own type), null when unknown.
    const TCodeType* TypeOf(const TCodeSymbol& symbol);
    /// A type written at a use in the symbol's unit, aliases followed.
    const TCodeType* Resolve(const ormic::insight::TTypeRef& ref, const TCodeUnit* context);
    /// The ancestor of a class, object or interface (a class without one descends from TObject).
    const TCodeType* AncestorOf(const TCodeType& type);
    /// The members of a value of the type that `viewer` (the class whose method asks; null outside a method) reaches
    /// in this unit, the type's own first, then its ancestors'. `through` is the type of the value that they are
    /// reached through where that is not the type itself, as `inherited` reaches the ancestor's through `Self`.
    /// A helper in scope for the type (for a class, also one for an ancestor) comes first; the innermost declared
    /// helper wins, as only one is active for a type.
    std::vector<const TCodeSymbol*> Members(const TCodeType& type, const TCodeType* viewer, bool staticOnly = false,
                                            const TCodeType* through = nullptr);
    /// The members of the type that bear the name: a helper's in scope, else the type's own, and its ancestors' as long
    /// as all those found are overloads.
    std::vector<const TCodeSymbol*> MembersNamed(const TCodeType& type, std::string_view name, bool withHelpers = true);
    /// The helper that is active for a type where this unit is, null for none.
    const TCodeType* ActiveHelper(const TCodeType& type);
    /// A unit by name: this one, or one found through the lookup.
    const TCodeUnit* FindUnit(std::string_view name);
    /// The names that a routine's body has without declaring them: its parameters, `Result` for a function and `Self`
    /// for a method, as its heading gives them. Made when first asked and kept while the resolver lives.
    const ormic::insight::TCodeScope& ImplicitLocals(const TCodeSymbol& routine);
    /// The names that a routine's body declares or has without declaring them, in that order: its implicit ones
    /// first, then its own declarations. Empty for a symbol that is not a routine with a body.
    std::vector<const TCodeSymbol*> LocalsOf(const TCodeSymbol& routine);
    /// What a routine's body declares: the locals that the model keeps, or those read where they are asked. Null for
    /// none.
    const ormic::insight::TCodeScope* DeclaredLocals(const TCodeSymbol& routine);

private:
    struct TGenericArg;
    /// What the parameters of a specialised generic stand for ("T" for "TPoint" in `TList<TPoint>`); null for none.
    using TGenericArgs = std::shared_ptr<const std::vector<TGenericArg>>;
    /// One level of the names in scope at a position: a symbol list, a type's members, a unit's interface.
    struct TScopeEntry {
        const ormic::insight::TCodeScope* Scope = nullptr;
        const TCodeType* Members = nullptr;
        const TCodeUnit* Unit = nullptr;
        bool Own = false;
        /// For `Members`: the arguments of the specialisation (a `with` on a `TList<TPoint>`).
        TGenericArgs Args;
        /// A `with` on an expression of unknown type: a name looked up through it is unknown too.
        bool Unknown = false;
        /// For the locals of a routine seen from one nested in it: only those declared before this offset are in scope.
        int VisibleBefore = std::numeric_limits<int>::max();
        /// The line of that offset, which tells every symbol declared on another line without the symbol's offset.
        int VisibleBeforeLine = std::numeric_limits<int>::max();
    };
    /// A type together with the arguments it was specialised with.
    struct TBound {
        const TCodeType* Type = nullptr;
        TGenericArgs Args;
    };
    struct TGenericArg {
        std::string Name;
        TBound Bound;
        /// The argument as the specialisation writes it.
        std::string Written;
    };
    struct TValue {
        const TCodeType* Type = nullptr;
        TGenericArgs Args;
        const TCodeSymbol* Symbol = nullptr;
        const TCodeUnit* Namespace = nullptr;
        bool TypeName = false;
    };

    /// A type written at a use, with the generic arguments in force there: a parameter name gives its argument, a
    /// specialisation binds the generic's parameters, aliases are followed.
    TBound ResolveBound(const ormic::insight::TTypeRef& ref, const TCodeUnit* context, const TGenericArgs& args);
    /// The type of a value of the symbol, with the arguments of the specialisation whose member it is.
    TBound TypeOfBound(const TCodeSymbol& symbol, const TGenericArgs& args);
    /// The arguments in force for the members of `owner`, an ancestor of (or equal to) `start`, given `start`'s.
    TGenericArgs ArgsFor(const TCodeType* start, TGenericArgs args, const TCodeType* owner);
    /// The unit whose names a type's references are resolved in: the one that declares it, else this one.
    const TCodeUnit* UnitIn(const TCodeType& type) const;

    struct TTypeFacts;
    /// What a call's overload is chosen by of a type: its family and name; `written` is the name that a declaration
    /// gives it, which says more than the type where that is an alias of what is not known.
    TTypeFacts FactsOf(const TCodeType* type, std::string_view written);
    /// The facts of the argument written by the tokens [first, end).
    TTypeFacts FactsOfArgument(const std::vector<TScopeEntry>& chain, size_t first, size_t end);
    /// The facts of operands joined by operators, from theirs; nothing where the tokens join none.
    std::optional<TTypeFacts> FactsOfOperation(const std::vector<TScopeEntry>& chain, size_t first, size_t end);
    /// How well an argument fits a parameter: below zero not at all, zero where either is not known, more the closer.
    int Fit(const TTypeFacts& argument, const TTypeFacts& parameter);

    /// The type that a reference names, without following it if it is an alias.
    const TCodeType* ResolveDirect(const ormic::insight::TTypeRef& ref, const TCodeUnit* context);
    std::vector<TScopeEntry> ScopeChain(int position, size_t firstToken);
    /// The routines whose declarations or body hold the position, outermost first, nested ones among them.
    std::vector<const TCodeSymbol*> BodiesAt(int position);
    /// Whether the symbol of the entry's scope is seen where the chain was made.
    bool InScope(const TScopeEntry& entry, const TCodeSymbol& symbol) const;
    /// The line of a unit offset; the greatest int stays itself.
    int LineOfOffset(int offset) const;
    /// The scope of an exception handler's variable (`on E: EType do`), from the tokens of its name and type.
    const ormic::insight::TCodeScope& HandlerScope(size_t name, size_t typeFirst, size_t typeEnd);
    /// The symbols of that name in the innermost scope of the chain that has any; `from` tells which scope (null for
    /// the unit and those it uses).
    std::vector<const TCodeSymbol*> Lookup(const std::vector<TScopeEntry>& chain, std::string_view name,
                                           const TScopeEntry** from = nullptr);
    /// `arity` above zero keeps only the generic types with that many parameters: `TList<T>` and `TList` are
    /// different names, so a generic reference passes over a plain type of that name and looks further. Given
    /// `seenFrom`, the unit's own declarations that are not in its scope are passed over too.
    std::vector<const TCodeSymbol*> LookupInUnit(const TCodeUnit& unit, std::string_view name, bool own,
                                                 size_t arity = 0, const TScopeEntry* seenFrom = nullptr);
    std::vector<const TCodeSymbol*> MembersOf(const TCodeType& type, const TCodeType* viewer, bool staticOnly,
                                              bool withHelpers, const TCodeType* through);
    TValue Evaluate(const std::vector<TScopeEntry>& chain, size_t first, size_t end);
    /// What the type parameters of a member of `owner`'s type stand for; empty where that is no specialisation.
    TTypeArguments TypeArgumentsOf(const TValue& owner, const TCodeSymbol& member);
    TValue ValueOf(const TCodeSymbol* symbol, const TGenericArgs& args = {});
    const TCodeType* ClassOf(const std::string& path, const TCodeUnit* context);
    /// Whether code in `viewer` (null outside a class) reaches the member through a value of type `through`; null
    /// for `Self`, or where the value is not known.
    bool Visible(const TCodeSymbol& member, const TCodeType* viewer, const TCodeType* through = nullptr);
    bool DescendsFrom(const TCodeType* type, const TCodeType* ancestor);
    size_t ExpressionStart(size_t end) const;
    /// Whether the tokens before `end` stand where a `uses` clause expects a unit's name; `prefix` takes the dotted
    /// start of the name.
    bool AtUsedUnitName(size_t end, std::string& prefix) const;
    std::vector<int> ArgumentStarts(size_t open) const;

    TParsedUnit FUnit;
    TUnitLookup FLookup;
    std::map<std::string, std::shared_ptr<const TCodeUnit>> FUnits;
    int FDepth = 0;
    /// The helpers in scope, innermost first, each with the type it helps; collected on first use.
    std::vector<std::pair<const TCodeType*, const TCodeType*>> FHelpers;
    bool FHelpersCollected = false;
    /// The scopes of the exception handlers met so far; a deque, so that the chains pointing into it stay valid.
    std::deque<ormic::insight::TCodeScope> FHandlerScopes;
    /// The implicit locals of the routines asked about, by routine.
    std::map<const TCodeSymbol*, ormic::insight::TCodeScope> FImplicitLocals;
    /// The locals read of the routines asked about, for a model that does not keep them.
    std::map<const TCodeSymbol*, std::shared_ptr<const ormic::insight::TCodeScope>> FReadLocals;
    bool FAwaitsUnitNames = false;
};

}  // namespace pellam::semantics
