/*
 * Supplies the bracket and quote tables for the kinds of source, and the character sets that a
 * language personality defines. The tables are constants, so the spans handed out stay valid for
 * the whole run. The character queries all go through AskTrait, which looks the personality's
 * trait up anew at each call and falls back to an empty answer.
 */
#include "tavrin/editor-core/options/EditorTypes.h"

#include "plugin-api/Personalities.h"

namespace tavrin {
namespace {

using qvreditu::TPairDesc;

// The four characters spell the opening and then the closing delimiter, with 0 where one has a
// single character: PascalComment holds "(*" and "*)". The values go in by position, so they
// depend on the field order of TPairDesc.
constexpr TPairDesc Parentheses{1, true, false, '(', 0, 0, ')'};
constexpr TPairDesc Brackets{1, true, false, '[', 0, 0, ']'};
constexpr TPairDesc AngleBrackets{1, true, false, '<', 0, 0, '>'};
constexpr TPairDesc NestedBraces{1, true, false, '{', 0, 0, '}'};
constexpr TPairDesc FlatBraces{0, true, false, '{', 0, 0, '}'};
constexpr TPairDesc SingleQuotes{0, false, false, '\'', 0, 0, '\''};
constexpr TPairDesc DoubleQuotes{0, false, false, '"', 0, 0, '"'};
constexpr TPairDesc PascalComment{0, true, true, '(', '*', '*', ')'};
constexpr TPairDesc PascalBrackets{1, true, true, '(', '.', '.', ')'};
constexpr TPairDesc CComment{2, true, true, '/', '*', '*', '/'};

// The pairs that open with "(*" and "(." stand before Parentheses, so a search that stops at the
// first fitting row meets the longer delimiter first.
constexpr TPairDesc PascalPairs[] = {PascalComment, PascalBrackets, Parentheses, Brackets,
                                     FlatBraces,    SingleQuotes,   DoubleQuotes};
constexpr TPairDesc CPairs[] = {CComment,      Parentheses,  Brackets,    NestedBraces,
                                AngleBrackets, SingleQuotes, DoubleQuotes};
constexpr TPairDesc DefaultPairs[] = {Parentheses, Brackets, FlatBraces, AngleBrackets, SingleQuotes, DoubleQuotes};

// The return type of the chosen method decides T, and so the fallback: an empty set, an empty
// string or false. That covers both missing services and a personality without the trait.
template <class T>
T AskTrait(std::string_view personality, T (ICharacterSetsTrait::*question)()) {
    const auto services = PersonalityServices();
    const auto trait = services ? services->FindTrait<ICharacterSetsTrait>(personality) : nullptr;
    return trait ? (*trait.*question)() : T{};
}

}  // namespace

std::span<const TPairDesc> PairTableP() {
    return PascalPairs;
}

std::span<const TPairDesc> PairTableC() {
    return CPairs;
}

std::span<const TPairDesc> PairTableDefault() {
    return DefaultPairs;
}

TCharSet::TCharSet(std::string_view characters) {
    for (size_t index = 0; index < characters.size(); ++index) {
        const int first = static_cast<unsigned char>(characters[index]);
        // A range needs a character on both sides, so a "-" at the start or end stands for itself.
        // For "a-z0-9_" the index jumps from "a" to "z", and the loop then goes on at "0". A
        // reversed range such as "z-a" adds nothing.
        if (index + 2 < characters.size() && characters[index + 1] == '-')
            index += 2;
        // The counter is an int because an unsigned char would wrap round after 255 and not end a
        // range that reaches it.
        for (int code = first; code <= static_cast<unsigned char>(characters[index]); ++code)
            FBits.set(code);
    }
}

TCharSet IdentChars(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::IdentChars);
}

TCharSet SearchChars(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::SearchChars);
}

TCharSet FileChars(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::FileChars);
}

TCharSet EvalSyms(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalSyms);
}

TCharSet EvalFirst(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalFirst);
}

TCharSet EvalIdent(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalIdent);
}

TCharSet EvalChars(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalChars);
}

TCharSet EvalLegal(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalLegal);
}

std::string EvalString(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::EvalString);
}

bool SupportsUnicodeIdentifiers(std::string_view personality) {
    return AskTrait(personality, &ICharacterSetsTrait::SupportsUnicodeIdentifiers);
}

}  // namespace tavrin
