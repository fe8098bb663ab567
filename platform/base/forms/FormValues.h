#pragma once

#include <cstdint>
#include <string_view>

/// The binary layout of a form, for the two conversions. Numbers are little-endian.
inline namespace tessel {
namespace forms {

inline constexpr std::string_view Signature = "TPF0";
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
/// A resource is this, its name up to a NUL, its flags, its size in 32 bits and the form.
inline constexpr std::string_view ResourceStart{"\xFF\x0A\x00", 3};
inline constexpr uint16_t ResourceFlags = 0x1030;

/// A byte with all bits of FlagsPrefix may start an object. With HasChildPos, an integer value follows it.
enum TObjectFlag : uint8_t { IsInherited = 1, HasChildPos = 2, IsInline = 4, FlagsPrefix = 0xF0 };

/// The byte before each value. Null also ends every list.
enum class TValueType : uint8_t {
    Null,
    List,
    Int8,
    Int16,
    Int32,
    Extended,
    String,
    Ident,
    False,
    True,
    Binary,
    Set,
    LString,
    Nil,
    Collection,
    Single,
    Currency,
    Date,
    WString,
    Int64,
    Utf8String,
    UString,
    QWord,
};

/// The bytes of an 80-bit number, which is what a long double holds.
inline constexpr size_t ExtendedSize = 10;
/// Of objects and lists; a damaged form must not exhaust the stack.
inline constexpr int MaxNesting = 256;

}  // namespace forms
}  // namespace tessel
