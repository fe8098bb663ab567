/*
 * Keeps the linked occurrences of a sync run findable by line and in step with the text, and
 * judges which edits may touch them. BuildLineIndex sorts the locations in Symbols into rows and
 * gives them to a tracker, whose reports come back through PositionMoved. Symbols, Origins, Lines
 * and the tracker's data refer to one another by index, so removing an occurrence means
 * renumbering them together, as RemoveLocation does. For templates, SymbolsFromPoints has to fill
 * Symbols and Origins first, and UpdatePointOffsets carries the locations back to the points.
 * TPointTracker does without these tables and moves the offsets of points directly.
 */
#include "tavrin/editor/syncedit/SyncSymbols.h"

#include <algorithm>
#include <map>

#include "base/Text.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"

namespace tavrin {
namespace {

// The top bit marks a client position. Occurrence data leaves it clear while symbol + 1 stays
// below 2^31, so testing this one bit tells the two kinds apart.
constexpr uintptr_t ClientTag = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
// Needs a uintptr_t of 64 bits: the upper half holds the symbol, the lower half the location.
constexpr int LocationBits = 32;

}  // namespace

// Symbol 0, location 2 becomes 0x100000002. The value is a number and must not be dereferenced.
// Going through uint32_t keeps a location from spreading into the upper half by sign extension.
void* TSyncSymbolTable::OccurrenceData(int symbol, int location) {
    // Symbol + 1, so that no occurrence has null data.
    return reinterpret_cast<void*>((uintptr_t(symbol + 1) << LocationBits) | uintptr_t(uint32_t(location)));
}

// Slot 0 needs no + 1 here, since the tag alone keeps the value from being null.
void* TSyncSymbolTable::ClientData(int slot) {
    return reinterpret_cast<void*>(ClientTag | uintptr_t(slot));
}

void TSyncSymbolTable::PositionMoved(TCharPos oldPos, TCharPos newPos, void* data) {
    const auto value = reinterpret_cast<uintptr_t>(data);
    // Null is what RemoveLocation leaves with the tracked position of an occurrence it has
    // dropped.
    if (value == 0)
        return;
    TCharPos* target = nullptr;
    if (value & ClientTag) {
        const size_t slot = value & ~ClientTag;
        if (slot < ClientPositions.size())
            target = &ClientPositions[slot];
    } else {
        // 0x100000002 gives symbol 0, location 2. The numbers are unsigned, so an upper half of 0
        // wraps round to a huge symbol number and fails the bounds test too.
        const size_t symbol = (value >> LocationBits) - 1, location = value & 0xFFFFFFFFU;
        if (symbol < Symbols.size() && location < Symbols[symbol].Locations.size())
            target = &Symbols[symbol].Locations[location];
    }
    // A location moves only if it still stands where the tracker says it was; one that has been
    // set elsewhere in the meantime keeps that value.
    if (target && *target == oldPos)
        *target = newPos;
}

void TSyncSymbolTable::BuildLineIndex(TCharPos start, TCharPos after, int minCount, TEdTracker* tracker) {
    if (tracker)
        tracker->Clear();
    LineOffset = start.LineNum;
    Lines.assign(std::max(0, after.LineNum - start.LineNum + 1), {});
    for (int s = 0; s < static_cast<int>(Symbols.size()); ++s) {
        TSyncSymbol& symbol = Symbols[s];
        symbol.TrackIndecies.assign(symbol.Locations.size(), -1);
        // A symbol with too few occurrences is emptied but stays in Symbols, because taking it out
        // would shift the numbers kept in the rows and in the tracker. With minCount 1, a word
        // seen once is emptied.
        if (static_cast<int>(symbol.Locations.size()) <= minCount) {
            symbol.Locations.clear();
            symbol.TrackIndecies.clear();
            if (s < static_cast<int>(Origins.size()))
                Origins[s].clear();
            continue;
        }
        for (int k = 0; k < static_cast<int>(symbol.Locations.size()); ++k) {
            const TCharPos location = symbol.Locations[k];
            const int row = location.LineNum - LineOffset;
            // A location outside the region gets no row entry and keeps -1 as its track index.
            if (row < 0 || row >= static_cast<int>(Lines.size()))
                continue;
            auto& entries = Lines[row];
            // The row stays sorted by column: after all entries at or before this one.
            const auto place = std::upper_bound(entries.begin(), entries.end(), location.Index,
                                                [&](int index, const TSymbolCharPos& entry) {
                                                    return index < Symbols[entry.SyncSymbolIndex]
                                                                       .Locations[entry.CharPosIndex]
                                                                       .Index;
                                                });
            // The entry takes the location's number first and the symbol's second.
            entries.insert(place, {k, s});
            if (tracker)
                symbol.TrackIndecies[k] = tracker->AddPos(location, OccurrenceData(s, k));
        }
    }
    UpdatePointOffsets();
}

// Entry k of a symbol's origins belongs to entry k of its locations, so both are walked together.
// Without Origins, as for identifiers, nothing happens.
void TSyncSymbolTable::UpdatePointOffsets() {
    for (size_t s = 0; s < Origins.size() && s < Symbols.size(); ++s)
        for (size_t k = 0; k < Origins[s].size() && k < Symbols[s].Locations.size(); ++k) {
            const TPointOffset& origin = Origins[s][k];
            const TCharPos location = Symbols[s].Locations[k];
            // TCharPos is written column first and TOTACharPos line first, hence the changed
            // order. An offset number beyond the point's count is passed over.
            if (origin.Point && location.LineNum >= 0 && origin.Offset < origin.Point->GetCount())
                origin.Point->SetOffset(origin.Offset, {location.LineNum, location.Index});
        }
}

const std::vector<TSymbolCharPos>* TSyncSymbolTable::Row(int line) const {
    const int row = line - LineOffset;
    return row >= 0 && row < static_cast<int>(Lines.size()) ? &Lines[row] : nullptr;
}

const TSyncSymbol* TSyncSymbolTable::SymbolOf(const TSymbolCharPos& entry) const {
    return entry.SyncSymbolIndex >= 0 && entry.SyncSymbolIndex < static_cast<int>(Symbols.size())
               ? &Symbols[entry.SyncSymbolIndex]
               : nullptr;
}

// A location that is found implies that SymbolOf finds the symbol too, which SyncEditRefuses
// relies on. The pointer must not be kept across RemoveLocation, which erases from the same
// vector.
const TCharPos* TSyncSymbolTable::LocationOf(const TSymbolCharPos& entry) const {
    const TSyncSymbol* symbol = SymbolOf(entry);
    return symbol && entry.CharPosIndex >= 0 && entry.CharPosIndex < static_cast<int>(symbol->Locations.size())
               ? &symbol->Locations[entry.CharPosIndex]
               : nullptr;
}

int TSyncSymbolTable::ActiveSymbol() const {
    const auto active = std::ranges::find_if(Symbols, &TSyncSymbol::Active);
    return active == Symbols.end() ? -1 : static_cast<int>(active - Symbols.begin());
}

// Answers true only if the point lost its last offset, was taken out of `points`, and no editable
// point is left there. The symbol and location numbers are not checked, so they must be valid.
bool TSyncSymbolTable::RemoveLocation(int s, int k, IOTASyncEditPoints* points, TEdTracker* tracker) {
    TSyncSymbol& symbol = Symbols[s];
    symbol.Active = false;
    for (auto& row : Lines)
        std::erase_if(row, [&](const TSymbolCharPos& entry) {
            return entry.SyncSymbolIndex == s && entry.CharPosIndex == k;
        });
    // Later occurrences of the symbol move down by one, to match the erase from Locations below:
    // with k = 1, numbers 2 and 3 become 1 and 2.
    for (auto& row : Lines)
        for (TSymbolCharPos& entry : row)
            if (entry.SyncSymbolIndex == s && entry.CharPosIndex > k)
                --entry.CharPosIndex;
    if (k < static_cast<int>(symbol.TrackIndecies.size())) {
        // The tracked position itself stays, but its null data makes PositionMoved ignore it.
        if (tracker && symbol.TrackIndecies[k] >= 0)
            tracker->SetData(symbol.TrackIndecies[k], nullptr);
        symbol.TrackIndecies.erase(symbol.TrackIndecies.begin() + k);
    }
    symbol.Locations.erase(symbol.Locations.begin() + k);
    // The later occurrences moved up a place: what the tracker keeps with them must say so.
    if (tracker)
        for (int later = k; later < static_cast<int>(symbol.TrackIndecies.size()); ++later)
            if (symbol.TrackIndecies[later] >= 0)
                tracker->SetData(symbol.TrackIndecies[later], OccurrenceData(s, later));
    if (s >= static_cast<int>(Origins.size()) || k >= static_cast<int>(Origins[s].size()))
        return false;
    // A copy, because the erase destroys the entry while its point and offset number are still
    // needed below.
    const TPointOffset origin = Origins[s][k];
    Origins[s].erase(Origins[s].begin() + k);
    if (!origin.Point || origin.Offset >= origin.Point->GetCount())
        return false;
    origin.Point->RemoveOffset(origin.Offset);
    // The point closes the gap in its own offsets, so the entries that name its later offsets drop
    // by one as well.
    for (auto& offsets : Origins)
        for (TPointOffset& other : offsets)
            if (other.Point == origin.Point && other.Offset > origin.Offset)
                --other.Offset;
    if (origin.Point->GetCount() > 0 || !points)
        return false;
    points->RemovePoint(origin.Point);
    for (int i = 0; i < points->GetCount(); ++i)
        if (const Ref<IOTASyncEditPoint> point = points->GetPoints(i); point && point->GetEditable())
            return false;
    return true;
}

// The row and entry must exist. Only the point's text changes in the usual case; the symbol's text
// and locations stay as they are. An occurrence without a point is left alone.
bool TSyncSymbolTable::DeleteAtPointBoundary(int row, int entry, bool atStart, IOTASyncEditPoints* points,
                                             TEdTracker* tracker) {
    const TSymbolCharPos at = Lines[row][entry];
    if (at.SyncSymbolIndex >= static_cast<int>(Origins.size()) ||
        at.CharPosIndex >= static_cast<int>(Origins[at.SyncSymbolIndex].size()))
        return false;
    const Ref<IOTASyncEditPoint> point = Origins[at.SyncSymbolIndex][at.CharPosIndex].Point;
    if (!point)
        return false;
    std::string text = point->GetText();
    if (text.empty())
        return RemoveLocation(at.SyncSymbolIndex, at.CharPosIndex, points, tracker);
    // Whole characters: the text is UTF-8.
    if (atStart) {
        // Continuation bytes in UTF-8 have the form 10xxxxxx, which the mask tests. "éa" is C3 A9
        // 61: next passes A9 and stops at 2, so both bytes of the é go.
        size_t next = 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        text.erase(0, next);
    } else {
        // Walks back from the last byte to the lead byte: in "aé" from 2 to 1, which leaves "a".
        size_t last = text.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80)
            --last;
        text.erase(last);
    }
    point->SetText(text);
    return false;
}

