#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "base/Text.h"

namespace designer {

/// A state of a designed root: its binary stream and the names of the components that were selected.
struct TDesignState {
    std::string Stream;
    TStrings Selection;
};

/// The states that a root's changes left behind, to be taken back newest first, and those taken back, to be made
/// again in turn. A new change forgets what was taken back. Each side keeps at most Depth states; the oldest go.
class TDesignHistory {
public:
    static constexpr size_t Depth = 100;

    /// Before a change: the state it leaves behind.
    void Changing(TDesignState before) {
        FRedo.clear();
        Keep(FUndo, std::move(before));
    }
    /// The change that Changing began did not happen.
    void Failed() {
        if (!FUndo.empty())
            FUndo.pop_back();
    }
    /// The state that taking back the last change goes to; null when there is none.
    const TDesignState* UndoTarget() const { return FUndo.empty() ? nullptr : &FUndo.back(); }
    /// The root went back to UndoTarget from now, which can be made again.
    void Undone(TDesignState now) {
        FUndo.pop_back();
        Keep(FRedo, std::move(now));
    }
    /// The state that making the last change taken back again goes to; null when there is none.
    const TDesignState* RedoTarget() const { return FRedo.empty() ? nullptr : &FRedo.back(); }
    /// The root went forward to RedoTarget from now, which can be taken back.
    void Redone(TDesignState now) {
        FRedo.pop_back();
        Keep(FUndo, std::move(now));
    }

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }

private:
    static void Keep(std::deque<TDesignState>& side, TDesignState state) {
        side.push_back(std::move(state));
        if (side.size() > Depth)
            side.pop_front();
    }

    std::deque<TDesignState> FUndo, FRedo;
};

}  // namespace designer
