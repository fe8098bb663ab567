#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/FlagSet.h"

class QInputEvent;
class QKeyEvent;
class QKeySequence;

/// Keys as settings, key maps and interfaces hold them, and their one translation from and to Qt's.
inline namespace tessel {

/// A virtual-key code. Letters and digits are their upper-case characters: 'A', '7'.
using TKey = uint16_t;

inline constexpr TKey vkBack = 0x08, vkTab = 0x09, vkClear = 0x0C, vkReturn = 0x0D, vkShift = 0x10, vkControl = 0x11,
                      vkMenu = 0x12, vkPause = 0x13, vkCapital = 0x14, vkEscape = 0x1B, vkSpace = 0x20, vkPrior = 0x21,
                      vkNext = 0x22, vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27,
                      vkDown = 0x28, vkSnapshot = 0x2C, vkInsert = 0x2D, vkDelete = 0x2E, vkHelp = 0x2F, vkApps = 0x5D,
                      vkNumLock = 0x90, vkScroll = 0x91, vkBrowserBack = 0xA6, vkBrowserForward = 0xA7;
inline constexpr TKey vkNumpad0 = 0x60, vkNumpad9 = 0x69, vkMultiply = 0x6A, vkAdd = 0x6B, vkSubtract = 0x6D,
                      vkDecimal = 0x6E, vkDivide = 0x6F;
inline constexpr TKey vkF1 = 0x70, vkF2 = 0x71, vkF3 = 0x72, vkF4 = 0x73, vkF5 = 0x74, vkF6 = 0x75, vkF7 = 0x76,
                      vkF8 = 0x77, vkF9 = 0x78, vkF10 = 0x79, vkF11 = 0x7A, vkF12 = 0x7B, vkF24 = 0x87;
inline constexpr TKey vkSemicolon = 0xBA, vkEqual = 0xBB, vkComma = 0xBC, vkMinus = 0xBD, vkPeriod = 0xBE,
                      vkSlash = 0xBF, vkTilde = 0xC0, vkLeftBracket = 0xDB, vkBackslash = 0xDC, vkRightBracket = 0xDD,
                      vkQuote = 0xDE;

enum class TShift { Shift, Alt, Ctrl, Left, Right, Middle, Double };
using TShiftState = TFlagSet<TShift>;

/// A key with its modifiers in one number. 0 is no shortcut.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

constexpr TShortCut ShortCut(TKey key, TShiftState shift = {}) {
    return key | (shift.Has(TShift::Shift) ? scShift : 0) | (shift.Has(TShift::Ctrl) ? scCtrl : 0) |
           (shift.Has(TShift::Alt) ? scAlt : 0);
}
constexpr TKey KeyOf(TShortCut shortCut) {
    return shortCut & 0xFF;
}
TShiftState ShiftStateOf(TShortCut shortCut);

/// "Shift+Ctrl+F9". Reading ignores case and the order of the modifiers, and answers 0 for what names no key.
std::string ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(std::string_view text);

/// 0 for a key that has no code. A shifted sign counts as its key on a US keyboard: "!" is '1'.
TKey KeyOf(const QKeyEvent& event);
/// The modifiers, and for a mouse event the buttons.
TShiftState ShiftStateOf(const QInputEvent& event);
TShortCut ShortCutOf(const QKeyEvent& event);
/// The modifiers and mouse buttons that are down now.
TShiftState CurrentShiftState();

QKeySequence ToKeySequence(TShortCut shortCut);
TShortCut FromKeySequence(const QKeySequence& sequence);

}  // namespace tessel
