#pragma once

#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

namespace pellam {

/// Walks the implementation of a unit for what concerns the classes of its interface, and passes over all else.
class TImplementationScan {
public:
    TImplementationScan(TPascalScanner& scanner, const TSymbolTable<TClassSymbol>& classes)
        : FScanner(scanner), FClasses(classes) {}

    /// Finds the bodies of their methods. False when the text ended before an initialization or the final "end".
    bool ParseMethodImpls();
    /// Finds their names in the rest of the text, where classes and their factories are registered.
    void ParseToEOF();

    int StatementPos = 0, InitPos = 0;

private:
    void ParseRoutine();
    void ParseMethod(TClassSymbol& symbol, int start, TMethodKind kind);
    void ParseServiceController();
    void ParseFormAccessor(TClassSymbol& symbol, int namePos);
    void NoteLiteral(std::string_view text, int position);
    void NoteRepositoryId(std::string_view path, int position);
    TClassSymbol* NoteBaseName(std::string_view baseName, int position);

    TPascalScanner& FScanner;
    const TSymbolTable<TClassSymbol>& FClasses;
};

/// If the identifier at `position` is "TName" or "CLASS_Name" for one of the classes, notes where "Name" stands.
TClassSymbol* NoteClassName(const TSymbolTable<TClassSymbol>& classes, std::string_view ident, int position);

}  // namespace pellam
