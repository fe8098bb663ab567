#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// How the kernel spells what it asks gdb: source names, Pascal expressions in gdb's C, and the texts gdb answers.
namespace vorn::gdb {

/// A source file's name as gdb gives it, without "//", "./" or "..": the form in which all names are compared.
std::string SourcePath(std::string_view name);
/// An expression in the upper case that gdb's C knows the program's names by; quoted text keeps its case.
std::string UpperCaseNames(std::string_view expr);
/// Whether gdb's C names a dynamic array by this type: a pointer to elements of no known count, "T (*)[]".
bool IsDynamicArrayType(std::string_view type);
/// An index taken through a dynamic array's pointer as gdb's C writes it: "A^[i]" as "(*A)[i]".
std::string DereferencesInC(std::string text);
/// Where the operand ends before this position begins: names, fields, dereferences and whole brackets or parentheses.
size_t OperandStart(std::string_view text, size_t end);
/// Whether an expression assigns (":=" outside quotes).
bool HasAssignment(std::string_view expr);
/// Whether gdb answered an address alone, "0x..." and nothing else.
bool IsBarePointer(std::string_view value);
/// Whether a Pascal expression means the same in gdb's C and cannot change the program there, where "=" assigns.
bool IsSafeInC(std::string_view text);
/// The most elements of a dynamic array that a value shows.
constexpr uint64_t MaxArrayElements = 200;
/// A program's exit code as gdb reports it: in octal, "0331" for 217.
std::optional<uint64_t> ParseExitCode(std::string_view text);
/// A text as a string of Python's.
std::string PythonString(std::string_view text);
}  // namespace vorn::gdb
