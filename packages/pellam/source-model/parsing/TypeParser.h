#pragma once

#include <functional>

#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

namespace tavrin {
struct EParseError;
}

namespace pellam {

/// Reads type declarations into symbols. An error inside a class is reported, and reading goes on after it.
class TTypeParser {
public:
    /// The class is the one in whose body the error lies; null for an error in a header or after an "end".
    using TOnError = std::function<void(const EParseError& error, TClassSymbol* inClass)>;

    TTypeParser(TPascalScanner& scanner, TOnError onError) : FScanner(scanner), FOnError(std::move(onError)) {}

    /// One section, from the word "type".
    void ParseTypes(TDeclaredTypes& types, TClassSymbol* owner, TAccess access);

    /// From the token after "class", "record" or "object". False when a name is missing; throws for other faults.
    bool ParseClassHeader(TClassSymbol& symbol);
    /// The members, up to the "end" or to whatever shows that it is missing. `opener` is the word that opened it.
    void ParseClassBody(TClassSymbol& symbol, TToken opener);

private:
    struct TTypeName {
        std::string Name, TypeParams;
        int Pos = 0;
        TAccess Access = TAccess::Public;
    };

    void ParseClass(TDeclaredTypes& types, TClassSymbol* owner, const TTypeName& name);
    void ParseInterface(TDeclaredTypes& types, const TTypeName& name);
    bool ParseInterfaceHeader(TInterfaceDeclSymbol& symbol);
    void ParseType(TDeclaredTypes& types, const TTypeName& name);
    void SkipBrokenType();

    TPascalScanner& FScanner;
    TOnError FOnError;
};

}  // namespace pellam
