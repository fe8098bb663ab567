#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

// What the sources of `ModelOfUnitSymbol` share: the walk from one parse's symbols to completion's model.
namespace pellam::semantics {

/// Lines and columns of the offsets of one text, as completion counts them, for as long as the text lives. It keeps
/// the start of every 64th line and counts the rest in the text: a unit of a million lines would otherwise hold 4 MB
/// of line starts while its model is made.
class TLineIndex {
public:
    explicit TLineIndex(std::string_view text);
    std::pair<int, int> LineAndColumnOf(int position) const;

private:
    static constexpr int Stride = 64;
    std::string_view FText;
    std::vector<int> FStarts;
};

/// A type as the text writes it, without the blanks and line breaks that a dotted or generic name may hold.
std::string WrittenType(std::string_view text, int start, int end);
/// A value as written, each run of blanks and line breaks in it one blank.
std::string WrittenValue(std::string_view text, int start, int end);

class TRoutineHeadings;

/// A symbol of the model with the position where the text declares it, so that those of one scope can be put in the
/// order of the text.
struct TPlacedSymbol {
    int Position;
    ormic::insight::TCodeSymbol Symbol;
};

/// Makes completion's symbols of one parse's, positions made lines and columns of the text that was parsed.
class TModelWalker {
public:
    TModelWalker(std::string_view text, const std::string& fileName) : FText(text), FLines(text), FFileName(fileName) {}

    ormic::insight::TSourceSpot Spot(int position) const;
    void Uses(const TUsesClause& clause, ormic::insight::TCodeScope& into) const;
    /// A routine with its heading in `heading`, or in one of its own where that is null. Given `inText`, the block
    /// of headings that holds `heading`, parameters that read again from the text as they were read stay there.
    ormic::insight::TCodeSymbol Routine(const TMethodSymbol& method, const TMethodSignature& signature, int namePos,
                                        std::shared_ptr<ormic::insight::TCodeRoutine> heading = nullptr,
                                        TRoutineHeadings* inText = nullptr) const;
    /// A constant, typed or not, a resource string or a variable of the unit.
    ormic::insight::TCodeSymbol Global(const TFieldSymbol& global, int declStart, const TGlobalDecl& decl) const;

    /// The types that a section or a type's body declares, each with its enumeration's values, which are names of
    /// that scope too. Only members of a type (`inType`) have a visibility of their own.
    void Types(const TDeclaredTypes& types, bool inType, std::vector<TPlacedSymbol>& into) const;
    /// A type where a declaration gives it: its name, or its definition when it is written in place.
    ormic::insight::TTypeRef TypeRef(TWrittenSpan span, const TWrittenType* inPlace) const;

    /// The values of an enumeration written in place, which the scope of its declaration holds.
    void AddEnumValues(const ormic::insight::TTypeRef& type, int position, std::vector<TPlacedSymbol>& into) const;

private:
    std::shared_ptr<ormic::insight::TCodeType> Definition(const TWrittenType& written) const;
    std::shared_ptr<ormic::insight::TCodeType> Structure(const TClassSymbol& symbol) const;
    std::shared_ptr<ormic::insight::TCodeType> Interface(const TInterfaceDeclSymbol& symbol) const;
    void Heritage(const TStructuredTypeSymbol& symbol, ormic::insight::TCodeType& type) const;
    void Methods(const TStructuredTypeSymbol& symbol, std::vector<TPlacedSymbol>& into) const;
    void Properties(const TStructuredTypeSymbol& symbol, std::vector<TPlacedSymbol>& into) const;
    void Data(const TClassSymbol& symbol, std::vector<TPlacedSymbol>& into) const;
    /// A declared type's symbol, and after it the values of its enumeration.
    void AddType(std::string_view name, int namePos, TAccess access, std::shared_ptr<ormic::insight::TCodeType> type,
                 bool inType, std::vector<TPlacedSymbol>& into) const;
    void FillHeading(ormic::insight::TCodeRoutine& routine, const tavrin::TMethodRecord& heading,
                     const std::vector<TWrittenParam>& written, TWrittenSpan result) const;
    std::string Text(TWrittenSpan span) const { return WrittenValue(FText, span.Start, span.End); }
    std::string Name(TWrittenSpan span) const { return WrittenType(FText, span.Start, span.End); }

    std::string_view FText;
    TLineIndex FLines;
    const std::string& FFileName;
};

/// The members of a scope in the order of the text.
std::vector<ormic::insight::TCodeSymbol> InTextOrder(std::vector<TPlacedSymbol> placed);

}  // namespace pellam::semantics
