#include "base/TextDiff.h"

#include <algorithm>
#include <vector>

#include "base/Format.h"

inline namespace tessel {
namespace {

constexpr int ContextLines = 3;

enum class TEdit : char { Same = ' ', Removed = '-', Added = '+' };

struct TDiffLine {
    TEdit Edit;
    int OldLine, NewLine;  // 0-based positions before the line in each text
};

TStrings LinesOf(std::string_view text) {
    TStrings lines = Split(AdjustLineBreaks(text, "\n"), "\n");
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

/// The whole old text out, the whole new one in: for texts too unlike to be worth a search.
std::vector<TDiffLine> Replacement(const TStrings& a, const TStrings& b) {
    std::vector<TDiffLine> script;
    for (int x = 0; x < static_cast<int>(a.size()); ++x)
        script.push_back({TEdit::Removed, x, 0});
    for (int y = 0; y < static_cast<int>(b.size()); ++y)
        script.push_back({TEdit::Added, static_cast<int>(a.size()), y});
    return script;
}

/// The shortest edit script, by the greedy search along diagonals; its time grows with the size of the change.
std::vector<TDiffLine> Script(const TStrings& a, const TStrings& b) {
    constexpr int MaxCost = 4000;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size()), offset = n + m + 1;
    std::vector<int> furthest(2 * offset + 1, 0);
    // Before step d, the diagonals -d-1 .. d+1 of `furthest`: all that step d reads.
    std::vector<std::vector<int>> trace;
    auto before = [&](int d, int k) { return trace[d][k + d + 1]; };
    for (int cost = 0; cost <= std::min(n + m, MaxCost); ++cost) {
        trace.emplace_back(furthest.begin() + offset - cost - 1, furthest.begin() + offset + cost + 2);
        for (int k = -cost; k <= cost; k += 2) {
            const bool down = k == -cost || (k != cost && furthest[offset + k - 1] < furthest[offset + k + 1]);
            int x = down ? furthest[offset + k + 1] : furthest[offset + k - 1] + 1, y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            furthest[offset + k] = x;
            if (x < n || y < m)
                continue;
            std::vector<TDiffLine> script;
            for (int d = cost; d > 0; --d) {
                const bool wasDown = k == -d || (k != d && before(d, k - 1) < before(d, k + 1));
                const int previousK = wasDown ? k + 1 : k - 1;
                const int previousX = before(d, previousK), previousY = previousX - previousK;
                while (x > previousX + (wasDown ? 0 : 1) && y > previousY + (wasDown ? 1 : 0))
                    script.push_back({TEdit::Same, --x, --y});
                if (wasDown)
                    script.push_back({TEdit::Added, x, --y});
                else
                    script.push_back({TEdit::Removed, --x, y});
                k = previousK;
            }
            while (x > 0 && y > 0)
                script.push_back({TEdit::Same, --x, --y});
            std::ranges::reverse(script);
            return script;
        }
    }
    return Replacement(a, b);
}

}  // namespace

std::string UnifiedDiff(std::string_view oldName, std::string_view oldText, std::string_view newName,
                        std::string_view newText) {
    const TStrings a = LinesOf(oldText), b = LinesOf(newText);
    const std::vector<TDiffLine> script = Script(a, b);
    const int count = static_cast<int>(script.size());
    std::string result;
    for (int start = 0; start < count;) {
        while (start < count && script[start].Edit == TEdit::Same)
            ++start;
        if (start == count)
            break;
        // A hunk runs while changes come no further apart than twice the context.
        int end = start, first = std::max(0, start - ContextLines);
        for (int same = 0; end < count && same <= 2 * ContextLines; ++end)
            same = script[end].Edit == TEdit::Same ? same + 1 : 0;
        while (end > start && script[end - 1].Edit == TEdit::Same)
            --end;
        const int last = std::min(count, end + ContextLines);
        int oldCount = 0, newCount = 0;
        for (int index = first; index < last; ++index) {
            oldCount += script[index].Edit != TEdit::Added;
            newCount += script[index].Edit != TEdit::Removed;
        }
        if (result.empty())
            result = Format("--- %s\n+++ %s\n", oldName, newName);
        result += Format("@@ -%d,%d +%d,%d @@\n", script[first].OldLine + (oldCount ? 1 : 0), oldCount,
                         script[first].NewLine + (newCount ? 1 : 0), newCount);
        for (int index = first; index < last; ++index) {
            const TDiffLine& line = script[index];
            result += static_cast<char>(line.Edit);
            result += line.Edit == TEdit::Added ? b[line.NewLine] : a[line.OldLine];
            result += '\n';
        }
        start = last;
    }
    return result;
}

}  // namespace tessel
