#pragma once

#include "plugin-api/Regions.h"

/// Code folding: the parser thread asks the module of the active page what can be folded and what is wrong in it, and
/// the main thread puts that into the page's fold tree and error marks, unless the text changed meanwhile. A fold
/// that the user closed stays closed across parses while its region keeps its place.
namespace tavrin {

/// Brings regions that cross or touch into a shape that the fold tree holds: a region of a kind below `Namespace`
/// grows over one of another kind that crosses it, and any other crossing region is cut at the first one's end;
/// of two regions of one kind that touch, the first ends a character earlier. `regions` are ordered by their starts.
void NormalizeRegions(TOTARegions& regions);

/// Starts listening to the editor: the host calls these when its main window is made and before it goes.
void RegisterElisionParser();
void UnregisterElisionParser();

void InitElisionParser();
void DoneElisionParser();

}  // namespace tavrin
