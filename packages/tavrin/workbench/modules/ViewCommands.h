#pragma once

#include <string>

#include "base/Interfaces.h"

/// The View menu's module commands: Units, Forms, Toggle Form/Unit, Help Insight and Select View. What each means is
/// up to the personality of the active module, through the traits it offers.
namespace tavrin {

/// The trait of the personality of the project that owns the active module; for a module that nobody owns, that of
/// the personality registered for its file; without a module, that of the current personality. Null without one.
Ref<IInterface> GetTraitFromActiveModule(TInterfaceId traitId);
template <class I>
Ref<I> GetTraitFromActiveModule() {
    return Supports<I>(GetTraitFromActiveModule(TInterfaceId::Of<I>()));
}

/// The search windows over the units, or the forms, of the active project or of the whole group.
void ShowViewUnitsDialog();
void ShowViewFormsDialog();

/// Adds the commands to the main window when it is made.
void InitViewCommands();
void DoneViewCommands();

}  // namespace tavrin
