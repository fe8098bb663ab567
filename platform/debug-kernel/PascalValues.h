#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// An expression as gdb is to read it: Pascal reads a line break as a blank, and so does this.
std::string SingleLineExpression(std::string_view expr);

/// A value that gdb printed, written as Pascal writes it: a string as its text in quotes (not its address), True and
/// False, a record or object as "(A: 1; B: 'x')" without the class's hidden parts, an array as "(1, 2, 3)". Sets and
/// enumerations stay as gdb gives them.
std::string PascalValue(std::string_view gdbValue);

/// Applies the format letters of a watch ("H" hexadecimal, "D" decimal, "C" character) to every whole number of a
/// value that PascalValue wrote. Other letters leave the value as it is.
std::string ApplyFormats(std::string_view value, std::string_view formats);

/// The text of a dynamic array with these element texts.
std::string PascalArray(const std::vector<std::string>& elements);

}  // namespace vorn
