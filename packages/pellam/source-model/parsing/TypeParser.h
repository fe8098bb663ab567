#pragma once

#include <functional>

#include "pellam/source-model/parsing/TypeSections.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace tavrin {
struct EParseError;
}

namespace pellam {

/// Reads type declarations into symbols. An error inside a class is reported, and reading goes on after it.
class TTypeParser : public ITypeSections {
public:
    /// The class is the one in whose body the error lies; null for an error in a header or after an "end".
    using TOnError = std::function<void(const EParseError& error, TClassSymbol* inClass)>;

    TTypeParser(TPascalScanner& scanner, TOnError onError) : FScanner(scanner), FOnError(std::move(onError)) {}

    /// One section, from the word "type".
    void ParseTypes(TDeclaredTypes& types, TClassSymbol* owner, TAccess access) override;

    /// From the token after "class", "record" or "object". False when a name is missing; throws for other faults.
    bool ParseClassHeader(TClassSymbol& symbol);
    /// The members, up to the "end" or to whatever shows that it is missing. `opener` is the word that opened it.
    void ParseClassBody(TClassSymbol& symbol, TToken opener);
    /// A type where a declaration gives it, from its first token to the token after it: a name, or a type written in
    /// place (an enumeration, a subrange, a set, an array, a pointer, a procedural type, a file, a record or object).
    TReadType ReadType(TShownNames names) override;

private:
    struct TTypeName {
        std::string Name, TypeParams;
        int Pos = 0;
        TAccess Access = TAccess::Public;
        bool Packed = false;
    };

    void ParseClass(TDeclaredTypes& types, TClassSymbol* owner, const TTypeName& name);
    void ParseInterface(TDeclaredTypes& types, const TTypeName& name);
    bool ParseInterfaceHeader(TInterfaceDeclSymbol& symbol);
    void ParseType(TDeclaredTypes& types, const TTypeName& name);
    void ParseClassReference(TDeclaredTypes& types, const TTypeName& name, int start);
    void SkipBrokenType();
    std::string ReadTypeName(TShownNames names);
    std::string ReadFieldTypeName();
    void ReadBound(TWrittenType& type, const TTokenSet& ends);
    void ReadSubrange(TWrittenType& type);
    void ReadEnumeration(TWrittenType& type);
    void ReadArray(TWrittenType& type);
    std::string ReadProcedural(TWrittenType& type, TShownNames names);
    std::string ReadInPlaceRecord(TWrittenType& type, TShownNames names);

    TPascalScanner& FScanner;
    TOnError FOnError;
};

}  // namespace pellam
