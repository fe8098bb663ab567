#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plugin-api/SyncEdit.h"
#include "tavrin/editor/syncedit/SyncEditParser.h"

namespace tavrin {

class TEdTracker;

/// An occurrence by the symbol it belongs to and its place among the symbol's locations.
struct TSymbolCharPos {
    int CharPosIndex = 0;
    int SyncSymbolIndex = 0;
};

/// Where a location of a template point came from, so that it goes back there.
struct TPointOffset {
    Ref<IOTASyncEditPoint> Point;
    int Offset = 0;
};

/// The linked symbols of a sync run, the occurrences that start on each line of its region, and the positions that
/// follow the text while it changes. A tracked position names its symbol and location by index, never by address,
/// so the tables may grow and shrink while it is tracked.
class TSyncSymbolTable {
public:
    std::vector<TSyncSymbol> Symbols;
    /// Per symbol and location, in template mode only.
    std::vector<std::vector<TPointOffset>> Origins;
    /// Buffer line of row 0.
    int LineOffset = 0;
    /// For each line of the region, its occurrences by column.
    std::vector<std::vector<TSymbolCharPos>> Lines;

    /// A symbol is linked when it has more than this many occurrences: 1 for identifiers, 0 for points.
    void BuildLineIndex(TCharPos start, TCharPos after, int minCount, TEdTracker* tracker);
    /// Writes each location into the point and offset it came from.
    void UpdatePointOffsets();

    /// Null for a row outside the region.
    const std::vector<TSymbolCharPos>* Row(int line) const;
    const TSyncSymbol* SymbolOf(const TSymbolCharPos& entry) const;
    const TCharPos* LocationOf(const TSymbolCharPos& entry) const;
    int ActiveSymbol() const;

    /// What the tracker keeps with an occurrence, and with a position of the client's (`slot`).
    static void* OccurrenceData(int symbol, int location);
    static void* ClientData(int slot);
    /// The tracker's report that a position moved.
    void PositionMoved(TCharPos oldPos, TCharPos newPos, void* data);
    /// Where client positions live while they are tracked.
    std::vector<TCharPos> ClientPositions;

    // Template mode: keeping the points in step with a deletion, told before it happens. Each answers true when the
    // points then hold no editable point, so that the run's points are to be dropped.

    /// Deleting start..after: an occurrence that it takes whole leaves its point, and a point that has no place left
    /// leaves `points`; a point whose text it cuts at the end keeps the part before.
    bool DeleteRange(TCharPos start, TCharPos after, IOTASyncEditPoints* points, TEdTracker* tracker);
    /// Deleting one character at the start (Delete) or at the end (Backspace) of an occurrence: its point's text
    /// loses that character. An empty point there is removed from the text instead.
    bool DeleteAtPointBoundary(int row, int entry, bool atStart, IOTASyncEditPoints* points, TEdTracker* tracker);

private:
    /// Removes the occurrence from the symbol, its row, the tracker and its point.
    bool RemoveLocation(int symbol, int location, IOTASyncEditPoints* points, TEdTracker* tracker);
};

/// Keeps the offsets of template points where the text moves them, while the tracker lives.
class TPointTracker {
public:
    TPointTracker(const TEkView& view, const Ref<IOTASyncEditPoints>& points);
    ~TPointTracker();

    /// Tracks every offset of every point of `points`, which need not be the points of the constructor.
    void AddPoints(const Ref<IOTASyncEditPoints>& points);

private:
    /// Which offset of which point a tracked position stands for.
    struct TSlot {
        size_t Collection;
        int Point;
        int Offset;
    };

    /// The collections tracked, in the order added.
    std::vector<Ref<IOTASyncEditPoints>> FPoints;
    std::vector<TSlot> FSlots;
    /// Last, so that it goes first.
    std::unique_ptr<TEdTracker> FTracker;
};

/// Whether an edit at the caret would damage an occurrence or join it with its neighbours: deleting the character
/// before or after one, typing over them, or typing a line break, a tab or (for identifiers) a blank into one.
/// Lengths are in bytes, as the positions are.
bool SyncEditRefuses(const TSyncSymbolTable& table, TQueryEdit event, TCharPos caret, bool insertMode,
                     std::string_view text, bool points);
/// Whether deleting start..after leaves every occurrence whole or gone: one that it cuts in part is kept.
bool CanDeleteSyncRange(const TSyncSymbolTable& table, TCharPos start, TCharPos after);
/// A break, or for identifiers a blank, that would split an occurrence.
bool TextHasBreak(std::string_view text, bool points);

/// Symbols from template points: points of one name form one symbol, with the offsets of all of them in point
/// order. `found` tells whether some point is editable.
TSyncSymbolTable SymbolsFromPoints(IOTASyncEditPoints& points, bool caseSensitive, bool& found);

}  // namespace tavrin
