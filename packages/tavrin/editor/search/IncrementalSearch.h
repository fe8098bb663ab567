#pragma once

/// Searching while the text is typed: a key map that lies over the editor's until a key that is not its own ends it.
/// It runs in one control at a time.
namespace tavrin {

class TCustomEditControl;
class TKbdMac;

/// The control must show a page. Starting it again changes nothing.
void StartIncrementalSearch(TCustomEditControl& control, TKbdMac& kbd);
/// Does nothing while the search is waiting for the answer to a question of its own.
void StopIncrementalSearch(TCustomEditControl& control);
bool IsSearchingIncrementally(const TCustomEditControl& control);

void DoneIncrementalSearch();

}  // namespace tavrin
