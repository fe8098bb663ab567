/*
 * Follows positions in an edit buffer and tells its handlers when they move. FTable.Positions is
 * attached to the buffer, while FEntries holds, at the same indexes, the last known position, the
 * data and a serial; both must grow and shrink together. A change of the table calls TableChanged,
 * which compares the two and lets Report call the handlers. A line below 1 marks a free slot,
 * which AddPos uses again.
 */
#include "tavrin/editor-core/kernel/EdTrackr.h"

#include <algorithm>

#include "base/Errors.h"

namespace tavrin {

TEdTracker::TEdTracker(const TEkView* view) {
    FTable.TrackProc = [this] { TableChanged(); };
    SetEditBuffer(view);
}

TEdTracker::~TEdTracker() {
    // The buffer must not keep a reference to FTable once the tracker is gone.
    SetEditBuffer(nullptr);
}

// The check comes first, so a refused view leaves the old attachment in place. Entries stay when
// the buffer changes.
void TEdTracker::SetEditBuffer(const TEkView* view) {
    if (view && !view->Editor)
        throw Exception("Editor Tracker: Invalid editor buffer");
    if (TEditorBuffer* old = GetEditBuffer())
        old->TrackTables.Detach(FTable);
    FBuffer = view ? view->Editor : nullptr;
    if (view)
        view->Editor->TrackTables.Attach(FTable);
}

void TEdTracker::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("Editor Tracker: List index out of bounds");
}

int TEdTracker::Add(int line, int column, void* data) {
    return AddPos({std::max(column, 1), line}, data);
}

int TEdTracker::AddPos(TCharPos pos, void* data) {
    int index = FFirstEmptyIndex;
    while (index < Count() && FTable.Positions[index].LineNum >= 1)
        ++index;
    if (index == Count()) {
        FTable.Positions.emplace_back();
        FEntries.emplace_back();
    }
    FTable.Positions[index] = pos;
    FEntries[index] = {pos, data, ++FLastSerial};
    FFirstEmptyIndex = index;
    return index;
}

// Later entries move down by one; ClearTrackPos frees a slot without changing any index.
void TEdTracker::Delete(int index) {
    CheckIndex(index);
    FTable.Positions.erase(FTable.Positions.begin() + index);
    FEntries.erase(FEntries.begin() + index);
    FFirstEmptyIndex = std::min(FFirstEmptyIndex, index);
}

void TEdTracker::Clear() {
    for (int index = 0; index < Count(); ++index)
        ClearTrackPos(index);
}

void TEdTracker::ClearTrackPos(int index) {
    SetPosition(index, {});
    FEntries[index] = {};
}

int TEdTracker::IndexOf(TCharPos pos) const {
    auto found = std::ranges::find(FTable.Positions, pos);
    return found == FTable.Positions.end() ? -1 : static_cast<int>(found - FTable.Positions.begin());
}

int TEdTracker::IndexOfData(const void* data) const {
    // The last entry is tried first, otherwise the first match counts: among A, B, A the result
    // for A is 2, among A, A, B it is 0.
    if (!FEntries.empty() && FEntries.back().Data == data)
        return Count() - 1;
    auto found = std::ranges::find(FEntries, data, &TEntry::Data);
    return found == FEntries.end() ? -1 : static_cast<int>(found - FEntries.begin());
}

TEdTrackPos TEdTracker::GetTrackPos(int index) const {
    CheckIndex(index);
    return {FTable.Positions[index], FEntries[index].PrevPos, FEntries[index].Data};
}

void TEdTracker::SetPosition(int index, TCharPos pos) {
    CheckIndex(index);
    // Setting both keeps a deliberate move from being reported as one made by the buffer.
    FTable.Positions[index] = FEntries[index].PrevPos = pos;
    if (pos.LineNum < 1)
        FFirstEmptyIndex = std::min(FFirstEmptyIndex, index);
}

void TEdTracker::SetData(int index, void* data) {
    CheckIndex(index);
    FEntries[index].Data = data;
}

void TEdTracker::TableChanged() {
    TWeak<TEdTracker> self = this;
    // Handlers may delete entries, so the index is limited anew: if only 3 are left after index 5,
    // the next is 2.
    for (int index = Count() - 1; index >= 0; index = std::min(index, Count()) - 1) {
        if (FTable.Positions[index] != FEntries[index].PrevPos)
            Guarded([&] { Report(index); });
        if (!self)
            return;
    }
    // Any slot may have become free by now, so the next search starts at the front.
    FFirstEmptyIndex = 0;
}

void TEdTracker::Report(int index) {
    if (FTable.Positions[index].LineNum == 0)
        FTable.Positions[index].LineNum = -1;
    // The old position is replaced before the handlers run, so a nested change does not report the
    // same move twice.
    TCharPos newPos = FTable.Positions[index], oldPos = std::exchange(FEntries[index].PrevPos, newPos);
    const TEntry entry = FEntries[index];

    // The handlers get a copy of the data, because they may move or remove the entry, or end the tracker.
    void* data = entry.Data;
    TWeak<TEdTracker> self = this;
    if (newPos.LineNum != oldPos.LineNum && OnLineMoved)
        OnLineMoved(oldPos.LineNum, newPos.LineNum, data);
    // Runs for line moves too, and sees the data as OnLineMoved left it.
    if (self && OnPosMoved)
        OnPosMoved(oldPos, newPos, data);
    if (!self || data == entry.Data)
        return;
    // The index may have shifted meanwhile, so the entry is found by its serial; if it was
    // removed, the new data is dropped.
    if (auto same = std::ranges::find(FEntries, entry.Serial, &TEntry::Serial); same != FEntries.end())
        same->Data = data;
}

}  // namespace tavrin
