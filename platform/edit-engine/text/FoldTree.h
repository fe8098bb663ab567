#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "edit-engine/text/TextChange.h"

namespace qvreditu {

/// An end with a negative index is the end of that line.
struct TElisionRange {
    TCharPos ElisionStart;
    TCharPos ElisionEnd;

    int NumLines() const { return ElisionEnd.LineNum - ElisionStart.LineNum + 1; }
    /// Whether folding the range hides the position. Its two ends stay in sight.
    bool Hides(TCharPos pos) const {
        return pos > ElisionStart && pos.LineNum <= ElisionEnd.LineNum &&
               (pos.LineNum > ElisionStart.LineNum || pos < ElisionEnd);
    }
    bool operator==(const TElisionRange&) const = default;
};

struct TElisionDescription {
    int ElisionType = 0;
    /// Shown in place of the folded text; "..." when empty.
    std::string BlockDesc;
};

/// A block that can be folded. Folded, it shows on its first line, and its other lines are hidden.
struct TElision {
    TElisionRange Range;
    TElisionDescription Description;
    bool Elided = false;
    /// Opened only to show a match: it folds again when the search moves on.
    bool Ephemeral = false;
};
using TElisionArray = std::vector<TElision>;

/// The foldable blocks of a buffer, ordered by start, the outer before the inner. What painting and scrolling ask
/// takes logarithmic time, and so does following an edit within a line. For the main thread only.
class TFoldTree {
public:
    /// Whether a block was ever added since the last Clear.
    bool Present() const { return FPresent; }
    std::span<const TElision> Blocks() const { return FBlocks; }
    /// Rises whenever what is shown may have changed.
    uint64_t Revision() const { return FRevision; }

    /// Takes the place of a block with the same range.
    void Add(TElision block);
    void Remove(const TElisionRange& range);
    void Clear();
    /// Folds or unfolds the chosen blocks. Answers whether any changed.
    bool SetElided(bool elided, const std::function<bool(const TElision&)>& chosen);
    /// Unfolds whatever hides the position.
    void Reveal(TCharPos pos, bool ephemeral = false);
    void RefoldEphemerals();
    void KeepEphemerals();
    /// An edit of folded text unfolds it; a block whose text is gone goes too.
    void Follow(const TTextChange& change);

    std::span<const TElision> StartingAt(int line) const;
    bool AnyEndsAt(int line) const;
    bool AnyHolds(int line) const;
    /// The outermost folded block that hides the position, or null.
    const TElision* Hiding(TCharPos pos) const;
    /// The outermost folded block that starts on the line, or null.
    const TElision* FoldedAt(int line) const;

    bool IsHidden(int line) const { return ShownLine(line) != line; }
    /// The line itself, or the one that stands for it while it is hidden.
    int ShownLine(int line) const;
    /// The number of hidden lines among the lines 1 to `line`.
    int HiddenThrough(int line) const;
    /// A rank is a line's number when only shown lines are counted.
    int RankOf(int line) const { return line - HiddenThrough(line); }
    int LineOfRank(int rank) const;

private:
    struct THiddenLines {
        int First, Last;
        int HiddenBefore;

        int HiddenThrough() const { return HiddenBefore + Last - First + 1; }
    };

    void Changed();
    void FollowWithinLine(const TTextChange& change);
    const std::vector<size_t>& ByEnd() const;
    const std::vector<THiddenLines>& Hidden() const;
    const THiddenLines* HiddenFrom(int line) const;

    std::vector<TElision> FBlocks;
    bool FPresent = false;
    bool FAnyEphemeral = false;
    uint64_t FRevision = 0;
    // Worked out when first needed.
    mutable std::optional<std::vector<size_t>> FByEnd;
    mutable std::optional<std::vector<THiddenLines>> FHidden;
};

}  // namespace qvreditu
