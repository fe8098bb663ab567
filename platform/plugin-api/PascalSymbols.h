#pragma once

#include <cstdint>
#include <string_view>

inline namespace dravel {

/// The kind of a token. A symbol of one character, such as ';', is its own code.
using TToken = uint8_t;

namespace tk {

// Every scanner uses these four.
inline constexpr TToken EndOfFile = 0, Invalid = 1, Ident = 2, Number = 3;

inline constexpr TToken Comment = 18, StringLiteral = 19, DotDot = 134;
/// Never answered by a scanner: they name the blocks of "//" and "///" comments.
inline constexpr TToken LineComment = 144, DocComment = 145;

/// Any reserved word that has no code of its own.
inline constexpr TToken Keyword = 4;
inline constexpr TToken Array = 5, Of = 6, Procedure = 7, Function = 8, Private = 9, Protected = 10, Public = 11,
                        Published = 12, End = 13, Var = 14, Const = 15, String = 16, File = 17, Begin = 20,
                        Constructor = 21, Destructor = 22, Type = 23, Initialization = 24, Record = 25, ThreadVar = 26,
                        Case = 27, Try = 28, Inherited = 29, Implementation = 30, Class = 31, Property = 32,
                        Automated = 33, Set = 34, Interface = 128, Uses = 129, Object = 130, DispInterface = 131,
                        Packed = 132, ResourceString = 133, Asm = 135, Label = 136, Exports = 137, In = 138,
                        Finalization = 139, For = 140, Operator = 141, Repeat = 142, Until = 143;

}  // namespace tk

/// The code of a word of the Pascal reserved-word table, in any case; tk::Ident for any other word.
TToken FindPascalSymbol(std::string_view word);
/// The spelling, in upper case, of the first word with the code; empty when there is none.
std::string_view FindSymbolName(TToken token);

constexpr bool IsVisibilityToken(TToken token) {
    return (token >= tk::Private && token <= tk::Published) || token == tk::Automated;
}
/// Whether the token can be a name. The visibility words and OPERATOR are in the table, yet are not reserved.
constexpr bool IsNameToken(TToken token) {
    return token == tk::Ident || token == tk::Operator || IsVisibilityToken(token);
}
/// Whether the word cannot be a name unless "&" stands before it.
bool IsPascalReservedWord(std::string_view word);

}  // namespace dravel
