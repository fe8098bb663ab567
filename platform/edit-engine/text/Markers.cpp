/*
 * Moves stored positions along with text changes. TMarkers keeps its own positions, with the
 * marker's number as index, while TTrackTables holds pointers to tables owned elsewhere, which
 * must be detached before they go. Following a change only queues the tables that moved; Notify
 * calls their procedures later, so these run when no table is being walked here.
 */
#include "edit-engine/text/Markers.h"

#include <algorithm>

namespace qvreditu {
namespace {

/// Text put at the edge of the marked block stays outside it; the special block takes it in.
TGravity GravityOf(size_t marker) {
    return marker == BlockEndMarker || marker == SpecialStartMarker ? TGravity::StaysBefore : TGravity::MovesAfter;
}

TCharPos FollowLine(TCharPos pos, const TTextChange& change) {
    return {pos.Index, change.MapLine(pos.LineNum)};
}

TCharPos FollowText(TCharPos pos, const TTextChange& change) {
    // A position in a line that the change removed is reset to the default one. The change's last
    // line is excepted, since what follows the change there lives on.
    bool lineDeleted = pos < change.OldEnd && change.MapLine(pos.LineNum) == 0 && pos.LineNum != change.OldEnd.LineNum;
    return lineDeleted ? TCharPos{} : change.Map(pos);
}

}  // namespace

void TMarkers::Set(int id, TCharPos pos) {
    if (Exists(id))
        FPositions[id] = pos;
}

int TMarkers::Add(TCharPos pos) {
    FPositions.push_back(pos);
    return static_cast<int>(FPositions.size()) - 1;
}

void TMarkers::Follow(const TTextChange& change) {
    for (size_t id = 0; id < FPositions.size(); ++id)
        FPositions[id] = change.Map(FPositions[id], GravityOf(id));
}

void TTrackTables::Attach(TTrackTable& table) {
    if (std::ranges::find(FTables, &table) == FTables.end())
        FTables.push_back(&table);
}

void TTrackTables::Detach(const TTrackTable& table) {
    std::erase(FTables, &table);
    std::erase(FMoved, &table);
}

void TTrackTables::Follow(const TTextChange& change) {
    for (TTrackTable* table : FTables) {
        // An edit within one line changes no line number, so these tables have nothing to follow.
        if (table->FollowsLines && change.WithinOneLine())
            continue;
        bool moved = false;
        for (TCharPos& pos : table->Positions) {
            if (pos.LineNum < change.Start.LineNum)
                continue;
            TCharPos now = table->FollowsLines ? FollowLine(pos, change) : FollowText(pos, change);
            // The exchange stores the new position and gives back the old one to compare.
            moved |= std::exchange(pos, now) != now;
        }
        // A table waits in the queue once, however many changes move it before Notify.
        if (moved && table->TrackProc && std::ranges::find(FMoved, table) == FMoved.end())
            FMoved.push_back(table);
    }
}

void TTrackTables::ForEachFollowingLines(const std::function<void(TCharPos&)>& move) {
    for (TTrackTable* table : FTables) {
        if (!table->FollowsLines)
            continue;
        bool moved = false;
        for (TCharPos& pos : table->Positions) {
            const TCharPos before = pos;
            move(pos);
            moved |= pos != before;
        }
        if (moved && table->TrackProc && std::ranges::find(FMoved, table) == FMoved.end())
            FMoved.push_back(table);
    }
}

void TTrackTables::Notify() {
    // The queue is looked at afresh each time, as a call may detach tables or queue more. The
    // table is taken off before its call, so it can be queued again.
    while (!FMoved.empty()) {
        // A copy, because the call may end the table.
        std::function<void()> trackProc = FMoved.back()->TrackProc;
        FMoved.pop_back();
        trackProc();
    }
}

}  // namespace qvreditu
