/*
 * Finds, creates and notifies the dockable forms of an edit window. No list of them is kept: Owned
 * and Docked walk the dock manager's clients on each call and pick by owner or by dock area, so
 * the answers follow forms as they come, go and move. Create, ShowFrame, Update and Refresh all
 * work on the owned ones.
 */
#include "tavrin/editor/window/EditWindowDocks.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditorDockableForm.h"
#include "ui/docking/DockArea.h"
#include "ui/docking/DockModel.h"

namespace tavrin {

std::vector<TDockableForm*> TEditWindowDocks::Owned() const {
    std::vector<TDockableForm*> forms;
    for (TDockClient* client : DockManager().Clients())
        if (auto* form = dynamic_cast<TDockableForm*>(client); form && form->Owner() == &FHost.Form)
            forms.push_back(form);
    return forms;
}

// Goes by the site's area whoever owns the form, so an owned form that is docked elsewhere is left
// out, as is a client without a site.
std::vector<TDockClient*> TEditWindowDocks::Docked() const {
    std::vector<TDockClient*> forms;
    for (TDockClient* client : DockManager().Clients())
        if (const TDockSite* site = client->Site(); site && site->Area() == FArea)
            forms.push_back(client);
    return forms;
}

std::string TEditWindowDocks::Section(const TDockableForm& form) const {
    return FHost.Form.DeskSection() + "@" + ComponentName(&form);
}

TEditorDockableForm& TEditWindowDocks::Create(std::string_view name) {
    QObject* existing = FindComponent(&FHost.Form, name);
    // An owned dock form of that name wins over whatever FindComponent returned.
    for (TDockableForm* form : Owned())
        if (SameText(ComponentName(form), name))
            existing = form;
    if (!existing)
        return *new TEditorDockableForm(FHost, name);
    auto* form = dynamic_cast<TEditorDockableForm*>(existing);
    if (!form)
        throw Exception(Format("Component '%s' is not a dockable window", name));
    return *form;
}

void TEditWindowDocks::ShowFrame(std::string_view formName, std::string_view caption, QWidget* frame) {
    for (TDockableForm* form : Owned())
        if (auto* own = dynamic_cast<TEditorDockableForm*>(form); own && SameText(ComponentName(own), formName))
            own->ShowFrame(caption, frame);
}

TDockableForm* TEditWindowDocks::Active() const {
    // Climbs from the form's last focused child; reaching the form itself means that the focus is
    // outside any dockable form, which gives null.
    for (QWidget* widget = FHost.Form.focusWidget(); widget && widget != &FHost.Form; widget = widget->parentWidget())
        if (auto* form = dynamic_cast<TDockableForm*>(widget))
            return form;
    return nullptr;
}

void TEditWindowDocks::Update(bool clearCaptions) {
    for (TDockableForm* form : Owned()) {
        // Cleared before the event goes out, so a caption that a handler sets stays.
        if (clearCaptions && dynamic_cast<TEditorDockableForm*>(form))
            form->SetCaption({});
        EditWindowEvents.DockFormUpdated.Send(FHost.Window, *form);
    }
}

void TEditWindowDocks::Refresh() {
    for (TDockableForm* form : Owned())
        EditWindowEvents.DockFormRefresh.Send(FHost.Window, *form);
}

}  // namespace tavrin
