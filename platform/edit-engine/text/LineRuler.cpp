#include "edit-engine/text/LineRuler.h"

#include <algorithm>
#include <cstring>

#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu {
namespace {

/// The length of the leading ASCII without tabs, in which bytes, columns and cells advance alike.
int PlainLength(std::string_view text) {
    constexpr uint64_t ones = 0x0101010101010101, highBits = ones * 0x80, tabs = ones * '\t';
    size_t length = 0;
    for (uint64_t word; length + sizeof word <= text.size(); length += sizeof word) {
        std::memcpy(&word, text.data() + length, sizeof word);
        if ((word | ((word ^ tabs) - ones)) & highBits)
            break;
    }
    while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80 && text[length] != '\t')
        ++length;
    return static_cast<int>(length);
}

TSpot Advanced(TSpot spot, int count) {
    return {spot.Index + count, spot.Col + count, spot.Cell + count};
}

}  // namespace

int TTabRack::NextStop(int cell) const {
    if (auto stop = std::ranges::upper_bound(Stops, cell); stop != Stops.end())
        return *stop;
    int last = Stops.empty() ? 1 : Stops.back(), width = std::max(TabWidth, 1);
    return last + ((cell - last) / width + 1) * width;
}

int TTabRack::PreviousStop(int cell) const {
    int last = Stops.empty() ? 1 : Stops.back(), width = std::max(TabWidth, 1);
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

TSpot TLineRuler::Find(int TSpot::* measure, int target) const {
    TSpot spot;
    while (spot.Index < std::ssize(FText)) {
        int left = target - spot.*measure;
        if (int plain = left > 0 ? PlainLength(FText.substr(spot.Index, left)) : 0) {
            spot = Advanced(spot, plain);
            continue;
        }
        TSpot next = Next(spot);
        if (next.*measure > target) {
            bool insideTab = left > 0 && FText[spot.Index] == '\t';
            return insideTab ? TSpot{spot.Index, spot.Col + left, spot.Cell + left, left} : spot;
        }
        spot = next;
    }
    return Advanced(spot, std::max(target - spot.*measure, 0));
}

}  // namespace qvreditu
