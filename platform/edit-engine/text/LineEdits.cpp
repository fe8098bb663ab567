/*
 * Turns the difference between two texts into undo edits, finely or in one piece. LineEditsBetween
 * cuts both texts into lines, diffs them and walks the steps with a running offset, making edits
 * of each run of changes. OneEditBetween compares bytes from both ends and replaces what lies
 * between. Edits of one list have to be applied in order, as each offset counts on those before
 * it.
 */
#include "edit-engine/text/LineEdits.h"

#include <algorithm>
#include <string>

#include "base/TextDiff.h"

namespace qvreditu {
namespace {

/// The lines of a text, each with its own line end.
std::vector<std::string_view> LinesWithTheirEnds(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n' || text[at] == '\r') {
            // A "\r\n" pair is one line end and a lone '\r' is one too: "a\r\nb\rc" gives "a\r\n",
            // "b\r" and "c". The lines are views, so the text must outlive them.
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            lines.push_back(text.substr(start, at + 1 - start));
            start = at + 1;
        }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

/// Removed and added lines that an edit takes at most of each.
constexpr size_t LinesInAnEdit = 16;

}  // namespace

std::vector<TUndoEdit> LineEditsBetween(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> oldLines = LinesWithTheirEnds(before), newLines = LinesWithTheirEnds(after);
    const std::vector<TDiffStep> steps = DiffLines(oldLines, newLines);
    std::vector<TUndoEdit> edits;
    int64_t offset = 0;
    for (size_t at = 0; at < steps.size();) {
        if (steps[at].Edit == TDiffEdit::Same) {
            offset += std::ssize(oldLines[steps[at++].Old]);
            continue;
        }
        // A run of changes: its removals come before the additions that replace them.
        std::vector<std::string_view> removed, added;
        for (; at < steps.size() && steps[at].Edit != TDiffEdit::Same; ++at)
            if (steps[at].Edit == TDiffEdit::Removed)
                removed.push_back(oldLines[steps[at].Old]);
            else
                added.push_back(newLines[steps[at].New]);
        // With 20 lines removed and 3 added, the first edit swaps 16 lines for the 3, and the
        // second removes the last 4 with an empty text.
        for (size_t line = 0; line < std::max(removed.size(), added.size()); line += LinesInAnEdit) {
            TUndoEdit edit{.Offset = offset, .Kind = TEditKind::Writer};
            for (size_t each = line; each < std::min(line + LinesInAnEdit, removed.size()); ++each)
                edit.Length += std::ssize(removed[each]);
            for (size_t each = line; each < std::min(line + LinesInAnEdit, added.size()); ++each)
                edit.Text += added[each];
            // Moves on by what was put in, not by what was taken out: the removed bytes are gone
            // once this edit is done.
            offset += std::ssize(edit.Text);
            edits.push_back(std::move(edit));
        }
    }
    return edits;
}

std::vector<TUndoEdit> OneEditBetween(std::string_view before, std::string_view after) {
    if (before == after)
        return {};
    // The lines that both begin with, and those that both end with, after those.
    const auto breaks = [](std::string_view text, size_t at) { return at == 0 || text[at - 1] == '\n'; };
    size_t head = std::ranges::mismatch(before, after).in1 - before.begin();
    while (head > 0 && !breaks(before, head))
        --head;
    size_t tail = 0;
    // The tail may not reach into the head: from "a\n" to "a\na\n" the head is 2, which uses up
    // `before`, so the tail stays 0 and the edit puts "a\n" in at 2.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && !breaks(before, before.size() - tail))
        --tail;
    TUndoEdit edit{.Offset = static_cast<int64_t>(head),
                   .Length = static_cast<int64_t>(before.size() - head - tail),
                   .Text = std::string(after.substr(head, after.size() - head - tail)),
                   .Kind = TEditKind::Writer};
    return {std::move(edit)};
}

}  // namespace qvreditu
