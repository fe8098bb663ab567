/*
 * Finds a place in a line by index, column or cell by walking its characters from a known spot,
 * with plain ASCII skipped in bulk. For long lines the walk starts from a mark: TLineMarksTable
 * hands out the marks of a line, and TRulerMarks adds to them as look-ups reach further. Edits
 * have to be passed to the table's Follow, which cuts or moves the marks. The table's lock is
 * taken before that of a line's marks, never the other way round.
 */
#include "edit-engine/text/LineRuler.h"

#include <algorithm>
#include <cstring>

#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"
#include "edit-engine/text/TextChange.h"

namespace qvreditu {
namespace {

/// The length of the leading ASCII without tabs, in which bytes, columns and cells advance alike.
int PlainLength(std::string_view text) {
    constexpr uint64_t ones = 0x0101010101010101, highBits = ones * 0x80, tabs = ones * '\t';
    size_t length = 0;
    for (uint64_t word; length + sizeof word <= text.size(); length += sizeof word) {
        std::memcpy(&word, text.data() + length, sizeof word);
        // A byte from 0x80 on has its high bit set already; a tab becomes 0 by the xor and 0xFF by
        // the subtraction. A borrow can only upset bytes after a tab, and the loop below finds the
        // exact end.
        if ((word | ((word ^ tabs) - ones)) & highBits)
            break;
    }
    while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80 && text[length] != '\t')
        ++length;
    return static_cast<int>(length);
}

/// Lines from this length on get marks, this far apart.
constexpr size_t MarkedLine = 4096;
constexpr int MarkDistance = 1024;
/// A text has few long lines; past this many, those that were marked are forgotten.
constexpr size_t MostMarkedLines = 16;
constexpr int MostUtf8Bytes = 4;

TSpot Advanced(TSpot spot, int count) {
    return {spot.Index + count, spot.Col + count, spot.Cell + count};
}

}  // namespace

// The stops must be in ascending order; past the last one they go on at even widths. With stops 5
// and 9 and a width of 4, cell 5 gives 9 and cell 10 gives 13. The width is at least 1, so the
// division cannot be by zero.
int TTabRack::NextStop(int cell) const {
    if (auto stop = std::ranges::upper_bound(Stops, cell); stop != Stops.end())
        return *stop;
    int last = Stops.empty() ? 1 : Stops.back(), width = std::max(TabWidth, 1);
    return last + ((cell - last) / width + 1) * width;
}

int TTabRack::PreviousStop(int cell) const {
    int last = Stops.empty() ? 1 : Stops.back(), width = std::max(TabWidth, 1);
    // The 1 taken off makes a cell that is itself a stop go to the one before: with a last stop of
    // 9 and a width of 4, cell 13 gives 9 and cell 14 gives 13.
    if (cell > last)
        return last + (cell - last - 1) / width * width;
    auto stop = std::ranges::lower_bound(Stops, cell);
    return stop == Stops.begin() ? 1 : stop[-1];
}

TSpot TLineRuler::Next(TSpot spot) const {
    if (FText[spot.Index] == '\t') {
        int width = FTabs.NextStop(spot.Cell) - spot.Cell;
        return {spot.Index + 1, spot.Col + width, spot.Cell + width};
    }
    TDecodedChar c = DecodeUtf8(FText, spot.Index);
    return {spot.Index + c.Length, spot.Col + c.Length, spot.Cell + EkGetCharWidth(c.Code)};
}

void TRulerMarks::Truncate(int index) {
    // Where a character ends can hang on the bytes after it, when they are not UTF-8.
    std::lock_guard lock(FLock);
    auto kept = std::ranges::upper_bound(FSpots, index - MostUtf8Bytes, {}, &TSpot::Index);
    // The first mark, at the line's start, always stays: Before relies on the list not being
    // empty.
    FSpots.erase(std::max(kept, FSpots.begin() + 1), FSpots.end());
}

/// The last mark that does not lie beyond the target, found as far as it takes.
TSpot TRulerMarks::Before(const TLineRuler& ruler, int TSpot::* measure, int target) {
    std::lock_guard lock(FLock);
    const int size = static_cast<int>(ruler.FText.size());
    for (TSpot last = FSpots.back(); last.*measure <= target && last.Index + MarkDistance < size;) {
        // FindFrom and not Find, which would come back here and take the lock a second time.
        last = ruler.FindFrom(last, &TSpot::Index, last.Index + MarkDistance);
        FSpots.push_back(last);
    }
    auto after = std::ranges::upper_bound(FSpots, target, {}, measure);
    return after == FSpots.begin() ? FSpots.front() : after[-1];
}

std::shared_ptr<TRulerMarks> TLineMarksTable::For(int line, size_t length) const {
    if (length < MarkedLine)
        return nullptr;
    std::lock_guard lock(FLock);
    // Rulers that still hold marks of a forgotten line keep them alive through their shared
    // pointers.
    if (FLines.size() >= MostMarkedLines && !FLines.contains(line))
        FLines.clear();
    std::shared_ptr<TRulerMarks>& marks = FLines[line];
    if (!marks)
        marks = std::make_shared<TRulerMarks>();
    return marks;
}

void TLineMarksTable::Follow(const TTextChange& change) {
    std::lock_guard lock(FLock);
    std::map<int, std::shared_ptr<TRulerMarks>> kept;
    for (auto& [line, marks] : FLines) {
        if (line < change.Start.LineNum) {
            kept.emplace(line, std::move(marks));
        } else if (line == change.Start.LineNum) {
            // Only the part before the edit still holds. The other lines that the change touched
            // lose their marks, and those below it keep theirs under a new number.
            marks->Truncate(change.Start.Index);
            kept.emplace(line, std::move(marks));
        } else if (line > change.OldEnd.LineNum) {
            kept.emplace(line + change.LineDelta(), std::move(marks));
        }
    }
    FLines = std::move(kept);
}

void TLineMarksTable::Clear() {
    std::lock_guard lock(FLock);
    FLines.clear();
}

TSpot TLineRuler::Find(int TSpot::* measure, int target) const {
    return FindFrom(FMarks ? FMarks->Before(*this, measure, target) : TSpot{}, measure, target);
}

TSpot TLineRuler::FindFrom(TSpot spot, int TSpot::* measure, int target) const {
    while (spot.Index < std::ssize(FText)) {
        int left = target - spot.*measure;
        // Cut to the distance left, so the jump cannot pass the target, whichever of the three is
        // measured.
        if (int plain = left > 0 ? PlainLength(FText.substr(spot.Index, left)) : 0) {
            spot = Advanced(spot, plain);
            continue;
        }
        TSpot next = Next(spot);
        if (next.*measure > target) {
            // Only columns and cells can end inside a tab: with a tab at cell 1 and the next stop
            // at 5, cell 3 gives the tab's index, cell 3 and an IntoTab of 2.
            bool insideTab = left > 0 && FText[spot.Index] == '\t';
            return insideTab ? TSpot{spot.Index, spot.Col + left, spot.Cell + left, left} : spot;
        }
        spot = next;
    }
    // Past the end all three counts go on alike: in "ab", cell 6 gives index 5, so an index may
    // lie beyond the text.
    return Advanced(spot, std::max(target - spot.*measure, 0));
}

}  // namespace qvreditu
