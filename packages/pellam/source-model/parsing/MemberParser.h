#pragma once

#include <optional>

#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

namespace pellam {

class ITypeSections;
struct TRoutineName;

/// Reads the body of one class, record or object, and keeps the places where new fields and methods go up to date.
/// Those are always places where the new member means what it should: never among constants or class variables, nor
/// between a member and its attributes.
class TMemberParser {
public:
    /// The scanner stands on the first token of the body.
    TMemberParser(TPascalScanner& scanner, ITypeSections& types, TClassSymbol& symbol, TToken opener);

    bool AtEnd() const;
    /// One declaration, or one word that opens a section. Throws EParseError.
    void ParseMember();
    /// After an error in the member that began at `start`: moves to where the next one seems to begin.
    void Recover(int start);

private:
    /// What the section has held so far. New fields go at the end of the first stage, new methods at the end of the
    /// last stage before Closed.
    enum class TStage { Fields, OtherData, Methods, Closed };

    bool ParseSectionAccess();
    void OpenSection(TAccess access);
    void Reach(TStage stage) { FStage = std::max(FStage, stage); }
    void MemberRead();
    void ParseClassMember();
    void ParseDataWord(bool isClassData);
    void ParseField();
    /// Throws where the designer could not have written the type of a published field.
    void CheckPublishedType() const;
    void ParseVariantPart();
    void ParseVariantFields();
    void ParseMethodOrAlias();
    void ParseAlias(int beginPos, const TRoutineName& interfaceName);

    TPascalScanner& FScanner;
    ITypeSections& FTypes;
    TClassSymbol& FClass;
    const TToken FOpener;
    TAccess FAccess = TAccess::Default;
    TStage FStage = TStage::Fields;
    bool FSectionIsEmpty = true;
    bool FInConstants = false;
    TDataDecl::TKind FDataKind = TDataDecl::TKind::Field;
};

/// The names of one declaration of fields or variables, before its type is known.
class TFieldNames {
public:
    /// Reads the names and the commas between them.
    TFieldNames(TPascalScanner& scanner, TAccess access);

    /// Makes a symbol of each name, now that the scanner stands after the declaration.
    void Declare(TSymbolTable<TFieldSymbol>& fields, std::string typeIdent, int typePos);
    void DeclareConstant(TSymbolTable<TFieldSymbol>& fields) const;
    /// The names as a class's data notes them.
    std::vector<TDataDecl::TName> Names() const;

private:
    struct TName {
        std::string Ident;
        int Pos;
    };

    TPascalScanner& FScanner;
    std::vector<TName> FNames;
    TFieldDecl FDecl;
};

/// Whether the token is the name of a field or type, rather than a word such as "strict" or "public" that it resembles.
bool AtMemberName(const TPascalScanner& scanner);
/// Passes the rest of a declaration with its ";" and directives. It stays on an "end" that is not the declaration's.
void SkipDeclaration(TPascalScanner& scanner);
/// From the word "property". Answers null for a name that is there already, since the first declaration holds.
TPropertySymbol* ParseProperty(TPascalScanner& scanner, TSymbolTable<TPropertySymbol>& properties, TAccess access);

}  // namespace pellam
