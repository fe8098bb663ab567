#include "base/IniFile.h"
#include "base/Scope.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor/window/EditWindow.h"
#include "ui/docking/DockManager.h"

namespace tavrin {

// Desktops

void TEditWindow::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    const std::string& section = DeskSection();
    TWorkForm::SaveWindowState(desktop, isProject);
    desktop.WriteBool(section, "DockedToMainForm", IsDocked());
    for (TDockableForm* form : FDocks.Owned()) {
        form->SetDeskSection(FDocks.Section(*form));
        desktop.WriteString(section, ComponentName(form), form->DeskSection());
        form->SaveWindowState(desktop, isProject);
    }
    if (isMaximized())
        desktop.WriteInteger(section, "MaxTop", y());
    FDockArea->SaveState(desktop, section);
}

void TEditWindow::LoadWindowState(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    TWorkForm::LoadWindowState(desktop);
    FWasDocked = desktop.ReadBool(DeskSection(), "DockedToMainForm", !LoadedFromDesktop() && FEditWindowId == 0);
    if (FWasDocked)
        FillWorkArea();
    FDockArea->LoadState(desktop, DeskSection());
    // No layout may take open files out of sight, or cover the work area with nothing.
    setVisible(PageCount() > 0 || std::ranges::any_of(FDocks.Docked(), &TDockClient::IsOpen));
}

void TEditWindow::LoadDesktopFormInstances(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    for (TDockableForm* form : FDocks.Owned()) {
        const std::string section = desktop.ReadString(DeskSection(), ComponentName(form));
        if (section.empty())
            continue;
        form->SetDeskSection(section);
        form->LoadWindowState(desktop);
    }
}

}  // namespace tavrin