bool TSyncSymbolTable::DeleteRange(TCharPos start, TCharPos after, IOTASyncEditPoints* points,
                                   TEdTracker* tracker) {
    bool noneEditable = false;
    // The range may reach beyond the region, so it is clipped to the rows that exist.
    const int first = std::max(0, start.LineNum - LineOffset);
    const int last = std::min(static_cast<int>(Lines.size()) - 1, after.LineNum - LineOffset);
    // Each row is walked from its end, so that an entry erased by RemoveLocation does not shift
    // those still to be visited.
    for (int row = first; row <= last; ++row)
        for (int e = static_cast<int>(Lines[row].size()) - 1; e >= 0; --e) {
            const TSymbolCharPos entry = Lines[row][e];
            const TSyncSymbol* symbol = SymbolOf(entry);
            const TCharPos* found = LocationOf(entry);
            if (!symbol || !found || entry.SyncSymbolIndex >= static_cast<int>(Origins.size()) ||
                entry.CharPosIndex >= static_cast<int>(Origins[entry.SyncSymbolIndex].size()))
                continue;
            const Ref<IOTASyncEditPoint> point = Origins[entry.SyncSymbolIndex][entry.CharPosIndex].Point;
            if (!point)
                continue;
            const TCharPos location = *found;
            const TCharPos end{location.Index + static_cast<int>(symbol->FSymbol.size()), location.LineNum};
            // The second test leaves out an empty occurrence that lies exactly at the start of the
            // range.
            if (start <= location && end > start) {
                if (after < end)
                    continue;  // it ends inside the occurrence, whose tail stays
                if (after == end && start == location)
                    point->SetText({});
                else
                    noneEditable |= RemoveLocation(entry.SyncSymbolIndex, entry.CharPosIndex, points, tracker);
            } else if (start > location && start < end && after >= end) {
                point->SetText(point->GetText().substr(0, start.Index - location.Index));
            }
        }
    return noneEditable;
}

