#include "base/TextDiff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "base/Format.h"
#include "base/Utf8.h"

inline namespace tessel {
namespace {

constexpr int ContextLines = 3;

/// Numbers the distinct lines of both texts, so that the search compares integers and keeps no copies of text. The
/// lines are found in an open-addressed table of their indices, made and freed in one block: a node for each line, made
/// and freed on a worker, filled the bins of an allocator's arena that the main thread may share, and the main thread
/// then sorted them in its next turn, 50 ms at a million lines.
std::pair<std::vector<int>, std::vector<int>> Numbered(std::span<const std::string_view> before,
                                                       std::span<const std::string_view> after) {
    // Each slot holds 0 or a line's index in `lines` plus one; at most half of them are taken.
    size_t capacity = 16;
    while (capacity < 2 * (before.size() + after.size()))
        capacity *= 2;
    std::vector<uint32_t> slots(capacity);
    std::vector<std::string_view> lines;  // the distinct lines, each once, in the order first met
    const std::hash<std::string_view> hash;
    auto number = [&](std::span<const std::string_view> text) {
        std::vector<int> result;
        result.reserve(text.size());
        for (const std::string_view line : text) {
            size_t slot = hash(line) & (capacity - 1);
            while (slots[slot] && lines[slots[slot] - 1] != line)
                slot = (slot + 1) & (capacity - 1);
            if (!slots[slot]) {
                lines.push_back(line);
                slots[slot] = static_cast<uint32_t>(lines.size());
            }
            result.push_back(static_cast<int>(slots[slot] - 1));
        }
        return result;
    };
    auto a = number(before);
    return {std::move(a), number(after)};
}

std::vector<std::string_view> ViewsOf(const TStrings& lines) {
    return {lines.begin(), lines.end()};
}

/// A stretch of the base that one side replaced with other lines.
struct THunk {
    int BaseStart, BaseEnd;
    int Start, End;  // in the changed side
};

std::vector<THunk> HunksOf(const std::vector<TDiffStep>& script) {
    std::vector<THunk> hunks;
    for (size_t index = 0; index < script.size();) {
        if (script[index].Edit == TDiffEdit::Same) {
            ++index;
            continue;
        }
        THunk hunk{script[index].Old, script[index].Old, script[index].New, script[index].New};
        for (; index < script.size() && script[index].Edit != TDiffEdit::Same; ++index)
            (script[index].Edit == TDiffEdit::Removed ? hunk.BaseEnd : hunk.End)++;
        hunks.push_back(hunk);
    }
    return hunks;
}

TStrings Slice(const TStrings& lines, int start, int end) {
    return {lines.begin() + start, lines.begin() + end};
}

}  // namespace

std::vector<TDiffStep> DiffSequences(const std::vector<int>& before, const std::vector<int>& after) {
    // Each run of changes lists what it removes before what it adds. The library would order them so itself, but by
    // inserting each removal amid what the run gathered so far, which grows with the square of the run: a text whose
    // every line changed held the window for minutes. The run is ordered here in one pass instead.
    dtl::Diff<int> diff(before, after);
    diff.compose();
    std::vector<TDiffStep> script;
    const auto& steps = diff.getSes().getSequence();
    script.reserve(steps.size());
    int old = 0, now = 0, runStart = 0;
    std::vector<int> added;
    const auto endRun = [&] {
        for (const int at : added)
            script.push_back({TDiffEdit::Added, old, at});
        added.clear();
    };
    for (const auto& [element, info] : steps) {
        if (info.type == dtl::SES_COMMON) {
            endRun();
            script.push_back({TDiffEdit::Same, old++, now++});
            runStart = now;
        } else if (info.type == dtl::SES_DELETE) {
            script.push_back({TDiffEdit::Removed, old++, runStart});
        } else {
            added.push_back(now++);
        }
    }
    endRun();
    return script;
}

std::vector<TDiffStep> DiffLines(std::span<const std::string_view> before, std::span<const std::string_view> after) {
    auto [a, b] = Numbered(before, after);
    return DiffSequences(a, b);
}

std::vector<TDiffStep> DiffLines(const TStrings& before, const TStrings& after) {
    return DiffLines(ViewsOf(before), ViewsOf(after));
}

TStrings DiffLinesOf(std::string_view text) {
    const std::vector<std::string_view> lines = DiffLineViewsOf(text);
    return {lines.begin(), lines.end()};
}

std::vector<std::string_view> DiffLineViewsOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t at; (at = text.find_first_of("\r\n", start)) != std::string_view::npos;) {
        lines.push_back(text.substr(start, at - start));
        start = at + (text.substr(at).starts_with(CRLF) ? 2 : 1);
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string UnifiedDiff(std::string_view oldName, std::string_view oldText, std::string_view newName,
                        std::string_view newText) {
    const TStrings a = DiffLinesOf(oldText), b = DiffLinesOf(newText);
    const std::vector<TDiffStep> script = DiffLines(a, b);
    const int count = static_cast<int>(script.size());
    std::string result;
    for (int start = 0; start < count;) {
        while (start < count && script[start].Edit == TDiffEdit::Same)
            ++start;
        if (start == count)
            break;
        // A hunk runs while changes come no further apart than twice the context.
        int end = start, first = std::max(0, start - ContextLines);
        for (int same = 0; end < count && same <= 2 * ContextLines; ++end)
            same = script[end].Edit == TDiffEdit::Same ? same + 1 : 0;
        while (end > start && script[end - 1].Edit == TDiffEdit::Same)
            --end;
        const int last = std::min(count, end + ContextLines);
        int oldCount = 0, newCount = 0;
        for (int index = first; index < last; ++index) {
            oldCount += script[index].Edit != TDiffEdit::Added;
            newCount += script[index].Edit != TDiffEdit::Removed;
        }
        if (result.empty())
            result = Format("--- %s\n+++ %s\n", oldName, newName);
        result += Format("@@ -%d,%d +%d,%d @@\n", script[first].Old + (oldCount ? 1 : 0), oldCount,
                         script[first].New + (newCount ? 1 : 0), newCount);
        for (int index = first; index < last; ++index) {
            const TDiffStep& line = script[index];
            result += static_cast<char>(line.Edit);
            result += line.Edit == TDiffEdit::Added ? b[line.New] : a[line.Old];
            result += '\n';
        }
        start = last;
    }
    return result;
}

TSideBySide::TSideBySide(const TStrings& left, const TStrings& right) : TSideBySide(ViewsOf(left), ViewsOf(right)) {}

TSideBySide::TSideBySide(std::span<const std::string_view> left, std::span<const std::string_view> right) {
    const std::vector<TDiffStep> script = DiffLines(left, right);
    for (size_t index = 0; index < script.size();) {
        if (script[index].Edit == TDiffEdit::Same) {
            FRows.push_back({TDiffRowKind::Same, script[index].Old, script[index].New});
            ++index;
            continue;
        }
        std::vector<int> removed, added;
        for (; index < script.size() && script[index].Edit != TDiffEdit::Same; ++index)
            if (script[index].Edit == TDiffEdit::Removed)
                removed.push_back(script[index].Old);
            else
                added.push_back(script[index].New);
        FChanges.push_back(static_cast<int>(FRows.size()));
        for (size_t pair = 0; pair < std::max(removed.size(), added.size()); ++pair) {
            if (pair < removed.size() && pair < added.size())
                FRows.push_back({TDiffRowKind::Changed, removed[pair], added[pair]});
            else if (pair < removed.size())
                FRows.push_back({TDiffRowKind::Removed, removed[pair], -1});
            else
                FRows.push_back({TDiffRowKind::Added, -1, added[pair]});
        }
    }
}

int TSideBySide::NextChange(int row) const {
    const auto next = std::ranges::upper_bound(FChanges, row);
    return next == FChanges.end() ? -1 : *next;
}

int TSideBySide::PreviousChange(int row) const {
    const auto next = std::ranges::lower_bound(FChanges, row);
    return next == FChanges.begin() ? -1 : *std::prev(next);
}

TCharChanges DiffCharacters(std::string_view left, std::string_view right) {
    struct TChars {
        std::vector<int> Codes, Offsets;
    };
    auto decode = [](std::string_view text) {
        TChars chars;
        for (size_t offset = 0; offset < text.size();) {
            const TDecodedChar c = DecodeUtf8(text, offset);
            chars.Codes.push_back(static_cast<int>(c.Code));
            chars.Offsets.push_back(static_cast<int>(offset));
            offset += c.Length;
        }
        chars.Offsets.push_back(static_cast<int>(text.size()));
        return chars;
    };
    const TChars a = decode(left), b = decode(right);
    TCharChanges changes;
    auto mark = [](std::vector<TTextRange>& ranges, const TChars& chars, int index) {
        const int start = chars.Offsets[index], length = chars.Offsets[index + 1] - start;
        if (!ranges.empty() && ranges.back().Start + ranges.back().Length == start)
            ranges.back().Length += length;
        else
            ranges.push_back({start, length});
    };
    for (const TDiffStep& step : DiffSequences(a.Codes, b.Codes))
        if (step.Edit == TDiffEdit::Removed)
            mark(changes.Left, a, step.Old);
        else if (step.Edit == TDiffEdit::Added)
            mark(changes.Right, b, step.New);
    return changes;
}

std::vector<TMergeRegion> MergeLines(const TStrings& base, const TStrings& mine, const TStrings& theirs) {
    const int baseCount = static_cast<int>(base.size());
    const std::vector<THunk> ours = HunksOf(DiffLines(base, mine));
    const std::vector<THunk> others = HunksOf(DiffLines(base, theirs));
    std::vector<TMergeRegion> regions;
    // Where a side has no hunk, its lines run in step with the base at a fixed distance.
    int baseAt = 0, mineShift = 0, theirShift = 0;
    size_t i = 0, j = 0;
    auto same = [&](int upTo) {
        if (upTo > baseAt)
            regions.push_back({TMergeRegion::TKind::Same, Slice(base, baseAt, upTo),
                               Slice(mine, baseAt + mineShift, upTo + mineShift),
                               Slice(theirs, baseAt + theirShift, upTo + theirShift)});
        baseAt = std::max(baseAt, upTo);
    };
    while (i < ours.size() || j < others.size()) {
        // The next cluster: hunks of either side that overlap or touch at an insertion point.
        const bool oursFirst = j == others.size() || (i < ours.size() && ours[i].BaseStart <= others[j].BaseStart);
        int start = oursFirst ? ours[i].BaseStart : others[j].BaseStart, end = start;
        const size_t i0 = i, j0 = j;
        for (bool grew = true; grew;) {
            grew = false;
            for (; i < ours.size() && (ours[i].BaseStart < end || ours[i].BaseStart == start); ++i, grew = true)
                end = std::max(end, ours[i].BaseEnd);
            for (; j < others.size() && (others[j].BaseStart < end || others[j].BaseStart == start); ++j, grew = true)
                end = std::max(end, others[j].BaseEnd);
        }
        same(start);
        // Each side's lines for the base stretch [start, end): its hunks plus the unchanged lines between them.
        auto sideRange = [&](const std::vector<THunk>& hunks, size_t from, size_t to, int shift) {
            if (from == to)
                return std::pair{start + shift, end + shift};
            return std::pair{hunks[from].Start - (hunks[from].BaseStart - start),
                             hunks[to - 1].End + (end - hunks[to - 1].BaseEnd)};
        };
        const auto [mineStart, mineEnd] = sideRange(ours, i0, i, mineShift);
        const auto [theirStart, theirEnd] = sideRange(others, j0, j, theirShift);
        TMergeRegion region{TMergeRegion::TKind::Conflict, Slice(base, start, end), Slice(mine, mineStart, mineEnd),
                            Slice(theirs, theirStart, theirEnd)};
        if (j == j0)
            region.Kind = TMergeRegion::TKind::Mine;
        else if (i == i0)
            region.Kind = TMergeRegion::TKind::Theirs;
        else if (region.Mine == region.Theirs)
            region.Kind = TMergeRegion::TKind::Both;
        regions.push_back(std::move(region));
        baseAt = end;
        mineShift = mineEnd - end;
        theirShift = theirEnd - end;
    }
    same(baseCount);
    return regions;
}

}  // namespace tessel
