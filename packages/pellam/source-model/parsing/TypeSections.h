#pragma once

#include <memory>
#include <string>

#include "pellam/source-model/symbols/TypeSymbols.h"

namespace pellam {

/// A type read where a declaration gives it.
struct TReadType {
    /// As a user is shown it.
    std::string Shown;
    std::unique_ptr<TWrittenType> Written;
};

/// How a read type shows the names in it: as `TPascalScanner::ExpectType` shows them, or as the fields of a class
/// have them, which is how the designer writes them.
enum class TShownNames { AsTypes, AsFields };

/// What the body of a class needs of the parser of the types around it: its nested type sections, and the types
/// that its fields and properties give.
class ITypeSections {
public:
    /// One section, from the word "type".
    virtual void ParseTypes(TDeclaredTypes& types, TClassSymbol* owner, TAccess access) = 0;
    /// A type where a declaration gives it, from its first token to the token after it.
    virtual TReadType ReadType(TShownNames names) = 0;

protected:
    ~ITypeSections() = default;
};

}  // namespace pellam
