#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace vorn {

/// A routine as the compiler names it for the linker: "SYSTEM_$$_FPREAD$LONGINT$PCHAR$QWORD$$INT64" is routine
/// FPREAD of unit SYSTEM with three parameters, "P$BOOKS$_$TLEDGER_$__$$_ADD$DOUBLE$ANSISTRING" method ADD of class
/// TLEDGER in program BOOKS. The compiler's names are in upper case.
struct TLinkerName {
    std::string Unit;
    /// The class, and the classes that it is nested in, outermost first, joined by ".".
    std::string Class;
    std::string Routine;
    /// The types of the parameters.
    TStrings Params;
};
/// Nothing for a name of another form, such as a routine of the run-time library's own ("fpc_ansistr_assign").
std::optional<TLinkerName> ParseLinkerName(std::string_view symbol);

/// Whether the linker name is that of data, not code: a variable, a typed constant, a class's table.
bool IsDataSymbol(std::string_view symbol);

/// A standard unit's or type's name as Pascal spells it ("LONGINT" is "LongInt"); other names stay as they are.
std::string StandardCase(std::string_view name);

}  // namespace vorn