// The callback holds `this` and reads FPoints and FSlots, so both must be alive whenever the
// tracker reports a move.
TPointTracker::TPointTracker(const TEkView& view, const Ref<IOTASyncEditPoints>& points)
    : FTracker(std::make_unique<TEdTracker>(&view)) {
    // A tracked position carries the number of its slot, counted from 1 so that it is never null.
    FTracker->OnPosMoved = [this](TCharPos oldPos, TCharPos newPos, void*& data) {
        const auto slot = reinterpret_cast<uintptr_t>(data);
        if (slot == 0 || slot > FSlots.size())
            return;
        const TSlot& where = FSlots[slot - 1];
        // As in PositionMoved, an offset follows only while it still equals the old position.
        const Ref<IOTASyncEditPoint> point = FPoints[where.Collection]->GetPoints(where.Point);
        if (point && where.Offset < point->GetCount() &&
            point->GetOffset(where.Offset) == TOTACharPos{oldPos.LineNum, oldPos.Index})
            point->SetOffset(where.Offset, {newPos.LineNum, newPos.Index});
    };
    AddPoints(points);
}

// Defined here because the header only declares TEdTracker, and unique_ptr needs the complete type
// to delete it.
TPointTracker::~TPointTracker() = default;

void TPointTracker::AddPoints(const Ref<IOTASyncEditPoints>& points) {
    if (!points)
        return;
    // Slots name a collection by its place in this vector, so entries may be appended but not
    // reordered.
    FPoints.push_back(points);
    for (int i = 0; i < points->GetCount(); ++i)
        if (const Ref<IOTASyncEditPoint> point = points->GetPoints(i))
            for (int j = 0; j < point->GetCount(); ++j) {
                const TOTACharPos offset = point->GetOffset(j);
                // The slot is stored before its number is taken: the first one gets 1, which the
                // callback turns back into index 0.
                FSlots.push_back({FPoints.size() - 1, i, j});
                FTracker->AddPos({offset.CharIndex, offset.Line}, reinterpret_cast<void*>(uintptr_t(FSlots.size())));
            }
}

