#pragma once

#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/TypeParser.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam {

/// Reads what follows the header of a unit, program or library. It reports each error and goes on after it.
class TUnitParser {
public:
    using TOnError = std::function<void(const EParseError& error)>;

    TUnitParser(TPascalScanner& scanner, TUnitSymbol& unit, bool isUnit, TOnError onError);

    void ParseText();

private:
    /// Answers false after the final "end.".
    bool ParseStep();
    void CheckClassSection();
    void ReportInClass(const EParseError& error, const TClassSymbol* inClass);
    TAccess LocationAccess() const { return FInInterface ? TAccess::Public : TAccess::StrictPrivate; }
    void NoteSection(TLastSection section);
    void NoteStatementPos(int position);

    void OpenSection(TUsesClause& clause);
    void ParseImplementationWord();
    void ParseMainBlock();
    void ParseStatementSection();
    bool ParseUnitEnd();
    void ParseGlobals(TLastSection section);
    void ParseGlobal(TLastSection section);
    void ParseGlobalProperties();
    void ParseMethod();
    void SkipBodyAfterBrokenHeading();
    void ParseLocalSection();
    void SkipMethodOfUnknownClass(TMethodKind kind);
    TClassSymbol* ReadQualifiedName(TRoutineName& name);
    TClassSymbol* FindClassNamed(TClassSymbol* owner, std::string_view name);

    TPascalScanner& FScanner;
    TUnitSymbol& FUnit;
    const bool FIsUnit;
    TOnError FOnError;
    TTypeParser FTypes;
    /// Reads the declarations of the bodies, so that what they cannot read is reported.
    TLocalDeclarations FLocals;
    bool FInInterface;
    /// The kind of declaration section that the last word opened, in either part.
    TLastSection FOpenSection = TLastSection::Unknown;
    /// The class whose name the last comment of the form { TName } gave.
    TClassSymbol* FSectionClass = nullptr;
    /// The unit's generic classes, as they were when it had that many classes.
    std::vector<TClassSymbol*> FGenericClasses;
    int FGenericsCounted = 0;
};

}  // namespace pellam
