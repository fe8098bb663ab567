/*
 * Saves and restores an edit window's desktop state, the base form's part before the part that
 * FDesktop keeps.
 */
#include "base/Scope.h"
#include "tavrin/editor/window/EditWindow.h"
#include "ui/docking/DockModel.h"

namespace tavrin {

// Desktops

void TEditWindow::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TWorkForm::SaveWindowState(desktop, isProject);
    FDesktop.Save(desktop, isProject);
}

void TEditWindow::LoadWindowState(const TCustomIniFile& desktop) {
    // Held until the method returns, so the base state, the dock layout and the visibility change
    // within one update.
    auto update = Updating(DockManager());
    TWorkForm::LoadWindowState(desktop);
    setVisible(FDesktop.Load(desktop, FEditWindowId == 0, FPages.Count() > 0));
}

void TEditWindow::LoadDesktopFormInstances(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    FDesktop.LoadOwnedForms(desktop);
}

}  // namespace tavrin
