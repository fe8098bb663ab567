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
/// again in turn. A new change forgets what was taken back. Each side keeps at most Depth states, and the two sides
/// hold at most MaxBytes between them; the oldest go first, but each side keeps its newest state, so that the last
/// change can always be taken back (or made again), however large the form.
class TDesignHistory {
public:
    static constexpr size_t Depth = 100;
    static constexpr size_t MaxBytes = size_t(256) << 20;

    /// The bytes that the states kept hold.
    static size_t SizeOf(const TDesignState& state) {
        size_t bytes = state.Stream.size();
        for (const auto& name : state.Selection)
            bytes += name.size();
        return bytes;
    }

    /// Before a change: the state it leaves behind.
    void Changing(TDesignState before) {
        FRedo.clear();
        FBytes = Bytes(FUndo);
        Keep(FUndo, FRedo, std::move(before));
    }
    /// The change that Changing began did not happen.
    void Failed() {
        if (!FUndo.empty())
            Drop(FUndo, false);
    }
    /// The state that taking back the last change goes to; null when there is none.
    const TDesignState* UndoTarget() const { return FUndo.empty() ? nullptr : &FUndo.back(); }
    /// The root went back to UndoTarget from now, which can be made again.
    void Undone(TDesignState now) {
        Drop(FUndo, false);
        Keep(FRedo, FUndo, std::move(now));
    }
    /// The state that making the last change taken back again goes to; null when there is none.
    const TDesignState* RedoTarget() const { return FRedo.empty() ? nullptr : &FRedo.back(); }
    /// The root went forward to RedoTarget from now, which can be taken back.
    void Redone(TDesignState now) {
        Drop(FRedo, false);
        Keep(FUndo, FRedo, std::move(now));
    }

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    /// The bytes that the states on both sides hold.
    size_t HeldBytes() const { return FBytes; }

private:
    using TSide = std::deque<TDesignState>;

    static size_t Bytes(const TSide& side) {
        size_t bytes = 0;
        for (const auto& state : side)
            bytes += SizeOf(state);
        return bytes;
    }
    void Drop(TSide& side, bool oldest) {
        FBytes -= SizeOf(oldest ? side.front() : side.back());
        if (oldest)
            side.pop_front();
        else
            side.pop_back();
    }
    /// Keeps state as the newest of side; the oldest states go while there are too many or they hold too much,
    /// those of side first, then those of other, each side keeping its newest.
    void Keep(TSide& side, TSide& other, TDesignState state) {
        FBytes += SizeOf(state);
        side.push_back(std::move(state));
        if (side.size() > Depth)
            Drop(side, true);
        while (FBytes > MaxBytes && side.size() > 1)
            Drop(side, true);
        while (FBytes > MaxBytes && other.size() > 1)
            Drop(other, true);
    }

    TSide FUndo, FRedo;
    size_t FBytes = 0;
};

}  // namespace designer
