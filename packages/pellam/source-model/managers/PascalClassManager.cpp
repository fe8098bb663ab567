/*
 * Reads the interface of a Pascal unit for its class declarations and for the identifiers that
 * refer to them, then has the implementation scanned for method bodies. The base class's
 * ParseSource drives the first half and calls back into ParseClasses; one scanner moves forward
 * through all of it, so each step starts on the token where the last one stopped. Names are
 * matched against the classes read so far, so a mention before its declaration is not noted here.
 */
#include "pellam/source-model/managers/PascalClassManager.h"

#include "pellam/source-model/managers/ImplementationScan.h"
#include "pellam/source-model/parsing/TypeParser.h"

namespace pellam {

void TPascalClassManager::ClearError() {
    FErrorPos = 0;
    FErrorMessage.clear();
    FErrorClass = nullptr;
    FSyntaxErrors.clear();
}

// An error position of 0 counts as none given, and the current token is used. The range is at
// least one character: an empty token at 40 gives 40 to 41.
void TPascalClassManager::RecordSyntaxError(const EParseError& error) {
    const int position = error.Position != 0 ? error.Position : FScanner.GetTokenPos();
    // The error is reported where it was found, so the scanner still stands on that token.
    const int end = position == FScanner.GetTokenPos() ? std::max(FScanner.GetSourcePos(), position + 1) : position + 1;
    // Only the last entry is compared, which drops an error reported twice in a row at one place.
    if (FSyntaxErrors.empty() || FSyntaxErrors.back().Start != position)
        FSyntaxErrors.push_back({position, end, error.Message()});
}

void TPascalClassManager::RecordError(const EParseError& error, TClassSymbol* inClass) {
    const int position = error.Position != 0 ? error.Position : FScanner.GetTokenPos();
    RecordSyntaxError(error);
    if (inClass && inClass->ErrorMessage.empty()) {
        inClass->ErrorPos = position;
        inClass->ErrorMessage = error.Message();
    }
    if (!HasError() || (FErrorClass && !inClass)) {
        FErrorPos = position;
        FErrorMessage = error.Message();
        FErrorClass = inClass;
    }
}

TParseResult TPascalClassManager::ParseSource() {
    ClearError();
    FStatementPos = FInitPos = 0;
    FClassSymbols.Clear();
    try {
        if (const TParseResult failure = TPascalCodeManager::ParseSource()) {
            RecordError(failure->Error());
        } else {
            TImplementationScan scan(FScanner, FClassSymbols);
            scan.ParseMethodImpls();
            FStatementPos = scan.StatementPos;
            FInitPos = scan.InitPos;
            scan.ParseToEOF();
        }
    } catch (const EParseError& error) {
        RecordError(error);
    }
    // Runs after a failed parse too; the position is then 0 unless the scan had already got past
    // the method bodies.
    for (TClassSymbol& symbol : FClassSymbols.Symbols())
        symbol.MethodCodePos = FStatementPos;
    return {};
}

bool TPascalClassManager::ParseClasses() {
    while (FScanner.Token() != tk::EndOfFile && FScanner.Token() != tk::Implementation) {
        const bool isFunction = FScanner.Accept(tk::Function);
        if (FScanner.Token() == tk::Ident) {
            const std::string name = FScanner.GetTokenIdent();
            ParseClassOrName();
            // ParseClassOrName has just taken the name for a variable: for "function Foo", class
            // TFoo is marked as having one, and this takes it back.
            if (TClassSymbol* symbol = isFunction ? FClassSymbols.FindSymbol("T" + name) : nullptr)
                symbol->HasGlobalVar = false;
        } else if (!isFunction) {
            FScanner.NextSymbol();
        }
    }
    return true;
}

void TPascalClassManager::ParseClassOrName() {
    const int position = FScanner.GetTokenPos();
    const std::string name = FScanner.ExpectIdent();
    if (FScanner.Accept('=')) {
        FScanner.Accept(tk::Packed);
        if (FScanner.Accept(tk::Class))
            return ParseClass(name, position);
    }
    NoteOccurrence(name, position);
}

void TPascalClassManager::ParseClass(std::string_view name, int position) {
    if (FScanner.Token() == ';' || FScanner.Token() == tk::Of) {
        FScanner.SkipTo(';', TSkip::Decl);
        return;
    }

    auto declared = std::make_unique<TClassSymbol>(name, position, TAccess::Public);
    TClassSymbol& symbol = *declared;
    TTypeParser parser(FScanner, [&](const EParseError& error, TClassSymbol*) { RecordError(error, &symbol); });
    if (!parser.ParseClassHeader(symbol))
        return;
    FClassSymbols.Insert(std::move(declared));
    // A class may end with its heading, as in "TFoo = class(TBar);", and has no "end" to expect.
    if (FScanner.Accept(';'))
        return;

    parser.ParseClassBody(symbol, tk::Class);
    try {
        FScanner.Expect(tk::End);
    } catch (const EParseError& error) {
        RecordError(error, &symbol);
    }
}

void TPascalClassManager::NoteOccurrence(const std::string& name, int position) {
    if (TClassSymbol* symbol = FClassSymbols.FindSymbol("T" + name)) {
        symbol->HasGlobalVar = true;
        symbol->ClassNamePositions.push_back(position);
    } else if (!NoteClassName(FClassSymbols, name, position) && SameText("T" + name, OldFormClassName)) {
        if (TClassSymbol* renamed = FClassSymbols.FindSymbol(NewFormClassName))
            renamed->OldNamePosition = position;
    }
}

}  // namespace pellam
