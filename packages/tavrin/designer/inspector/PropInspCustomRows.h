#pragma once

inline namespace kiriv {
class TInspListBox;
}

namespace tavrin {

/// Lets the rows of design packages draw their own names and values, take the mouse over their values, give their
/// own hints and drop down widgets of their own in the list.
void ServeCustomRows(TInspListBox& list);

}  // namespace tavrin