// With `points` set only line ends count, since the text of a template place may hold blanks and
// tabs.
bool TextHasBreak(std::string_view text, bool points) {
    return text.find_first_of(points ? "\r\n" : "\r\n \t") != std::string_view::npos;
}

bool SyncEditRefuses(const TSyncSymbolTable& table, TQueryEdit event, TCharPos caret, bool insertMode,
                     std::string_view text, bool points) {
    // Without a row for the caret's line, anyEntry finds nothing to refuse.
    const std::vector<TSymbolCharPos>* row = table.Row(caret.LineNum);
    const auto anyEntry = [&](auto refuses) {
        if (row)
            for (const TSymbolCharPos& entry : *row)
                if (const TCharPos* location = table.LocationOf(entry))
                    if (refuses(location->Index, static_cast<int>(table.SymbolOf(entry)->FSymbol.size())))
                        return true;
        return false;
    };
    const int c = caret.Index;
    switch (event) {
        case TQueryEdit::DeleteLeft:
            // Backspace takes what is before the caret. For an occurrence of 3 bytes at column 4,
            // caret 4 would take its left neighbour and caret 8 its right one.
            return !points && anyEntry([&](int loc, int bytes) { return c == loc || c == loc + bytes + 1; });
        case TQueryEdit::DeleteRight:
            // Delete takes what follows the caret, so for the same occurrence carets 3 and 7 are
            // refused. The test of bytes lets Delete work at an empty occurrence.
            return !points && anyEntry([&](int loc, int bytes) { return c == loc - 1 || (c == loc + bytes && bytes > 0); });
        case TQueryEdit::InsertChar:
        case TQueryEdit::InsertText:
            // Overtyping replaces the character after the caret, so the same two neighbours are
            // protected, here for template points as well.
            if (!insertMode)
                return anyEntry([&](int loc, int bytes) { return c == loc - 1 || c == loc + bytes; });
            if (table.ActiveSymbol() < 0)
                return false;
            if (!text.empty() && (text[0] == '\r' || text[0] == '\n' || text[0] == '\t' || (!points && text[0] == ' ')))
                return true;
            // The first character has been tested above; the rest matters only when a whole text
            // is inserted.
            return event == TQueryEdit::InsertText && TextHasBreak(text, points);
        default: return false;
    }
}

