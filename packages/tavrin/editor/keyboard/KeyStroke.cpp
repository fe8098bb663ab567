/*
 * Turns a Qt key event into a stroke that can be read in two ways: as a code to look up in key
 * maps, or as the characters to type.
 */
#include "tavrin/editor/keyboard/KeyStroke.h"

#include <QKeyEvent>

#include "base/Utf8.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr TShiftState CommandModifiers{TShift::Ctrl, TShift::Alt};
constexpr char32_t DeleteCharacter = 0x7F;

}  // namespace

TKeyStroke TKeyStroke::Of(const QKeyEvent& event) {
    // The empty stroke has neither a code nor characters.
    if (event.modifiers().testFlag(Qt::MetaModifier))
        return {};  // Such keys are the desktop's.
    return {KeyOf(event), ShiftStateOf(event), FromQt(event.text()), 1, event.nativeScanCode()};
}

TKeyCode TKeyStroke::Code() const {
    if (Key == 0 || Key == vkShift || Key == vkControl || Key == vkMenu)
        return 0;
    if (Key == vkEscape)
        return MakeKeyCode(kcVirtual | vkEscape, Shift);
    // Space has a code with any modifier, other character keys only with Ctrl or Alt: Shift+Space
    // can be bound, Shift+A just types.
    const bool modified = Key == vkSpace ? !Shift.Empty() : Shift.HasAny(CommandModifiers);
    return modified || !IsCharacterCode(ShortCutToKeyCode(Key)) ? ShortCutToKeyCode(ShortCut(Key, Shift)) : 0;
}

std::vector<TKeyCode> TKeyStroke::Characters() const {
    if (Shift.HasAny(CommandModifiers))
        return {};
    if (Key == vkEscape)
        return {kcEscape};
    std::vector<TKeyCode> characters;
    for (size_t at = 0; at < Text.size();) {
        const TDecodedChar character = DecodeUtf8(Text, at);
        // A tab or a DEL in the text types nothing.
        if (character.Code >= ' ' && character.Code != DeleteCharacter)
            characters.push_back(character.Code);
        at += character.Length;
    }
    return characters;
}

}  // namespace tavrin
