#pragma once

#include <string>
#include <vector>

#include "tavrin/editor-core/keymap/KeyCodes.h"

namespace tavrin {

/// A key press, with the text that the user's layout makes of it.
struct TKeyStroke {
    static TKeyStroke Of(const QKeyEvent& event);

    /// The code under which key maps hold it; 0 for a key that only types, and for a modifier.
    TKeyCode Code() const;
    /// What it types if no map handles that code.
    std::vector<TKeyCode> Characters() const;

    TKey Key = 0;
    TShiftState Shift;
    std::string Text;
    int RepeatCount = 1;
    uint32_t ScanCode = 0;
};

}  // namespace tavrin
