#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// A Pascal expression as gdb is to read it: a line break is a blank, as in Pascal, and "$FF" is hexadecimal, not
/// one of gdb's own variables. Quoted text stays as it is.
std::string GdbExpression(std::string_view expr);

/// A value that gdb printed, written as Pascal writes it: a string as its text in quotes (not its address), True and
/// False, a record or object as "(A: 1; B: 'x')" without the class's hidden parts, an array as "(1, 2, 3)". Sets and
/// enumerations stay as gdb gives them.
std::string PascalValue(std::string_view gdbValue);

/// A floating-point number as gdb printed it, in the shortest text that reads back as the same value: gdb's
/// "312.44999999999999" is "312.45". Any other text stays as it is.
std::string ShortestReal(std::string_view text);

/// The characters of a Pascal string literal: quoted parts with doubled quotes inside and "#65" characters, in any
/// sequence ("'it''s'#10"). Nothing when the text is not one.
std::optional<std::string> ParsePascalString(std::string_view text);

/// A string literal as gdb prints it ("#252'n'#9"), written as the program holds the text: its characters in quotes
/// ("'ün'#9"), with "#n" only for control characters. gdb gives a character past ASCII as the number of a UTF-16 unit
/// or of a byte of UTF-8. Nothing when the text is not a literal.
std::optional<std::string> PascalText(std::string_view literal);

/// An array's type that gdb's C named, as a Pascal program declares it: an open array "LongInt []" and a dynamic
/// one "LongInt (*)[]" are "array of LongInt", a dynamic array of them "LongInt (*(*)[])[]" "array of array of
/// LongInt". An array of fixed bounds, whose lowest bounds C does not keep, is written with those given, one for each
/// of its dimensions, outermost first: "Byte [2][2]" with 0 and 5 is "array[0..1] of array[5..6] of Byte"; without them
/// it stays as it is, and so does any other type.
std::string PascalArrayType(std::string_view cType, const std::vector<int64_t>& lows = {});
/// The same with the bounds of each dimension as the program declares them, outermost first: "Byte [3]" with "TColor"
/// is "array[TColor] of Byte"; with a count of bounds other than its dimensions it stays as it is.
std::string PascalArrayType(std::string_view cType, const std::vector<std::string>& bounds);

/// How many dimensions the array of fixed bounds that gdb's C named has: "LongInt [3]" 1, "Byte [2][2]" 2; 0 for any
/// other type.
size_t FixedArrayDimensions(std::string_view cType);

/// A Currency, which holds ten thousand times its value, as Pascal reads it: 123456 is "12.3456".
std::string CurrencyText(int64_t scaled);

/// Applies the format letters of a watch ("H" hexadecimal, "D" decimal, "C" character) to every whole number of a
/// value that PascalValue wrote. Other letters leave the value as it is.
std::string ApplyFormats(std::string_view value, std::string_view formats);

/// The parts of a value that gdb printed: the fields of a record or object, those of its ancestors first, or the
/// elements of an array.
struct TValueParts {
    struct TPart {
        /// A field's name, or an element's "[index]".
        std::string Name;
        /// As PascalValue writes it.
        std::string Value;
        /// A record, object or array itself.
        bool Structured = false;
        /// The index into Ancestors of the class that declares the field; -1 for the value's own class.
        int Ancestor = -1;
    };
    bool Structured = false;
    bool Array = false;
    /// Ancestor classes, the root first.
    std::vector<std::string> Ancestors;
    std::vector<TPart> Parts;
};
TValueParts ValueParts(std::string_view gdbValue);

/// An item of the outermost braces of a value that gdb printed, read as PascalValue and ValueParts read it.
struct TGdbItem {
    /// A field's name, an ancestor's part as "<TBASE>"; empty for an element.
    std::string Name;
    /// Where the item's value stands in the text, from its first character to past its last.
    size_t From = 0, To = 0;
};
/// The items of a braced value, in order; none for any other value.
std::vector<TGdbItem> OutermostItems(std::string_view gdbValue);

/// gdb's C text of a value with each null pointer that a field of one of these names holds (an empty name: that an
/// element holds itself), at any depth, written as the empty string "''", as the program reads an empty string.
std::string NullStringsAsEmpty(std::string_view gdbValue, const std::vector<std::string>& fields);

/// The text of a dynamic array with these element texts.
std::string PascalArray(const std::vector<std::string>& elements);

}  // namespace vorn