// Passes a range that lies within an occurrence or stays clear of it. For an occurrence at 4 to 7,
// the ranges 4..7, 5..6 and 8..9 pass, while 2..4, 7..9, 5..9 and also 2..9, which covers it on
// both sides, do not.
bool CanDeleteSyncRange(const TSyncSymbolTable& table, TCharPos start, TCharPos after) {
    for (const TSyncSymbol& symbol : table.Symbols)
        for (const TCharPos location : symbol.Locations) {
            const TCharPos end{location.Index + static_cast<int>(symbol.FSymbol.size()), location.LineNum};
            // Touching the start from the left, or starting at the end, counts as crossing.
            const bool crosses = (start < location && after > end) ||
                                 (location <= start && start <= end && after > end) ||
                                 (start < location && location <= after && after <= end);
            if (crosses)
            return false;
        }
    return true;
}

// Leaves Lines empty, so BuildLineIndex has to follow before rows can be asked for.
TSyncSymbolTable SymbolsFromPoints(IOTASyncEditPoints& points, bool caseSensitive, bool& found) {
    TSyncSymbolTable table;
    std::map<std::string, size_t> names;
    int editable = 0;
    for (int i = 0; i < points.GetCount(); ++i) {
        const Ref<IOTASyncEditPoint> point = points.GetPoints(i);
        if (!point)
            continue;
        const std::string name = caseSensitive ? point->GetName() : LowerCase(point->GetName());
        // The size before the addition is the index that a new symbol will get.
        const auto [entry, added] = names.try_emplace(name, table.Symbols.size());
        // The first point of a name gives the symbol its text; later points of that name add only
        // their offsets.
        if (added) {
            SetSymbolText(table.Symbols.emplace_back(), point->GetText());
            table.Origins.emplace_back();
        }
        editable += point->GetEditable() ? 1 : 0;
        TSyncSymbol& symbol = table.Symbols[entry->second];
        // Locations and Origins grow in the same step, which keeps entry k of both on the same
        // offset.
        for (int j = 0; j < point->GetCount(); ++j) {
            const TOTACharPos offset = point->GetOffset(j);
            symbol.Locations.push_back({offset.CharIndex, offset.Line});
            table.Origins[entry->second].push_back({point, j});
        }
    }
    found = points.GetCount() > 0 && editable > 0;
    return table;
}

}  // namespace tavrin
