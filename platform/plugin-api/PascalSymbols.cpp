/*
 * Looks up Pascal words in a table hashed at compile time, ignoring case. FindPascalSymbol hashes
 * the word, walks the slots from there and compares spellings; IsPascalReservedWord judges its
 * answer, while FindSymbolName goes the other way by scanning the word list in order.
 */
#include "plugin-api/PascalSymbols.h"

#include <algorithm>
#include <array>

#include "base/Text.h"

inline namespace dravel {
namespace {

struct TReservedWord {
    std::string_view Name;
    TToken Token = tk::Keyword;
};

// clang-format off
constexpr TReservedWord PascalSymbols[] = {
    {"AND"}, {"ARRAY", tk::Array}, {"AS"}, {"ASM", tk::Asm}, {"AUTOMATED", tk::Automated}, {"BEGIN", tk::Begin},
    {"CASE", tk::Case}, {"CLASS", tk::Class}, {"CONST", tk::Const}, {"CONSTRUCTOR", tk::Constructor},
    {"DESTRUCTOR", tk::Destructor}, {"DISPINTERFACE", tk::DispInterface}, {"DIV"}, {"DO"}, {"DOWNTO"}, {"ELSE"},
    {"END", tk::End}, {"EXCEPT"}, {"EXPORTS", tk::Exports}, {"FILE", tk::File}, {"FINALIZATION", tk::Finalization},
    {"FINALLY"}, {"FOR", tk::For}, {"FUNCTION", tk::Function}, {"GOTO"}, {"IF"}, {"IMPLEMENTATION", tk::Implementation},
    {"IN", tk::In}, {"INHERITED", tk::Inherited}, {"INITIALIZATION", tk::Initialization}, {"INLINE"},
    {"INTERFACE", tk::Interface}, {"IS"}, {"LABEL", tk::Label}, {"LIBRARY"}, {"MOD"}, {"NIL"}, {"NOT"},
    {"OBJECT", tk::Object}, {"OF", tk::Of}, {"OPERATOR", tk::Operator}, {"OR"}, {"PACKED", tk::Packed},
    {"PRIVATE", tk::Private}, {"PROCEDURE", tk::Procedure}, {"PROGRAM"}, {"PROPERTY", tk::Property},
    {"PROTECTED", tk::Protected}, {"PUBLIC", tk::Public}, {"PUBLISHED", tk::Published}, {"RAISE"},
    {"RECORD", tk::Record}, {"REPEAT", tk::Repeat}, {"RESOURCESTRING", tk::ResourceString}, {"SET", tk::Set}, {"SHL"},
    {"SHR"}, {"STRING", tk::String}, {"THEN"}, {"THREADVAR", tk::ThreadVar}, {"TO"}, {"TRY", tk::Try},
    {"TYPE", tk::Type}, {"UNIT"}, {"UNTIL", tk::Until}, {"USES", tk::Uses}, {"VAR", tk::Var}, {"WHILE"}, {"WITH"},
    {"XOR"},
};
// clang-format on

/// Reads three characters only, since every word of a source is looked up.
constexpr uint8_t SlotOf(std::string_view word) {
    // Masking with 31 drops the bit by which ASCII cases differ, so "as" and "AS" share a slot:
    // 1*31 + 19*7 + 19*3 + 2*17 = 255. Larger sums wrap modulo 256: "IS" gives 503, hence 247. The
    // word must have at least two characters.
    return (word[0] & 31) * 31 + (word[1] & 31) * 7 + (word.back() & 31) * 3 + word.size() * 17;
}

/// A hash table in which a word whose slot is taken stands in the next free one.
constexpr auto Slots = [] {
    std::array<const TReservedWord*, 256> slots{};
    for (const TReservedWord& word : PascalSymbols) {
        uint8_t slot = SlotOf(word.Name);
        // The uint8_t index wraps from 255 to 0, so probing stays inside the array.
        while (slots[slot])
            ++slot;
        slots[slot] = &word;
    }
    return slots;
}();

}  // namespace

TToken FindPascalSymbol(std::string_view word) {
    // SlotOf reads word[1], and the table has no shorter word.
    if (word.size() < 2)
        return tk::Ident;
    // An empty slot ends the search, which relies on the table having fewer than 256 words.
    for (uint8_t slot = SlotOf(word); Slots[slot]; ++slot)
        if (std::ranges::equal(word, Slots[slot]->Name, {}, AsciiUpper))
            return Slots[slot]->Token;
    return tk::Ident;
}

std::string_view FindSymbolName(TToken token) {
    // Many words share tk::Keyword, so that code answers "AND", the first of them.
    const auto* word = std::ranges::find(PascalSymbols, token, &TReservedWord::Token);
    return word == std::end(PascalSymbols) ? std::string_view() : word->Name;
}

bool IsPascalReservedWord(std::string_view word) {
    return !IsNameToken(FindPascalSymbol(word));
}

}  // namespace dravel
