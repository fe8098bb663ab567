#pragma once

#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/TypeParser.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam {

/// Takes a unit's routines out of its parse as soon as they are read, for a reader that reads each of them once: a
/// parse of a unit of a million lines then never holds all of them.
class TRoutineTaker {
public:
    virtual ~TRoutineTaker() = default;
    /// Told before a routine of the unit (no method of a class) is looked up by name, as a later overload or the
    /// implementation of a declared routine is: one of the name of a routine taken before was then not found.
    virtual void Named(std::string_view name) = 0;
    /// A routine that the implementation (or a program) declares first, with the body just read; nothing later in
    /// the parse reads it but by its name. `implementationStart` is the unit's `ImplementationStartPos`.
    virtual void Take(std::unique_ptr<TMethodSymbol> routine, int implementationStart) = 0;
};

/// Reads what follows the header of a unit, program or library. It reports each error and goes on after it.
class TUnitParser {
public:
    using TOnError = std::function<void(const EParseError& error)>;

    TUnitParser(TPascalScanner& scanner, TUnitSymbol& unit, bool isUnit, TOnError onError);

    /// Hands each routine that only the body part declares to `taker` once its body is read.
    void TakeRoutinesAsRead(TRoutineTaker* taker) { FTaker = taker; }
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
    TRoutineTaker* FTaker = nullptr;
};

}  // namespace pellam
