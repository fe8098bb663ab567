#pragma once

#include "tavrin/editor/keyboard/KeyStroke.h"

namespace tavrin {

/// The lines of one key stroke in the message view: a title, and below it each code that was evaluated.
class TKeyTrace {
public:
    void Note(TKeyCode code, bool handled) { FCodes.emplace_back(code, handled); }
    /// Only at the end, since a key may itself clear the messages.
    void Write(const TKeyStroke& stroke) const;

private:
    std::vector<std::pair<TKeyCode, bool>> FCodes;
};

}  // namespace tavrin
