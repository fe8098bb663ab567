#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

/// How a source file spells the names that it holds: the first spelling of each word outside comments and strings,
/// by the word in upper case, and the name of its program, if it is one. Declared holds the spellings where a name
/// is declared, as a field, variable or parameter of a list that ":" ends, or as a value of an enumeration.
struct TSourceWords {
    std::unordered_map<std::string, std::string> Spellings;
    std::unordered_map<std::string, std::string> Declared;
    std::string Program;
};
TSourceWords IndexSourceWords(std::string_view source);

/// The names in a value that PascalValue wrote (fields, enumeration values, set members) as spell gives them;
/// strings, numbers and gdb's remarks in angle brackets stay as they are.
std::string RespellNames(std::string_view value, const std::function<std::string(std::string_view)>& spell);

/// Whether an argument or local that gdb lists is one that the compiler adds and no source declares: the class that a
/// constructor or destructor is handed after its object, the frame that a nested routine reaches its caller's
/// variables by, a constructor's note of whether to call AfterConstruction. `before` is the name listed before it.
bool IsCompilerAdded(std::string_view name, std::string_view before);
/// Whether an argument or local that gdb lists is the highest index of the open array parameter listed before it,
/// which the compiler passes beside it.
bool IsOpenArrayHigh(std::string_view name, std::string_view before);

/// A standard unit's or type's name as Pascal spells it ("LONGINT" is "LongInt"); other names stay as they are.
std::string StandardCase(std::string_view name);

}  // namespace vorn
