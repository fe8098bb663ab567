// The Structure window and its service: made with the main window, reachable by plug-ins through the services object,
// remembered by desktops, and following the context of the view that the top edit window shows.

#include <QMenuBar>
#include <optional>

#include "plugin-api/DeskUtil.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tavrin/structure/StructureViewServices.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

TUnitWindow<TStructureViewForm> Form;
Ref<TStructureViewServices> Services;
TOTAExtensionSlot ExtensionSlot;
/// Receives the host's events for as long as the unit is initialized.
std::optional<TObject> Listener;

void FollowEditor() {
    const auto& windows = EditWindowList();
    if (!Services || windows.empty())
        return;
    TEditWindow& top = *windows.front();
    const int view = top.ViewTabs().Index();
    Services->OnEditorViewsChanged(Supports<IOTAStructureContext>(top.ViewTabs().StructureContext(view)),
                                   top.ViewTabs().StructureType(view));
}

void CreateStructureView() {
    Services = New<TStructureViewServices>();
    ExtensionSlot.Add(Services);
    TStructureViewForm& form = Form.Get();
    SetMenuItemName(form.ViewStructureCmd, "ViewStructureItem");
    AddToViewMenu(form.ViewStructureCmd);
    EditWindowEvents.ViewsChanged.Add(&*Listener, [](TEditWindow&, int, int) { FollowEditor(); });
}

void DestroyStructureView() {
    Form.Reset();
    ExtensionSlot.Remove();
    Services = nullptr;
}

}  // namespace

TStructureViewForm* StructureViewForm() {
    return Form.Find();
}

IStructureWindow* TStructureViewServices::GetStructureForm() {
    return StructureViewForm();
}

void InitStructureView() {
    RegisterDesktopFormClass(StructureViewSection, StructureViewSection, [] { return &Form.Get(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, CreateStructureView);
    MainFormDestroyed().Add(&*Listener, DestroyStructureView);
}

void DoneStructureView() {
    Listener.reset();
    UnregisterDesktopFormClass(StructureViewSection);
    DestroyStructureView();
}

}  // namespace tavrin
