/*
 * Keeps a log of file additions, deletions and renames, and answers how a file came by its name.
 * Lines of text become items through FromText, and Add files them by time under the name that each
 * change left behind. The queries for one file walk back from its name through the earlier names,
 * which History does for them. What they were asked about is marked as used, and committing an
 * update that BeginUpdate opened drops the marked entries.
 */
#include "tavrin/projects/files/TransactionList.h"

#include <cstdio>

#include "base/Format.h"

namespace tavrin {
namespace {

using enum TOTATransactionType;

// Holds an item of its own, so what a plug-in was given stays the same when the log is changed or
// cleared.
class TTransactionItemInterface : public IOTATransactionItem {
public:
    explicit TTransactionItemInterface(TTransactionItem item) : FItem(std::move(item)) {}

    std::string GetFileName() override { return FItem.FileName; }
    std::string GetOldFileName() override { return FItem.OldName; }
    TTimeStamp GetTime() override { return FItem.Time; }
    TOTATransactionType GetTransactionType() override { return FItem.TransactionType; }

private:
    TTransactionItem FItem;
};

Ref<IOTATransactionItem> ForPlugIn(TTransactionItem item) {
    return New<TTransactionItemInterface>(std::move(item));
}

/// The date and the time up to the seconds, with milliseconds if they follow.
TTimeStamp ParseTime(const std::string& text) {
    TDateTimeParts t;
    // sscanf returns how many fields it filled: six for a time up to the seconds, seven when
    // milliseconds follow.
    int fields = std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d.%3d", &t.Year, &t.Month, &t.Day, &t.Hour,
                             &t.Minute, &t.Second, &t.Millisecond);
    // Years outside 1970 to 2199 count as no time. The 1899 date that GetText writes for NoTime
    // therefore reads back as NoTime.
    bool representable = t.Year >= 1970 && t.Year < 2200;
    return fields >= 6 && representable ? EncodeDateTime(t) : NoTime;
}

/// The milliseconds that a kept ".123" stands for, which still order the items of one second.
TTimeStamp KeptFraction(std::string_view ext) {
    constexpr TTimeStamp NanosecondsPerMillisecond = NanosecondsPerSecond / 1000;
    // Four characters are the "." and three digits: ".123" gives 123 milliseconds, while ".5" or
    // ".abc" gives 0 and has no effect on the order.
    const bool milliseconds = ext.size() == 4 && std::ranges::all_of(ext.substr(1), [](char c) {
        return c >= '0' && c <= '9';
    });
    return milliseconds ? StrToInt(ext.substr(1)) * NanosecondsPerMillisecond : 0;
}

}  // namespace

std::string TTransactionItem::GetText() const {
    // FromText added the kept fraction to Time, so it is taken off again before Ext is appended.
    // With ".123" kept, 12.123 seconds are written as "12.000.123"; without the subtraction they
    // would become "12.123.123" and read back as 12.246.
    TDateTimeParts t = Time == NoTime ? TDateTimeParts{1899, 12, 30} : DecodeDateTime(Time - KeptFraction(Ext));
    bool deleted = TransactionType == Delete;
    // The side of "=" that is empty tells the kind of change when the line is read: "Old.pas=" is
    // a deletion, "=New.pas" an addition.
    return Format("%.4d/%.2d/%.2d %.2d:%.2d:%.2d.%.3d%s,%s=%s", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second,
                  t.Millisecond, Ext, deleted ? FileName : OldName, deleted ? "" : FileName);
}

TTransactionItem TTransactionItem::FromText(std::string_view text) {
    size_t comma = text.find(',');
    // Without a comma this search starts past the end and finds nothing, so the test of equals
    // below covers both separators.
    size_t equals = text.find('=', comma);
    std::string_view time = text.substr(0, comma);
    // The last "." of the time, unless it ends the time, starts what is kept as it stands.
    const size_t dot = time.size() < 2 ? time.npos : time.rfind('.', time.size() - 2);
    // The item returned here has no names, and Add ignores such items, so an unreadable line
    // leaves no trace in the log.
    if (equals == text.npos || !ContainsStr(time, " ") || dot == time.npos)
        return {};
    std::string oldName(text.substr(comma + 1, equals - comma - 1)), newName(text.substr(equals + 1));
    std::string ext(time.substr(dot));
    TTimeStamp stamp = ParseTime(std::string(time.substr(0, dot)));
    // NoTime must stay exactly that value, since GetText compares with it.
    if (stamp != NoTime)
        stamp += KeptFraction(ext);
    if (newName.empty())
        return {oldName, "", stamp, Delete, std::move(ext)};
    return {newName, oldName, stamp, oldName.empty() ? TOTATransactionType::Add : Rename, std::move(ext)};
}

