#pragma once

#include "tavrin/projects/project/ProjectIntf.h"

/// File > Use Unit: the user picks units from a list that a filter narrows, and they join the uses clause of the
/// current module, in the section that the user chose when the module has two.
namespace tavrin {

class TDocModule;

/// Offers the units of the entries that are uses entries. Without a module, or for one that has no updater, nothing
/// happens; cancelling, or confirming with nothing chosen, changes nothing.
void ShowUseUnitDialog(const TFileEntries& units, TDocModule* module);

}  // namespace tavrin
