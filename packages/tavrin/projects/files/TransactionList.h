#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/Transactions.h"

namespace tavrin {

struct TTransactionItem {
    /// The name after the change; for a deletion, that of the deleted file.
    std::string FileName;
    /// For a rename only.
    std::string OldName;
    TTimeStamp Time = NoTime;
    TOTATransactionType TransactionType = TOTATransactionType::Add;
    /// What followed the last "." of the stored time, that "." included; empty for an item made in memory. It is
    /// written back after the time, so that a line read and written again reads back to the same item.
    std::string Ext;

    /// The stored form: "2010/05/04 10:11:12.123,Old.pas=New.pas". An addition has no old name, a deletion no new one.
    /// Read back, that line keeps ".123" in Ext and is written again as "2010/05/04 10:11:12.000.123,Old.pas=New.pas";
    /// the kept milliseconds still count in Time, so that the changes of one second stay in order.
    std::string GetText() const;
    /// A line of another form gives an item without names.
    static TTransactionItem FromText(std::string_view text);
};

/// What became of a file. An added one has no initial name, a deleted one no current name.
struct TFileTransaction {
    std::string InitialName, CurrentName;
    bool operator==(const TFileTransaction&) const = default;
};

/// The log of the files that were added to a project, removed from it or renamed. A query marks the file that it is
/// about, and committing an update forgets those.
class TTransactionList {
public:
    void Add(TTransactionItem item);
    void Add(std::string_view fileName, std::string_view oldName, TTimeStamp time, TOTATransactionType type);
    void Add(std::string_view text) { Add(TTransactionItem::FromText(text)); }
    void Clear() { FFiles.clear(); }
    /// The stored form of all items, oldest first.
    TStrings GetItems() const;

    void BeginUpdate() { FDuringUpdate = true; }
    void EndUpdate(bool commitUpdate);

    /// Nothing when the log does not know the name.
    std::optional<TFileTransaction> GetFileTransaction(std::string_view fileName);
    /// The renames that led to the name, newest first; without any, its addition or deletion.
    std::vector<Ref<IOTATransactionItem>> GetFileTransactionList(std::string_view fileName);
    std::vector<Ref<IOTATransactionItem>> GetAddedDeletedFiles();

private:
    /// The items of one name, oldest first.
    struct TTransactionItems {
        std::vector<TTransactionItem> Items;
        bool Used = false;
    };
    struct THistory;

    std::optional<THistory> History(std::string_view fileName);

    std::map<std::string, TTransactionItems, std::less<>> FFiles;
    bool FDuringUpdate = false;
};

}  // namespace tavrin