/// How a file came to have its name.
struct TTransactionList::THistory {
    /// Newest first.
    std::vector<TTransactionItem> Renames;
    /// The newest addition or deletion, under any of its names.
    std::optional<TOTATransactionType> State;
};

void TTransactionList::Add(TTransactionItem item) {
    if (item.FileName.empty())
        return;
    auto& items = FFiles[item.FileName].Items;
    // The upper bound lies behind the items of the same time, so those keep the order in which
    // they were added, and History, reading from the back, meets the latest first.
    auto place = std::ranges::upper_bound(items, item.Time, {}, &TTransactionItem::Time);
    items.insert(place, std::move(item));
}

void TTransactionList::Add(std::string_view fileName, std::string_view oldName, TTimeStamp time,
                           TOTATransactionType type) {
    Add(TTransactionItem{std::string(fileName), std::string(oldName), time, type});
}

TStrings TTransactionList::GetItems() const {
    std::multimap<TTimeStamp, std::string> byTime;
    for (const auto& [name, file] : FFiles)
        for (const TTransactionItem& item : file.Items)
            byTime.emplace(item.Time, item.GetText());
    TStrings lines;
    for (auto& [time, line] : byTime)
        lines.push_back(std::move(line));
    return lines;
}

void TTransactionList::EndUpdate(bool commitUpdate) {
    // The flag does not count: the first EndUpdate closes the update, and one without a
    // BeginUpdate erases nothing. A commit drops the whole entry of a marked name, with all its
    // items.
    if (std::exchange(FDuringUpdate, false) && commitUpdate)
        std::erase_if(FFiles, [](const auto& file) { return file.second.Used; });
}

std::optional<TTransactionList::THistory> TTransactionList::History(std::string_view fileName) {
    auto file = FFiles.find(fileName);
    if (file == FFiles.end())
        return std::nullopt;
    // Only the name that was asked about is marked, not the earlier names that the walk below
    // passes through.
    file->second.Used = true;

    // Each step goes back in time, so a file that was given an earlier name again cannot lead in a circle.
    THistory history;
    TTimeStamp limit = std::numeric_limits<TTimeStamp>::max();
    while (file != FFiles.end()) {
        // Resetting file to the end stops the loop unless a rename sets it again. If A became B at
        // time 1 and B became C at time 2, a walk from C collects B to C, then A to B, and then
        // looks for A.
        const auto& items = std::exchange(file, FFiles.end())->second.Items;
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            if (item->Time >= limit)
                continue;
            limit = item->Time;
            if (item->TransactionType == Rename) {
                history.Renames.push_back(*item);
                file = FFiles.find(item->OldName);
                break;
            }
            // The walk runs from new to old, so the first addition or deletion met is the newest.
            // Older items are still visited, as renames may lie behind it.
            if (!history.State)
                history.State = item->TransactionType;
        }
    }
    return history;
}

std::optional<TFileTransaction> TTransactionList::GetFileTransaction(std::string_view fileName) {
    auto history = History(fileName);
    if (!history)
        return std::nullopt;
    std::string name(fileName);
    // An addition or deletion outweighs the renames. A file added as A and then renamed to B has
    // no initial name and the current name B.
    if (history->State)
        return history->State == Delete ? TFileTransaction{name, ""} : TFileTransaction{"", name};
    return TFileTransaction{history->Renames.empty() ? name : history->Renames.back().OldName, name};
}

std::vector<Ref<IOTATransactionItem>> TTransactionList::GetFileTransactionList(std::string_view fileName) {
    THistory history = History(fileName).value_or(THistory());
    std::vector<Ref<IOTATransactionItem>> result;
    for (const TTransactionItem& rename : history.Renames)
        result.push_back(ForPlugIn(rename));
    if (result.empty() && history.State) {
        // This item is made up for the answer and has no time. A deletion carries its name in
        // OldName here, whereas the items in the log keep it in FileName.
        TTransactionItem item{.TransactionType = *history.State};
        (history.State == Delete ? item.OldName : item.FileName) = fileName;
        result.push_back(ForPlugIn(item));
    }
    return result;
}

std::vector<Ref<IOTATransactionItem>> TTransactionList::GetAddedDeletedFiles() {
    std::vector<Ref<IOTATransactionItem>> result;
    for (auto& [name, file] : FFiles) {
        // Searching from the back finds the latest addition or deletion under this name. Names
        // with nothing but renames are passed over and stay unmarked.
        auto newest = std::find_if(file.Items.rbegin(), file.Items.rend(),
                                   [](const TTransactionItem& item) { return item.TransactionType != Rename; });
        if (newest != file.Items.rend()) {
            result.push_back(ForPlugIn(*newest));
            file.Used = true;
        }
    }
    return result;
}

}  // namespace tavrin
