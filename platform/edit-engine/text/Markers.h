#pragma once

#include <functional>
#include <vector>

#include "edit-engine/text/TextChange.h"

namespace qvreditu {

/// The markers of a buffer, by id. One whose text is deleted goes to where that text was.
class TMarkers {
public:
    TMarkers() : FPositions(FirstBookmarkMarker + BookmarkCount) {}

    /// Line 0 for a marker that is not set or does not exist.
    TCharPos Get(int id) const { return Exists(id) ? FPositions[id] : TCharPos{}; }
    void Set(int id, TCharPos pos);
    /// Answers the id of a new marker.
    int Add(TCharPos pos);
    bool Exists(int id) const { return id >= 0 && id < static_cast<int>(FPositions.size()); }

    void Follow(const TTextChange& change);

private:
    std::vector<TCharPos> FPositions;
};

/// A client's positions, which the engine moves with the text for as long as the table is attached. One whose line
/// is deleted gets line 0; those with a line below 1 are left alone. The client may change the table at any time.
struct TTrackTable {
    std::vector<TCharPos> Positions;
    /// The positions stand for lines, as for breakpoints: they go exactly where their lines' flags go.
    bool FollowsLines = false;
    /// Called after each command that moved a position. It may run commands, and attach or detach tables.
    std::function<void()> TrackProc;
};

/// The tables attached to a buffer.
class TTrackTables {
public:
    void Attach(TTrackTable& table);
    void Detach(const TTrackTable& table);

    void Follow(const TTextChange& change);
    /// Lets `move` move each position of the tables that follow lines; those that it moves are told at Notify.
    void ForEachFollowingLines(const std::function<void(TCharPos&)>& move);
    /// Tells the owners of the tables that have moved since the last call.
    void Notify();

private:
    std::vector<TTrackTable*> FTables;
    std::vector<TTrackTable*> FMoved;
};

}  // namespace qvreditu
