#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "base/Text.h"

class QAction;

/// The user's own programs on the Tools menu: their list in the settings, their menu items after a marker, and
/// running one.
namespace tavrin {

class ITransferState;

/// One tool. Its key names its section in the settings: unique among the tools, without ";" or "\".
struct TTransferItem {
    std::string Key, Title, Path, WorkingDir, CommandLine;

    /// The title as shown, without its accelerator.
    std::string Name() const { return StripHotkey(Title); }
};

/// The tools in the order of the menu.
class TTransferList {
public:
    const std::vector<TTransferItem>& Items() const { return FItems; }
    std::vector<TTransferItem>& Items() { return FItems; }

    /// Answers how many parameter lines hold syntax errors.
    int Load(const TRegistryIniFile& settings);
    void Save(TCustomIniFile& settings) const;

    /// By the title without accelerator, exactly.
    const TTransferItem* Find(std::string_view name) const;
    /// A key for the title that no other tool than `except` has.
    std::string UniqueKey(std::string_view title, const TTransferItem* except = nullptr) const;
    /// Whether another tool than `except` already has that title, accelerators left out.
    bool TitleTaken(std::string_view title, const TTransferItem* except = nullptr) const;
    /// Whether the accelerator of the tool is that of another one.
    bool AcceleratorConflicts(const TTransferItem& item) const;

private:
    std::vector<TTransferItem> FItems;
};

/// The character that an "&" picks out, upper-cased; 0 for none.
char AcceleratorOf(std::string_view title);

/// Reads the tools and puts their items after the marker; reports lines with syntax errors.
void LoadTransfer(QAction* marker);
/// Lets `edit` change the IDE's tools, then rebuilds the items after the marker, or the one that was last given, and
/// saves the list.
void EditTransferList(const std::function<void(TTransferList& list)>& edit, QAction* marker = nullptr);
/// Edits a tool in "Tool Properties", answering whether the user accepted the changes.
using TTransferItemEditor = std::function<bool(const TTransferList& list, TTransferItem& item)>;
/// The editor offered for a tool whose macros have syntax errors when it is run; without one, such a tool is only
/// refused. The dialogs' unit sets it at start-up.
void SetTransferItemEditor(TTransferItemEditor editor);
void ListTransfer(TStrings& names);
bool TransferItemExists(std::string_view name);

/// What a tool runs with: the program found on the path, and its arguments.
struct TToolLaunch {
    TStrings Arguments;
    std::string Directory;
};
/// The result of ValidateCommand when it is not CommandValid, else the launch.
int PrepareTool(const TTransferItem& item, ITransferState* state, TToolLaunch& launch, bool execute);
/// Runs the tool of that name, with its output in the message view; nothing when there is none.
void ExecuteTransferItemName(std::string_view name);

void InitTransfer();
void DoneTransfer();

}  // namespace tavrin
