#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorDockableForm.h"
#include "ui/docking/DockManager.h"

namespace tavrin {

// Docked forms

std::vector<TDockableForm*> TEditWindow::OwnedDockForms() const {
    std::vector<TDockableForm*> forms;
    for (TDockClient* client : DockManager().Clients())
        if (auto* form = dynamic_cast<TDockableForm*>(client); form && form->Owner() == this)
            forms.push_back(form);
    return forms;
}

std::vector<TDockClient*> TEditWindow::DockedForms() const {
    std::vector<TDockClient*> forms;
    for (TDockClient* client : DockManager().Clients())
        if (const TDockSite* site = client->Site(); site && site->Area() == FDockArea)
            forms.push_back(client);
    return forms;
}

std::string TEditWindow::DockFormSection(const TDockableForm& form) const {
    return DeskSection() + "@" + ComponentName(&form);
}

TEditorDockableForm& TEditWindow::CreateDockableForm(std::string_view name) {
    QObject* existing = FindComponent(this, name);
    for (TDockableForm* form : OwnedDockForms())
        if (SameText(ComponentName(form), name))
            existing = form;
    if (!existing)
        return *new TEditorDockableForm(*this, name);
    auto* form = dynamic_cast<TEditorDockableForm*>(existing);
    if (!form)
        throw Exception(Format("Component '%s' is not a dockable window", name));
    return *form;
}

void TEditWindow::ShowDockableFormFrame(std::string_view formName, std::string_view caption, QWidget* frame) {
    for (TDockableForm* form : OwnedDockForms())
        if (auto* own = dynamic_cast<TEditorDockableForm*>(form); own && SameText(ComponentName(own), formName))
            own->ShowFrame(caption, frame);
}

TDockableForm* TEditWindow::GetActiveDockableForm() const {
    for (QWidget* widget = focusWidget(); widget && widget != this; widget = widget->parentWidget())
        if (auto* form = dynamic_cast<TDockableForm*>(widget))
            return form;
    return nullptr;
}

void TEditWindow::UpdateDockForms(bool clearCaptions) {
    for (TDockableForm* form : OwnedDockForms()) {
        if (clearCaptions && dynamic_cast<TEditorDockableForm*>(form))
            form->SetCaption({});
        EditWindowEvents.DockFormUpdated.Send(*this, *form);
    }
}

void TEditWindow::RefreshDockForms() {
    if (FSelectedPage)
        for (TDockableForm* form : OwnedDockForms())
            EditWindowEvents.DockFormRefresh.Send(*this, *form);
}

// Desktops

void TEditWindow::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    const std::string& section = DeskSection();
    TWorkForm::SaveWindowState(desktop, isProject);
    desktop.WriteBool(section, "DockedToMainForm", IsDocked());
    for (TDockableForm* form : OwnedDockForms()) {
        form->SetDeskSection(DockFormSection(*form));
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
    setVisible(PageCount() > 0 || std::ranges::any_of(DockedForms(), &TDockClient::IsOpen));
}

void TEditWindow::LoadDesktopFormInstances(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    for (TDockableForm* form : OwnedDockForms()) {
        const std::string section = desktop.ReadString(DeskSection(), ComponentName(form));
        if (section.empty())
            continue;
        form->SetDeskSection(section);
        form->LoadWindowState(desktop);
    }
}

}  // namespace tavrin
