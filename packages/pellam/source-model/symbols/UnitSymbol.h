#pragma once

#include <map>

#include "pellam/source-model/symbols/TypeSymbols.h"

namespace pellam {

/// From the start of a {$REGION} to the end of its {$ENDREGION}.
struct TRegionSymbol {
    std::string Title;
    int RegionStart = 0, RegionEnd = 0;
};

/// The units that a section uses, and where another one goes.
struct TUsesClause {
    TSymbolTable<TUsesSymbol> Symbols;
    /// The file of an "in 'file'" clause, without its quotes, by the position of the unit's name.
    std::map<int, std::string> Files;
    /// Before the ";", or without a clause after the word that opens the section. 0 when there is no such section or
    /// the clause is malformed, for then nothing can be added safely.
    int InsertPos = 0, InsertCol = 0;
    /// From the word "uses" to just after the ";" and one blank.
    int Start = 0, End = 0;
};

enum class TLastSection { Unknown, Variable, Type, Const, ResourceString, ThreadVar, Procedure };

/// A declaration of a var, threadvar, const or resourcestring section as the text writes it: where its type and its
/// value are written, from their first token to the end of their last; 0 for none.
struct TGlobalDecl {
    TLastSection Section = TLastSection::Unknown;
    int TypeStart = 0, TypeEnd = 0, ValueStart = 0, ValueEnd = 0;
    /// The type when it is written in place rather than named.
    std::shared_ptr<const TWrittenType> InPlace;
};

/// What one parse found in a unit, program or library. A position of 0 is one that was not found.
struct TUnitSymbol : TBaseSymbol, TDeclaredTypes {
    using TBaseSymbol::TBaseSymbol;

    /// A program or library has only the first.
    TUsesClause IntfUses, ImplUses;
    TSymbolTable<TFieldSymbol> Globals;
    /// The declarations of `Globals` by the position of their first name.
    std::map<int, TGlobalDecl> GlobalDecls;
    TSymbolTable<TMethodSymbol> Procedures;
    /// In the order in which they close.
    std::vector<TRegionSymbol> Regions;
    /// The bodies of methods of classes that the unit does not declare where they stand (a class that is being
    /// renamed, one of an include file), from the end of the heading to the end of the body: they fold as any other.
    std::vector<std::pair<int, int>> ForeignMethodBodies;

    /// Each starts after the word, or header, that opens it.
    int UnitStartPos = 0, UnitEndPos = 0;
    int InterfaceStartPos = 0, InterfaceEndPos = 0;
    int ImplementationStartPos = 0, ImplementationEndPos = 0;
    int InitializationStartPos = 0, InitializationEndPos = 0;
    int FinalizationStartPos = 0, FinalizationEndPos = 0;

    /// Where a new declaration of the interface goes, and the kind of section that is open there.
    int DeclPos = 0;
    TLastSection LastSection = TLastSection::Unknown;
    /// Where a new implementation goes: before the main block, the initialization or the final "end".
    int StatementPos = 0;
    /// The kind of section that is open just before that place.
    TLastSection StatementSection = TLastSection::Unknown;
};

}  // namespace pellam
