/*
 * Translates keys between three forms: a key code with modifier bits, Qt's events and key
 * sequences, and text such as "Ctrl+F5". One table, built at its first use and constant from then
 * on, holds a key's code, Qt key and name, and a smaller one pairs the modifiers. Lookups take the
 * first row that matches, so the order of the rows and the keypad flag decide between keys that
 * share a Qt code. A key that is not found becomes 0, which the conversions pass on as "no
 * shortcut", without modifier bits.
 */
#include "ui/Keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "base/Text.h"
#include "base/TextHash.h"

inline namespace tessel {
namespace {

struct TKeyInfo {
    TKey Key;
    int QtKey;
    // Empty for a key without a text, such as Shift alone: ShortCutToText then gives nothing, and
    // TextToShortCut never learns the key.
    std::string Name;
    /// What Qt reports for it while Shift is down.
    int ShiftedQtKey = 0;
    // Tells apart rows with the same Qt key: '5' is both the digit and, with this set, "Num 5".
    bool OnKeypad = false;
};

std::vector<TKeyInfo> ListKeys() {
    std::vector<TKeyInfo> keys = {
        {vkBack, Qt::Key_Backspace, "BkSp"},
        {vkTab, Qt::Key_Tab, "Tab", Qt::Key_Backtab},
        {vkClear, Qt::Key_Clear, "Clear"},
        {vkReturn, Qt::Key_Return, "Enter", Qt::Key_Enter},
        {vkShift, Qt::Key_Shift},
        {vkControl, Qt::Key_Control},
        {vkMenu, Qt::Key_Alt},
        {vkPause, Qt::Key_Pause, "Pause"},
        {vkCapital, Qt::Key_CapsLock, "Caps Lock"},
        {vkEscape, Qt::Key_Escape, "Esc"},
        {vkSpace, Qt::Key_Space, "Space"},
        {vkPrior, Qt::Key_PageUp, "PgUp"},
        {vkNext, Qt::Key_PageDown, "PgDn"},
        {vkEnd, Qt::Key_End, "End"},
        {vkHome, Qt::Key_Home, "Home"},
        {vkLeft, Qt::Key_Left, "Left"},
        {vkUp, Qt::Key_Up, "Up"},
        {vkRight, Qt::Key_Right, "Right"},
        {vkDown, Qt::Key_Down, "Down"},
        {vkSnapshot, Qt::Key_Print, "Print"},
        {vkInsert, Qt::Key_Insert, "Ins"},
        {vkDelete, Qt::Key_Delete, "Del"},
        {vkHelp, Qt::Key_Help, "Help"},
        {vkApps, Qt::Key_Menu, "Menu"},
        {vkNumLock, Qt::Key_NumLock, "Num Lock"},
        {vkScroll, Qt::Key_ScrollLock, "Scroll Lock"},
        {vkBrowserBack, Qt::Key_Back, "Back"},
        {vkBrowserForward, Qt::Key_Forward, "Forward"},
        {vkSemicolon, ';', ";", ':'},
        {vkEqual, '=', "=", '+'},
        {vkComma, ',', ",", '<'},
        {vkMinus, '-', "-", '_'},
        {vkPeriod, '.', ".", '>'},
        {vkSlash, '/', "/", '?'},
        {vkTilde, '`', "`", '~'},
        {vkLeftBracket, '[', "[", '{'},
        {vkBackslash, '\\', "\\", '|'},
        {vkRightBracket, ']', "]", '}'},
        {vkQuote, '\'', "'", '"'},
        {vkMultiply, '*', "Num *", 0, true},
        {vkAdd, '+', "Num +", 0, true},
        {vkSubtract, '-', "Num -", 0, true},
        {vkDecimal, '.', "Num .", ',', true},
        {vkDivide, '/', "Num /", 0, true},
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back({TKey(letter), letter, {letter}});
    for (int digit = 0; digit <= 9; ++digit) {
        // The string is indexed by the digit, so 2 has '@' as its shifted key and 0 has ')'.
        keys.push_back({TKey('0' + digit), '0' + digit, std::to_string(digit), ")!@#$%^&*("[digit]});
        keys.push_back({TKey(vkNumpad0 + digit), '0' + digit, "Num " + std::to_string(digit), 0, true});
    }
    // Relies on both numberings running without a gap: index 4 is vkF1 + 4, Qt::Key_F1 + 4 and
    // "F5".
    for (int index = 0; vkF1 + index <= vkF24; ++index)
        keys.push_back({TKey(vkF1 + index), Qt::Key_F1 + index, "F" + std::to_string(index + 1)});
    return keys;
}

const std::vector<TKeyInfo>& Keys() {
    static const std::vector<TKeyInfo> keys = ListKeys();
    return keys;
}

// The first row that matches, or null. The pointer stays valid because the table is never changed
// once built.
const TKeyInfo* FindKey(const auto& matches) {
    const auto& keys = Keys();
    auto found = std::ranges::find_if(keys, matches);
    return found == keys.end() ? nullptr : &*found;
}

const TKeyInfo* InfoOf(TShortCut shortCut) {
    return FindKey([&](const TKeyInfo& info) { return info.Key == KeyOf(shortCut); });
}

TKey FromQtKey(int key, Qt::KeyboardModifiers modifiers) {
    // A keypad key is sought among the keypad rows first, then among the others: keypad 5 is found
    // as "Num 5", while an arrow or Enter on the keypad has no such row and falls to the ordinary
    // one. Without the keypad flag, '*' is the shifted 8.
    for (bool onKeypad : {modifiers.testFlag(Qt::KeypadModifier), false})
        if (auto* found = FindKey([&](const TKeyInfo& info) {
                // Rows without a shifted key hold 0 there, so a key of 0 would otherwise match the
                // first of them, Backspace.
                return key != 0 && info.OnKeypad == onKeypad && (info.QtKey == key || info.ShiftedQtKey == key);
            }))
            return found->Key;
    return 0;
}

// The order here is the order of the prefixes in a text: "Shift+Ctrl+S".
constexpr struct {
    TShift Shift;
    TShortCut Bit;
    Qt::KeyboardModifier Modifier;
    std::string_view Prefix;
} Modifiers[] = {{TShift::Shift, scShift, Qt::ShiftModifier, "Shift+"},
                 {TShift::Ctrl, scCtrl, Qt::ControlModifier, "Ctrl+"},
                 {TShift::Alt, scAlt, Qt::AltModifier, "Alt+"}};

TShiftState FromQtState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {}) {
    TShiftState state;
    for (const auto& modifier : Modifiers)
        state.Set(modifier.Shift, modifiers.testFlag(modifier.Modifier));
    state.Set(TShift::Left, buttons.testFlag(Qt::LeftButton));
    state.Set(TShift::Right, buttons.testFlag(Qt::RightButton));
    state.Set(TShift::Middle, buttons.testFlag(Qt::MiddleButton));
    return state;
}

/// With a layout such as the Cyrillic, Ctrl and a letter still gives the control character of the Latin one.
TKey LatinLetterOf(const QKeyEvent& event) {
    const char16_t code = event.text().size() == 1 ? event.text()[0].unicode() : 0;
    // Control characters 1 to 26 stand for A to Z: 19 gives 'A' + 18, which is 'S'.
    return code >= 1 && code <= 26 ? 'A' + code - 1 : 0;
}

}  // namespace

TShiftState ShiftStateOf(TShortCut shortCut) {
    TShiftState state;
    for (const auto& modifier : Modifiers)
        state.Set(modifier.Shift, shortCut & modifier.Bit);
    return state;
}

std::string ShortCutToText(TShortCut shortCut) {
    auto* info = InfoOf(shortCut);
    if (!info || info->Name.empty())
        return {};
    std::string text;
    for (const auto& modifier : Modifiers)
        if (shortCut & modifier.Bit)
            text += modifier.Prefix;
    return text + info->Name;
}

// Takes off one prefix and calls itself for the rest, so the prefixes may come in any order:
// "Ctrl+Shift+S" and "Shift+Ctrl+S" give the same value.
TShortCut TextToShortCut(std::string_view text) {
    for (const auto& modifier : Modifiers)
        if (StartsText(text, modifier.Prefix)) {
            const TShortCut rest = TextToShortCut(text.substr(modifier.Prefix.size()));
            // An unknown key makes the whole text 0, so "Ctrl+" alone doesn't yield a bare
            // modifier bit.
            return rest == 0 ? 0 : rest | modifier.Bit;
        }
    // The key map and the menus name some thousand keys as the IDE starts. The long names come first, then each key
    // in the table's order: a name that two keys share is the first one's.
    static const TTextHashMap<TKey> byName = [] {
        TTextHashMap<TKey> names = {{"Backspace", vkBack}, {"Return", vkReturn}, {"Escape", vkEscape},
                                    {"Insert", vkInsert},  {"Delete", vkDelete}, {"PageUp", vkPrior},
                                    {"PageDown", vkNext}};
        for (const TKeyInfo& info : Keys())
            if (!info.Name.empty())
                names.emplace(info.Name, info.Key);
        return names;
    }();
    const auto found = byName.find(text);
    return found == byName.end() ? 0 : found->second;
}

TKey KeyOf(const QKeyEvent& event) {
    const TKey key = FromQtKey(event.key(), event.modifiers());
    // The table goes first, since Tab, Enter and Backspace carry control characters too: Tab's 9
    // would be read as 'I'.
    return key != 0 ? key : LatinLetterOf(event);
}

TShiftState ShiftStateOf(const QInputEvent& event) {
    // Only single-point events have buttons, and the cast below is valid only for them; a key
    // event leaves by here.
    if (!event.isSinglePointEvent())
        return FromQtState(event.modifiers());
    TShiftState state = FromQtState(event.modifiers(), static_cast<const QSinglePointEvent&>(event).buttons());
    state.Set(TShift::Double, event.type() == QEvent::MouseButtonDblClick);
    return state;
}

TShortCut ShortCutOf(const QKeyEvent& event) {
    const TKey key = KeyOf(event);
    return key == 0 ? 0 : ShortCut(key, ShiftStateOf(event));
}

TShiftState CurrentShiftState() {
    return FromQtState(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
}

QKeySequence ToKeySequence(TShortCut shortCut) {
    auto* info = InfoOf(shortCut);
    if (!info)
        return {};
    // The keypad flag goes into the sequence so that FromKeySequence finds "Num 5" again, not the
    // digit 5.
    Qt::KeyboardModifiers modifiers = info->OnKeypad ? Qt::KeypadModifier : Qt::NoModifier;
    for (const auto& modifier : Modifiers)
        modifiers.setFlag(modifier.Modifier, shortCut & modifier.Bit);
    return QKeyCombination(modifiers, static_cast<Qt::Key>(info->QtKey));
}

TShortCut FromKeySequence(const QKeySequence& sequence) {
    // Only the first combination of a sequence counts. An empty one has none to read, and its key
    // of 0 also keeps the next line from reading it.
    const TKey key = sequence.isEmpty() ? 0 : FromQtKey(sequence[0].key(), sequence[0].keyboardModifiers());
    return key == 0 ? 0 : ShortCut(key, FromQtState(sequence[0].keyboardModifiers()));
}

}  // namespace tessel
