#pragma once

/// "Tool Options", which lists the tools, and "Tool Properties", which edits one.
namespace tavrin {

class TTransferList;
struct TTransferItem;

/// Changes the list in place.
void ShowTransferDialog(TTransferList& list);
/// Answers whether the user accepted the changes, which are then in `item`. `editing` says that `item` is in the
/// list already.
bool EditTransferItem(const TTransferList& list, TTransferItem& item, bool editing);

}  // namespace tavrin
