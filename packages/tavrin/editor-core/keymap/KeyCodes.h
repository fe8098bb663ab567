#pragma once

#include <cstdint>
#include <utility>

#include "ui/Keys.h"

/// Keys as key maps and macros store them.
namespace tavrin {

/// A character, or with kcVirtual a TKey and its modifiers. Ctrl with a letter, "[", "\" or "]" is the control
/// character. With Ctrl or Alt, a punctuation key is stored as its character; kcNavigation tells the keys apart whose
/// codes look the same.
using TKeyCode = int32_t;

inline constexpr TKeyCode kcNavigation = 0x080000, kcCtrl = 0x100000, kcAlt = 0x200000, kcShift = 0x400000,
                          kcVirtual = 0x800000;
inline constexpr TKeyCode kcEscape = 0x1B;
/// From a control character to the character of its key.
inline constexpr TKeyCode ControlCharacterOffset = 0x40;

/// As key maps hold it: the carriage return is the Enter key.
constexpr TKeyCode NormalizedKeyCode(TKeyCode code) {
    return code == vkReturn ? code | kcVirtual : code;
}

constexpr bool IsCharacterCode(TKeyCode code) {
    return code >= 0 && code <= 0x10FFFF;
}

constexpr bool IsControlCharacter(TKeyCode code) {
    return code >= 0 && code < ' ';
}

/// Modifiers without a key.
constexpr bool IsBareModifier(TKeyCode code) {
    return (code & ~(kcCtrl | kcAlt | kcShift | kcVirtual)) == 0;
}

constexpr TKeyCode MakeKeyCode(TKeyCode key, TShiftState shift) {
    const TKeyCode modifiers = (shift.Has(TShift::Shift) ? kcShift : 0) | (shift.Has(TShift::Ctrl) ? kcCtrl : 0) |
                               (shift.Has(TShift::Alt) ? kcAlt : 0);
    return modifiers == 0 ? key : key | modifiers | kcVirtual;
}

/// A letter alone is its upper-case character.
TKeyCode ShortCutToKeyCode(TShortCut shortCut);
/// 0 for a character that no key stands for.
TShortCut KeyCodeToShortCut(TKeyCode code);

}  // namespace tavrin
