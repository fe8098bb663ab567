#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

/// Differences between texts: one engine for every view of them (unified text, side by side, characters, merges).
inline namespace tessel {

enum class TDiffEdit : char { Same = ' ', Removed = '-', Added = '+' };

/// One step of the shortest edit script. Old and new are the positions before the step in each sequence; the step
/// takes element Old (Same, Removed) or New (Same, Added). Removals come before the additions that replace them.
struct TDiffStep {
    TDiffEdit Edit;
    int Old, New;
};

/// The shortest edit script from one sequence to the other, elements compared for equality.
std::vector<TDiffStep> DiffSequences(const std::vector<int>& before, const std::vector<int>& after);
std::vector<TDiffStep> DiffLines(std::span<const std::string_view> before, std::span<const std::string_view> after);
std::vector<TDiffStep> DiffLines(const TStrings& before, const TStrings& after);

/// The lines of a text for comparing: line ends of every kind split, and are no part of a line.
TStrings DiffLinesOf(std::string_view text);
/// The same lines as views into the text, which must outlive them: a text of a million lines costs no million blocks
/// of memory to make and to free.
std::vector<std::string_view> DiffLineViewsOf(std::string_view text);

/// The unified form, three lines of context around each change: "--- old", "+++ new", "@@ -a,b +c,d @@", then lines
/// marked " ", "-" or "+". Empty when the texts have the same lines.
std::string UnifiedDiff(std::string_view oldName, std::string_view oldText, std::string_view newName,
                        std::string_view newText);

/// One row of two texts shown side by side. A side without a line there has -1. A changed row pairs a removed line
/// with the added line that took its place.
enum class TDiffRowKind { Same, Changed, Removed, Added };
struct TDiffRow {
    TDiffRowKind Kind;
    int Left, Right;
    bool operator==(const TDiffRow&) const = default;
};

/// The rows of two texts side by side, in order: every line of each side once.
class TSideBySide {
public:
    TSideBySide(std::span<const std::string_view> left, std::span<const std::string_view> right);
    TSideBySide(const TStrings& left, const TStrings& right);

    const std::vector<TDiffRow>& Rows() const { return FRows; }
    /// The rows at which a run of changed rows begins, in order.
    const std::vector<int>& Changes() const { return FChanges; }
    /// The first change after the row, or below it; -1 when there is none.
    int NextChange(int row) const;
    int PreviousChange(int row) const;

private:
    std::vector<TDiffRow> FRows;
    std::vector<int> FChanges;
};

/// A run of bytes inside one line.
struct TTextRange {
    int Start, Length;
    bool operator==(const TTextRange&) const = default;
};

/// What differs between two lines, character by character (UTF-8 characters, never split): the ranges of each that
/// the other lacks.
struct TCharChanges {
    std::vector<TTextRange> Left, Right;
};
TCharChanges DiffCharacters(std::string_view left, std::string_view right);

/// A three-way merge of lines: my changes and theirs applied to the base. Where both changed the same lines
/// differently the region is a conflict and the text holds mine.
struct TMergeRegion {
    enum class TKind { Same, Mine, Theirs, Both, Conflict } Kind;
    TStrings Base, Mine, Theirs;
};
std::vector<TMergeRegion> MergeLines(const TStrings& base, const TStrings& mine, const TStrings& theirs);

}  // namespace tessel
