/*
 * Converts delimited text to and from string items, and implements a list whose strings each carry
 * an object. Strings and objects lie in two parallel vectors, so whatever adds, removes or
 * reorders items does it in both. New items pass through Add, which picks the place and applies
 * the duplicate rule. LowerBound searches a sorted list by halving, which works only while the
 * items follow the order of Compare; so a change of the case rule sorts again, and Insert, Put and
 * Move are refused.
 */
#include "base/StringList.h"

#include <numeric>

#include "base/Errors.h"
#include "base/Format.h"

inline namespace tessel {

// Each turn takes one item and at most one delimiter after it, so "a,,b" gives "a", "" and "b".
// Unless Strict is set, "a b" gives two items as well.
TStrings ParseDelimitedText(std::string_view text, TDelimitedFormat format) {
    const auto separates = [&](char c) { return c == format.Delimiter || (!format.Strict && IsBlank(c)); };
    const auto skipBlanks = [&] {
        // The delimiter may itself be a blank, such as a tab, and must then stay in the text to be
        // counted.
        while (!text.empty() && separates(text.front()) && text.front() != format.Delimiter)
            text.remove_prefix(1);
    };
    TStrings items;
    for (skipBlanks(); !text.empty();) {
        if (text.starts_with(format.Quote))
            items.push_back(ExtractQuotedStr(text, format.Quote));
        else
            text.remove_prefix(items.emplace_back(text.begin(), std::ranges::find_if(text, separates)).size());
        skipBlanks();
        // A delimiter at the very end still announces an item: "a," gives "a" and "".
        if (text.starts_with(format.Delimiter)) {
            text.remove_prefix(1);
            skipBlanks();
            if (text.empty())
                items.emplace_back();
        }
    }
    return items;
}

std::string ToDelimitedText(std::span<const std::string> items, TDelimitedFormat format) {
    const auto special = [&](char c) {
        return c == format.Delimiter || c == format.Quote || (!format.Strict && IsBlank(c));
    };
    TStrings written;
    for (const auto& item : items) {
        // A lone empty item is quoted, since an empty text would read back as no items.
        const bool quoted = std::ranges::any_of(item, special) || (item.empty() && items.size() == 1);
        written.push_back(quoted && format.Quote ? QuotedStr(item, format.Quote) : item);
    }
    return Join(written, {&format.Delimiter, 1});
}

std::string_view NameOf(std::string_view line) {
    const size_t at = line.find('=');
    return at == line.npos ? "" : line.substr(0, at);
}

std::string_view ValueOf(std::string_view line) {
    const size_t at = line.find('=');
    return at == line.npos ? "" : line.substr(at + 1);
}

// FItems is declared before FObjects, so it is already filled when its size is read.
TStringList::TStringList(TStrings items) : FItems(std::move(items)), FObjects(FItems.size()) {}

const std::string& TStringList::operator[](int index) const {
    return FItems[Checked(index)];
}

int TStringList::Add(std::string text, std::any object) {
    // In a sorted list an equal item, if there is one, stands exactly at the lower bound. An
    // unsorted list appends, and an index equal to Count skips the duplicate check.
    const int index = FSorted ? LowerBound(text) : Count();
    if (index < Count() && FDuplicates != TDuplicates::Accept && Compare(FItems[index], text) == 0) {
        if (FDuplicates == TDuplicates::Error)
            throw EListError("String list does not allow duplicates");
        return index;
    }
    FItems.insert(FItems.begin() + index, std::move(text));
    FObjects.insert(FObjects.begin() + index, std::move(object));
    return index;
}

void TStringList::AddStrings(std::span<const std::string> items) {
    for (const auto& item : items)
        Add(item);
}

void TStringList::Insert(int index, std::string text, std::any object) {
    RequireUnsorted();
    // Count is allowed too, to insert at the end. Checking before Add keeps a bad index from
    // leaving a stray item.
    if (index != Count())
        Checked(index);
    Move(Add(std::move(text), std::move(object)), index);
}

void TStringList::Put(int index, std::string text) {
    RequireUnsorted();
    FItems[Checked(index)] = std::move(text);
}

void TStringList::Delete(int index) {
    FItems.erase(FItems.begin() + Checked(index));
    FObjects.erase(FObjects.begin() + index);
}

void TStringList::Move(int from, int to) {
    RequireUnsorted();
    // Both indexes are checked before anything moves. The target counts after the removal: moving
    // 0 to 2 in a, b, c, d gives b, c, a, d.
    const auto move = [from = Checked(from), to = Checked(to)](auto& items) {
        auto item = std::move(items[from]);
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, std::move(item));
    };
    move(FItems);
    move(FObjects);
}

void TStringList::Clear() {
    FItems.clear();
    FObjects.clear();
}

int TStringList::IndexOf(std::string_view text) const {
    for (int index = FSorted ? LowerBound(text) : 0; index < Count(); ++index) {
        if (Compare(FItems[index], text) == 0)
            return index;
        if (FSorted)
            break;
    }
    return -1;
}

std::any& TStringList::Object(int index) {
    return FObjects[Checked(index)];
}

int TStringList::IndexOfName(std::string_view name) const {
    // Lines without "=" are passed over, because NameOf answers "" for them and would match an
    // empty name.
    for (int index = 0; index < Count(); ++index)
        if (ContainsStr(FItems[index], "=") && Compare(NameOf(FItems[index]), name) == 0)
            return index;
    return -1;
}

std::string TStringList::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? "" : ValueAt(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (index >= 0 && value.empty())
        Delete(index);
    else if (index >= 0)
        FItems[index] = Concat({name, "=", value});
    else if (!value.empty())
        Add(Concat({name, "=", value}));
}

void TStringList::SetCaseSensitive(bool on) {
    FCaseSensitive = on;
    if (FSorted)
        Sort();
}

void TStringList::SetSorted(bool on, TDuplicates duplicates) {
    FSorted = on;
    FDuplicates = duplicates;
    if (FSorted)
        Sort();
}

// Sorts indexes first, so that strings and objects can be moved in the same order. Equal items all
// stay, in their former order, which std::sort alone does not promise.
void TStringList::Sort() {
    std::vector<size_t> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int comparison = Compare(FItems[a], FItems[b]);
        return comparison ? comparison < 0 : a < b;
    });
    auto items = std::exchange(FItems, {});
    auto objects = std::exchange(FObjects, {});
    for (size_t index : order) {
        FItems.push_back(std::move(items[index]));
        FObjects.push_back(std::move(objects[index]));
    }
}

std::string TStringList::Text() const {
    return Empty() ? "" : Join(FItems, CRLF).append(CRLF);
}

void TStringList::SetText(std::string_view text) {
    // The lines are copied out before Clear, so the text may point into this list.
    const TStrings lines = SplitLines(text);
    Clear();
    AddStrings(lines);
}

void TStringList::SetCommaText(std::string_view text, TDelimitedFormat format) {
    const TStrings items = ParseDelimitedText(text, format);
    Clear();
    AddStrings(items);
}

size_t TStringList::Checked(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return index;
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
    return FCaseSensitive ? a.compare(b) : CompareText(a, b);
}

int TStringList::LowerBound(std::string_view text) const {
    // Answers Count when every item is less. In a, c, e the text "d" gives 2.
    const auto before = [&](const std::string& item) { return Compare(item, text) < 0; };
    return static_cast<int>(std::ranges::partition_point(FItems, before) - FItems.begin());
}

void TStringList::RequireUnsorted() const {
    if (FSorted)
        throw EListError("Operation not allowed on sorted list");
}

}  // namespace tessel
