#pragma once

class QAction;

/// "Tool Options", which lists the tools, and "Tool Properties", which edits one.
namespace tavrin {

class TTransferList;
struct TTransferItem;

/// Changes the list in place.
void ShowTransferDialog(TTransferList& list);
/// Answers whether the user accepted the changes, which are then in `item`. `editing` says that `item` is in the
/// list already.
bool EditTransferItem(const TTransferList& list, TTransferItem& item, bool editing);
/// Shows "Tool Options" for the IDE's tools, then rebuilds the items after the marker that was last given and saves
/// the list.
void EditTransferItems(QAction* marker = nullptr);

/// Running a tool whose macros have syntax errors offers to edit it in "Tool Properties".
void InitTransDlg();
void DoneTransDlg();

}  // namespace tavrin
