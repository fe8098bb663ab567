#pragma once

/// The start-up routines of the designer's windows and search entries, kept apart from their units' headers so that
/// the package's start-up table does not see the designer's interfaces beside the core's names.
namespace pellam {

void InitObjectTreeView();
void DoneObjectTreeView();
void RegisterComponentIDEInsights();
void UnregisterComponentIDEInsights();
void InitDesignerPropSelection();
void DoneDesignerPropSelection();
void RegisterPropInspIDEInsights();
void UnregisterPropInspIDEInsights();

}  // namespace pellam
