#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "edit-engine/Types.h"

namespace qvreditu {

class TEditorBuffer;
class TSearchPattern;

inline constexpr int RepaintText = 1, RepaintGutter = 2, RepaintTextOnly = 4, RepaintAll = 7;

/// What must be repainted in one row of a window. The engine only adds to RepaintFlags; the client clears them.
struct TEkLineView {
    /// The client's own: by how many rows the content has moved.
    int LineDelta = 0;
    int RepaintFlags = 0;
};

/// A block as it shows.
struct TMarkedBlock {
    /// With what the block's type adds: the last character of an inclusive block, the rest of a line block's lines.
    TCharRange Range;
    /// Of a column block; both are 0 for any other.
    int LeftCell = 0, AfterCell = 0;

    bool IsColumn() const { return AfterCell > 0; }
    bool operator==(const TMarkedBlock&) const = default;
};

/// All that is painted over the syntax colours.
struct THighlights {
    std::optional<TMarkedBlock> Block, Special, Match;
};

/// A window onto a buffer, with its own caret. The views of one buffer form a ring, and an edit through one of them
/// moves the carets and tops of all with the text. Clients may write the public fields directly.
class TEkView {
public:
    TEkView() = default;
    TEkView(const TEkView&) = delete;
    TEkView& operator=(const TEkView&) = delete;
    ~TEkView() { Detach(); }

    /// Joins the anchor's ring, right after it, and shows its buffer.
    void Attach(TEkView& anchor);
    /// Leaves the ring. A buffer ends with its last view.
    void Detach();
    template <class F>
    void ForEachInRing(F&& visit) {
        TEkView* view = this;
        do
            visit(*view);
        while ((view = view->NextWin) != this);
    }

    TEkView* PrevWin = this;
    TEkView* NextWin = this;
    std::shared_ptr<TEditorBuffer> Editor;
    /// The client's owner of the view.
    void* ViewData = nullptr;

    TEdPos Cursor{1, 1};
    int WinTopLine = 1;
    /// A cell.
    int WinLeftCol = 1;
    /// In rows and cells. Both count a last one that shows only in part, which scrolling keeps the caret out of.
    int WinLength = 1;
    int WinWidth = 1;
    /// Set when the number of shown lines changes.
    bool ScrollRangeChanged = false;
    // The engine only keeps these for its client.
    bool InTrack = false;
    int ElisionsAdjusted = 0;
    int ElisionOffset = 0;
    int VisibleLines = 0;
    int LineRange = 0;

    /// The line that row 0 showed when it was last painted.
    int LVecFirst = 1;
    /// One entry for each row and two more, whatever WinLength has become.
    std::vector<TEkLineView>& LVec();
    void MarkRowsDirty(int firstRow, int lastRow, int flags = RepaintAll);
    void MarkAllDirty() { MarkRowsDirty(0, WinLength + 1); }

    /// The match that the last search found, until it is dropped or the text changes.
    std::optional<TCharRange> Match;

    /// What the engine remembers from one command to the next.
    struct TMemory {
        /// The fixed end of the block between ExtendBlockBeg and ExtendBlockEnd.
        std::optional<TEdPos> Anchor;
        /// The cell that moving up and down aims at, for as long as the caret stays at GoalPos.
        int GoalCell = 0;
        TEdPos GoalPos;
        /// The line typed in last, whose trailing blanks may still have to go.
        int TypedLine = 0;
        TCharPos CaretBeforeEdit;
        /// What the dirty rows already account for.
        THighlights Highlights;
        uint64_t FoldRevision = 0;
        /// What the fold tree showed in each row at its last change, while the text and the top line stay as they
        /// were then: the line that each row shows, and its fold marks. Empty while there is no block, which holds
        /// whatever the text and the top line become.
        struct TFoldPicture {
            uint64_t TextRevision = 0;
            int TopLine = 0;
            std::vector<int> Lines;
            std::vector<uint8_t> Marks;
        } Folds;
        std::shared_ptr<TSearchPattern> Pattern;
    } Memory;

private:
    std::vector<TEkLineView> FRows;
};

}  // namespace qvreditu
