/*
 * Writes an edit window's dock state into a desktop and reads it back, starting from the window
 * form's own section. Saving gives each owned form a section and records that section's name under
 * the form's component name; LoadOwnedForms follows the name back to the form's state. Load
 * restores the docked flag before the layout of the dock area.
 */
#include "tavrin/editor/window/EditWindowDesktop.h"

#include "base/IniFile.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor/window/EditWindowDocks.h"
#include "tavrin/services/ui/WorkForm.h"
#include "ui/docking/DockModel.h"

namespace tavrin {

void TEditWindowDesktop::Save(TCustomIniFile& desktop, bool isProject) const {
    const std::string& section = FForm.DeskSection();
    desktop.WriteBool(section, "DockedToMainForm", FForm.IsDocked());
    for (TDockableForm* form : FDocks.Owned()) {
        form->SetDeskSection(FDocks.Section(*form));
        desktop.WriteString(section, ComponentName(form), form->DeskSection());
        form->SaveWindowState(desktop, isProject);
    }
    if (FForm.isMaximized())
        desktop.WriteInteger(section, "MaxTop", FForm.y());
    FArea->SaveState(desktop, section);
}

bool TEditWindowDesktop::Load(const TCustomIniFile& desktop, bool isFirst, bool hasPages) {
    // With the key missing, the answer is true only for the first window, and only while its form
    // reports LoadedFromDesktop as false.
    FWasDocked = desktop.ReadBool(FForm.DeskSection(), "DockedToMainForm", !FForm.LoadedFromDesktop() && isFirst);
    if (FWasDocked)
        FForm.FillWorkArea();
    FArea->LoadState(desktop, FForm.DeskSection());
    // No layout may take open files out of sight, or cover the work area with nothing.
    return hasPages || std::ranges::any_of(FDocks.Docked(), &TDockClient::IsOpen);
}

void TEditWindowDesktop::LoadOwnedForms(const TCustomIniFile& desktop) const {
    for (TDockableForm* form : FDocks.Owned()) {
        const std::string section = desktop.ReadString(FForm.DeskSection(), ComponentName(form));
        // A form with no section recorded under its name is left as it is.
        if (section.empty())
            continue;
        form->SetDeskSection(section);
        form->LoadWindowState(desktop);
    }
}

}  // namespace tavrin
