#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Object.h"
#include "edit-engine/text/Markers.h"
#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

struct TEdTrackPos {
    TCharPos Pos;
    /// At the last notification.
    TCharPos PrevPos;
    void* Data = nullptr;
};

/// Positions in one buffer that follow its text, each with a value of the client's. An entry with a line below 1 is
/// free, and the next addition may take its slot; one whose line was deleted has line -1. The tracker may outlive
/// its buffer. An index out of range throws.
class TEdTracker : public virtual TObject {
public:
    /// `view` is any view of the buffer, or null for none yet.
    explicit TEdTracker(const TEkView* view = nullptr);
    ~TEdTracker() override;

    void SetEditBuffer(const TEkView* view);
    /// Null when detached.
    TEditorBuffer* GetEditBuffer() const { return FBuffer.lock().get(); }
    /// For entries that stand for lines with flags, such as breakpoints: they go exactly where the flags go.
    void SetFollowsLines(bool value) { FTable.FollowsLines = value; }

    /// Both answer the entry's index. The column becomes the position's index, at least 1.
    int Add(int line, int column, void* data);
    int AddPos(TCharPos pos, void* data);
    /// Moves the later entries down.
    void Delete(int index);
    /// These make entries free and leave Count as it is.
    void Clear();
    void ClearTrackPos(int index);

    int Count() const { return static_cast<int>(FEntries.size()); }
    /// -1 when there is none.
    int IndexOf(TCharPos pos) const;
    int IndexOfData(const void* data) const;

    TEdTrackPos GetTrackPos(int index) const;
    TCharPos GetPosition(int index) const { return GetTrackPos(index).Pos; }
    int GetCharIndex(int index) const { return GetPosition(index).Index; }
    int GetLineNum(int index) const { return GetPosition(index).LineNum; }
    void* GetData(int index) const { return GetTrackPos(index).Data; }
    /// These send no event.
    void SetPosition(int index, TCharPos pos);
    void SetCharIndex(int index, int value) { SetPosition(index, {value, GetLineNum(index)}); }
    void SetLineNum(int index, int value) { SetPosition(index, {GetCharIndex(index), value}); }
    void SetData(int index, void* data);

    /// Called under the engine's lock, for the entries from the last to the first. A handler may replace the data
    /// and change the tracker; what it throws is reported.
    std::function<void(int oldLine, int newLine, void*& data)> OnLineMoved;
    std::function<void(TCharPos oldPos, TCharPos newPos, void*& data)> OnPosMoved;

private:
    struct TEntry {
        TCharPos PrevPos;
        void* Data = nullptr;
        /// Tells an entry from one that a handler has put in its place.
        uint64_t Serial = 0;
    };

    void CheckIndex(int index) const;
    void TableChanged();
    void Report(int index);

    std::weak_ptr<TEditorBuffer> FBuffer;
    /// The two run in parallel.
    TTrackTable FTable;
    std::vector<TEntry> FEntries;
    /// No entry before it is free.
    int FFirstEmptyIndex = 0;
    uint64_t FLastSerial = 0;
};

}  // namespace tavrin
