/*
 * Converts shortcuts to the codes that key maps store, and back. Both directions use one
 * punctuation table, while letters, digits and the space are their own characters. The trip is not
 * exact: a letter with Shift gets the code of the letter alone, and Ctrl+[ becomes 0x1B, which
 * reads back as Escape.
 */
#include "tavrin/editor-core/keymap/KeyCodes.h"

#include <algorithm>

#include "base/Text.h"

namespace tavrin {
namespace {

struct TPunctuation {
    TKey Key;
    char Character;
};

constexpr TPunctuation Punctuation[] = {{vkSemicolon, ';'},    {vkEqual, '='},       {vkComma, ','},
                                        {vkMinus, '-'},        {vkPeriod, '.'},      {vkSlash, '/'},
                                        {vkTilde, '`'},        {vkLeftBracket, '['}, {vkBackslash, '\\'},
                                        {vkRightBracket, ']'}, {vkQuote, '\''}};

/// 0 for a key that does not stand for one.
char CharacterOf(TKey key) {
    if (key == vkSpace || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return static_cast<char>(key);
    auto found = std::ranges::find(Punctuation, key, &TPunctuation::Key);
    return found == std::end(Punctuation) ? 0 : found->Character;
}

TKey KeyOfCharacter(TKeyCode character) {
    auto found = std::ranges::find(Punctuation, character, &TPunctuation::Character);
    if (found != std::end(Punctuation))
        return found->Key;
    const TKey key = character < 0x80 ? AsciiUpper(static_cast<char>(character)) : 0;
    // Keeps out characters whose number is that of some other key: '%' is 0x25, the Left key, and
    // gives 0.
    return CharacterOf(key) == key ? key : 0;
}

bool IsNavigationKey(TKey key) {
    constexpr TKey others[] = {vkClear, vkInsert, vkDelete, vkMultiply, vkAdd, vkSubtract, vkDivide};
    return (key >= vkPrior && key <= vkDown) || std::ranges::count(others, key) > 0;
}

}  // namespace

TKeyCode ShortCutToKeyCode(TShortCut shortCut) {
    const TKey key = KeyOf(shortCut);
    const TShiftState shift = ShiftStateOf(shortCut);
    if (shortCut == vkEscape)
        return kcEscape;
    const char character = CharacterOf(key);
    if (character == 0)
        return MakeKeyCode(key | kcVirtual | (IsNavigationKey(key) ? kcNavigation : 0), shift);
    // Ctrl has to be the only modifier: Ctrl+A is 0x41 - 0x40 = 1, but Ctrl+Shift+A keeps the
    // letter and gets modifier bits.
    if (shift == TShift::Ctrl && character >= 'A' && character <= ']')
        return character - ControlCharacterOffset;
    if (shift == TShift::Shift && IsAsciiLetter(character))
        return character;
    return MakeKeyCode(character, shift);
}

TShortCut KeyCodeToShortCut(TKeyCode code) {
    // Comes before the test for control characters, where 0x1B and 0x0D would read as Ctrl+[ and
    // Ctrl+M.
    if (code == kcEscape || code == vkReturn)
        return static_cast<TShortCut>(code);
    if (IsControlCharacter(code)) {
        const TKey key = KeyOfCharacter(code + ControlCharacterOffset);
        return key == 0 ? 0 : ShortCut(key, TShift::Ctrl);
    }
    if (!(code & kcVirtual))
        return KeyOfCharacter(code);

    TKey key = code & 0xFF;
    // Ctrl+. is 0x90002E and becomes vkPeriod, while Ctrl+Delete, 0x98002E, has kcNavigation and
    // keeps 0x2E as its key.
    auto found = std::ranges::find(Punctuation, key, &TPunctuation::Character);
    if (found != std::end(Punctuation) && (code & (kcCtrl | kcAlt)) && !(code & kcNavigation))
        key = found->Key;
    return key | (code & kcShift ? scShift : 0) | (code & kcCtrl ? scCtrl : 0) | (code & kcAlt ? scAlt : 0);
}

}  // namespace tavrin
