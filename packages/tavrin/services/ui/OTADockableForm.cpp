/*
 * Hosts the dockable forms of plug-ins in tool windows and keeps the table of registered forms.
 * TOTADockForm asks the form for its frame, toolbar and menu commands once, on construction, and
 * later passes desktop state and edit commands on to it. The functions of dockable_forms map an
 * identifier to a slot, and WindowOf makes the slot's window when it is first asked for, by
 * CreateDockableForm or by a desktop being loaded. Windows of unregistered forms live outside the
 * slots, in a list of their own.
 */
#include "tavrin/services/ui/OTADockableForm.h"

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "base/Format.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/MainWindowServices.h"
#include "ui/Components.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int SlotsAtATime = 10;
constexpr int DividerWidth = 8;

// An icon that the action already has stays; the list's picture only fills a gap.
void GiveIcon(TAction& action, const TImageList* images) {
    if (images && action.icon().isNull() && ImageIndexOf(action) >= 0)
        action.setIcon(images->Icon(ImageIndexOf(action)));
}

}  // namespace

// The window

TOTADockForm::TOTADockForm(Ref<INTACustomDockableForm> form, bool unregistered)
    : TDockableToolbarForm(form->GetIdentifier(), form->GetCaption()), FCustomDockableForm(std::move(form)) {
    // The window goes by deleteLater because the handler runs inside its own OpenChanged, which
    // must still be able to return to it.
    if (unregistered)
        OpenChanged.Add(this, [this] {
            if (!IsOpen())
                deleteLater();
        });
    EmbedFrame();
}

TOTADockForm::~TOTADockForm() { Expire(); }

void TOTADockForm::EmbedFrame() {
    FFrame = FCustomDockableForm->CreateFrame(*this);
    if (FFrame)
        FCustomDockableForm->FrameCreated(*FFrame);
    setWindowTitle(ToQt(FCustomDockableForm->GetCaption()));
    // The window takes the frame's size before the layout takes the frame over. A form that gives
    // no frame leaves the window at its default size, with an empty stretch as its body.
    if (FFrame)
        resize(FFrame->size());
    SetBody(FFrame ? TLayoutItem(FFrame) : TLayoutItem(Stretch()));

    auto* menu = new TMenu("DockPopupMenu", {}, this);
    if (TActionList* actions = FCustomDockableForm->GetMenuActionList())
        FillMenu(*menu, *actions);
    // Also decides whether SaveToolbarState and LoadToolbarState do anything: without a toolbar of
    // the form's own, its state is neither written nor read.
    FHasToolbar = FCustomDockableForm->GetToolbarActionList() != nullptr;
    if (FHasToolbar) {
        menu->Add(ToolbarCmd, "ToolbarMenuItem");
        FillToolbar(*FCustomDockableForm->GetToolbarActionList());
    } else {
        Toolbar->hide();
        ToolbarCmd->setVisible(false);
    }
    // Runs at each opening, not just once, so the form can fit the menu to its present state.
    menu->Opening.Add(this, [this, menu] { FCustomDockableForm->CustomizePopupMenu(*menu); });
    SetLocalMenu(menu);
    menu->Add(CloseWindowCmd, "CloseWindowItem");
    menu->Add(ZoomWindowCmd, "ZoomWindowItem");
}

void TOTADockForm::FillToolbar(TActionList& actions) {
    const TImageList* images = FCustomDockableForm->GetToolbarImageList();
    for (TAction* action : actions.Actions()) {
        if (action->Caption() == "-") {
            auto* divider = new QWidget(Toolbar);
            divider->setFixedWidth(DividerWidth);
            Toolbar->addWidget(divider);
            continue;
        }
        GiveIcon(*action, images);
        Toolbar->addAction(action);
    }
    FCustomDockableForm->CustomizeToolBar(*Toolbar);
}

void TOTADockForm::FillMenu(TMenu& menu, TActionList& actions) {
    const TImageList* images = FCustomDockableForm->GetMenuImageList();
    for (TAction* action : actions.Actions()) {
        GiveIcon(*action, images);
        if (action->Category().empty()) {
            menu.Add(action);
            continue;
        }
        // Commands of one category share a submenu, which stands where the first of them would.
        const std::string name = Format("Category__%s__Item", action->Category());
        TMenu* sub = FindComponent<TMenu>(this, name);
        if (!sub)
            sub = menu.AddSubMenu(name, action->Category());
        sub->Add(action);
    }
}

void TOTADockForm::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableToolbarForm::SaveWindowState(desktop, isProject);
    // The form writes into the same section as the window, so its keys share that section with
    // those of the base class.
    FCustomDockableForm->SaveWindowState(desktop, DeskSection(), isProject);
}

void TOTADockForm::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableToolbarForm::LoadWindowState(desktop);
    FCustomDockableForm->LoadWindowState(desktop, DeskSection());
}

void TOTADockForm::SaveToolbarState(TCustomIniFile& desktop) {
    if (FHasToolbar)
        TDockableToolbarForm::SaveToolbarState(desktop);
}

