#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "base/Text.h"

namespace designer {

/// A state of a designed root: its binary stream and the names of the components that were selected.
struct TDesignState {
    std::string Stream;
    TStrings Selection;
    /// The unit's published fields in its order, kept where the state's components were to leave the unit, so that
    /// their fields come back where they stood; empty where that was not asked.
    TStrings Fields;
};

/// The states that a root's changes left behind, to be taken back newest first, and those taken back, to be made
/// again in turn. The state before a change waits aside until the change is known to have happened: only then does it
/// join the states to take back, and the change forget what was taken back; a change that did not happen adds no
/// state and drops none. Each side keeps at most Depth states, and the two sides hold at most MaxBytes between them;
/// the oldest go first, but each side keeps its newest state, so that the last change can always be taken back (or
/// made again), however large the form.
class TDesignHistory {
public:
    static constexpr size_t Depth = 100;
    static constexpr size_t MaxBytes = size_t(256) << 20;

    /// Which way a step goes: back to the state before a change, or forward again to the state after it.
    enum class TWay { Back, Forward };

    /// The bytes that the states kept hold.
    static size_t SizeOf(const TDesignState& state) {
        size_t bytes = state.Stream.size();
        for (const auto& name : state.Selection)
            bytes += name.size();
        for (const auto& name : state.Fields)
            bytes += name.size();
        return bytes;
    }

    /// Before a change: the state it leaves behind, kept aside until the change Happened or Failed.
    void Changing(TDesignState before) { FBefore = std::move(before); }
    /// The order of the unit's fields before the change under way, once the change is to take fields away.
    void NoteFieldsBefore(TStrings fields) {
        if (FBefore)
            FBefore->Fields = std::move(fields);
    }
    /// The state that the change under way left behind; null when none is.
    const TDesignState* Before() const { return FBefore ? &*FBefore : nullptr; }
    /// The change that Changing began happened: its state is the newest to take back, and what was taken back is
    /// forgotten.
    void Happened() {
        if (!FBefore)
            return;
        FRedo.clear();
        FBytes = Bytes(FUndo);
        Keep(FUndo, FRedo, std::move(*FBefore));
        FBefore.reset();
    }
    /// The change that Changing began did not happen: the states are as they were.
    void Failed() { FBefore.reset(); }

    /// The state that a step that way goes to: that of the last change taken back, or made again; null when there
    /// is none.
    const TDesignState* Target(TWay way) const {
        const TSide& side = From(way);
        return side.empty() ? nullptr : &side.back();
    }
    /// The root went to the target of a step that way from now, which a step the other way goes back to.
    void Went(TWay way, TDesignState now) {
        TSide& from = From(way);
        TSide& to = way == TWay::Back ? FRedo : FUndo;
        Drop(from, false);
        Keep(to, from, std::move(now));
    }
    const TDesignState* UndoTarget() const { return Target(TWay::Back); }
    const TDesignState* RedoTarget() const { return Target(TWay::Forward); }
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    /// The bytes that the states on both sides hold.
    size_t HeldBytes() const { return FBytes; }

private:
    using TSide = std::deque<TDesignState>;

    TSide& From(TWay way) { return way == TWay::Back ? FUndo : FRedo; }
    const TSide& From(TWay way) const { return way == TWay::Back ? FUndo : FRedo; }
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
    std::optional<TDesignState> FBefore;
};

}  // namespace designer