void TOTADockForm::LoadToolbarState(const TCustomIniFile& desktop) {
    if (FHasToolbar)
        TDockableToolbarForm::LoadToolbarState(desktop);
}

TEditState TOTADockForm::GetEditState() { return FCustomDockableForm->GetEditState(); }

bool TOTADockForm::EditAction(TEditAction action) { return FCustomDockableForm->EditAction(action); }

// The manager

namespace dockable_forms {
namespace {

// One place in the table. DeskForm is null until the window is first wanted, and becomes null by
// itself when the window is destroyed elsewhere, so that WindowOf then makes a new one.
struct TDesktopFormIdent {
    bool Occupied = false;
    std::string Ident;
    Ref<INTACustomDockableForm> Intf;
    QPointer<TOTADockForm> DeskForm;
};

std::vector<TDesktopFormIdent> DeskForms;
/// Windows of forms that were not registered; each ends when it is closed.
std::vector<QPointer<TOTADockForm>> Unregistered;

// The pointer leads into DeskForms and holds only until the vector grows or is cleared: do not
// keep it across a registration.
TDesktopFormIdent* FindSlot(std::string_view ident) {
    const auto slot =
        std::ranges::find_if(DeskForms, [&](const TDesktopFormIdent& s) { return s.Occupied && s.Ident == ident; });
    return slot == DeskForms.end() ? nullptr : &*slot;
}

// Null when no form is registered under the identifier; CreateDockableForm takes that as the sign
// to make a window outside the table.
TOTADockForm* WindowOf(std::string_view ident) {
    TDesktopFormIdent* slot = FindSlot(ident);
    if (!slot)
        return nullptr;
    if (!slot->DeskForm)
        slot->DeskForm = new TOTADockForm(slot->Intf, false);
    return slot->DeskForm;
}

}  // namespace

void RegisterDockableForm(Ref<INTACustomDockableForm> form) {
    const std::string ident = form->GetIdentifier();
    if (FindSlot(ident))
        throw ENonAIRException(Format("Dockable Form '%s' already registered", ident));
    auto slot = std::ranges::find_if(DeskForms, [](const TDesktopFormIdent& s) { return !s.Occupied; });
    if (slot == DeskForms.end()) {
        // Growing invalidates the iterator, so the first new slot is found again from the end. The
        // eleventh form takes the table from 10 slots to 20 and gets index 10.
        DeskForms.resize(DeskForms.size() + SlotsAtATime);
        slot = DeskForms.end() - SlotsAtATime;
    }
    *slot = {.Occupied = true, .Ident = ident, .Intf = std::move(form)};
    // The desktop asks by name, so a slot that moves or is taken again needs nothing more.
    RegisterDesktopFormClass(ident, ident, [ident]() -> TDesktopForm* { return WindowOf(ident); });
}

// Finds the slot by identifier, not by object. The window is deleted before the slot lets go of
// the form, and an identifier that is not registered is ignored.
void UnregisterDockableForm(const Ref<INTACustomDockableForm>& form) {
    TDesktopFormIdent* slot = FindSlot(form->GetIdentifier());
    if (!slot)
        return;
    // A desktop that names the section still loads; it just finds no window for it.
    delete std::exchange(slot->DeskForm, nullptr).data();
    *slot = {};
}

// For a registered identifier this shows the slot's one window, built on the form in the slot.
// Otherwise each call makes another window, which lasts until it is closed.
TOTADockForm* CreateDockableForm(const Ref<INTACustomDockableForm>& form) {
    TOTADockForm* window = WindowOf(form->GetIdentifier());
    if (!window) {
        window = new TOTADockForm(form, true);
        // Closed windows leave null pointers behind; they are swept out here, so the list does not
        // grow with each window ever opened.
        std::erase(Unregistered, nullptr);
        Unregistered.emplace_back(window);
    }
    ShowDockableForm(*window);
    return window;
}

Ref<INTACustomDockableForm> CustomDockableFormFromDeskSection(std::string_view section) {
    const TDesktopFormIdent* slot = FindSlot(section);
    return slot ? slot->Intf : nullptr;
}

int SlotCount() { return static_cast<int>(DeskForms.size()); }

void EndWindows() {
    for (TDesktopFormIdent& slot : DeskForms)
        delete std::exchange(slot.DeskForm, nullptr).data();
    // The list is emptied before the first delete, so nothing that runs while a window is
    // destroyed can change the list being walked.
    for (auto& window : std::exchange(Unregistered, {}))
        delete window.data();
}

void Clear() {
    EndWindows();
    // The identifiers are needed to take back the desktop classes, so this comes before the slots
    // are cleared.
    for (const TDesktopFormIdent& slot : DeskForms)
        if (slot.Occupied)
            UnregisterDesktopFormClass(slot.Ident);
    DeskForms.clear();
}

}  // namespace dockable_forms

}  // namespace tavrin
