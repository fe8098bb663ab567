// What the user does with the rows of the structure window: editing, menus, keys, dragging, the Edit menu and the
// context's toolbar. The node or the context decides; the window only routes.

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "tavrin/structure/StructureMenuItems.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tavrin/structure/StructureViewServices.h"
#include "ui/Keys.h"
#include "ui/QtText.h"
#include "ui/Connect.h"

namespace tavrin {
namespace {

using TServices = TBaseStructureViewServices;

// Any value that is not one of the three named places, including one outside the enum, ends as
// Nowhere through the last return.
TOTADropMode DropModeOf(TDropMode mode) {
    switch (mode) {
        case TDropMode::Above: return TOTADropMode::Above;
        case TDropMode::OnNode: return TOTADropMode::OnNode;
        case TDropMode::Below: return TOTADropMode::Below;
        case TDropMode::Nowhere: break;
    }
    return TOTADropMode::Nowhere;
}

}  // namespace

// Editing a node's text

bool TStructureViewForm::MayEdit(TVirtualNode& row) {
    // The override skips only the node's own permission. NewText still needs the editable
    // interface, and without it the typed text is dropped.
    if (FForceAllowEdit)
        return true;
    const auto editable = Supports<IOTAEditableStructureNode>(TServices::NodeOf(&row));
    return editable && editable->GetCanEdit();
}

// Opens an update on the service and leaves it open on return: EditEnded is the one that closes
// it, and FLockedFromNewText tells it to.
void TStructureViewForm::NewText(TVirtualNode& row, const std::string& text) {
    const auto editable = Supports<IOTAEditableStructureNode>(TServices::NodeOf(&row));
    TBaseStructureViewServices* service = GetBaseViewService();
    if (!editable || !service)
        return;
    // The refreshes that the new value asks for wait for the end of the edit, and then come as one.
    service->BeginUpdate();
    // Set before the value is handed over, so that EditEnded still closes the update when SetValue
    // throws.
    FLockedFromNewText = true;
    try {
        editable->SetValue(text);
    } catch (...) {
        HandleException();
    }
}

// Runs after every edit, whether or not NewText was called in it. The service hears of the edited
// node while an update opened by NewText is still open, so the refreshes held back come after
// NodeEdited and before the service's EditEnded.
void TStructureViewForm::EditEnded() {
    TBaseStructureViewServices* service = GetBaseViewService();
    if (!service)
        return;
    service->NodeEdited(TServices::NodeOf(FTree->FocusedNode()));
    // Reading the flag also clears it. Otherwise a later edit that ends without a new text would
    // close an update that it never opened.
    if (std::exchange(FLockedFromNewText, false))
        service->EndUpdate();
    service->EditEnded();
}

// Menus

TMenu* TStructureViewForm::NodePopupMenu(TVirtualNode* row) {
    const auto node = TServices::NodeOf(row);
    if (!node)
        return nullptr;
    // The same menu object serves every row, so the entries of the row before go first. The node
    // then adds its own, and the context adds to them afterwards.
    FStructureNodePopup->Clear();
    if (const auto popup = Supports<IOTAStructureNodePopup>(node))
        popup->InitPopupMenu(FStructureNodePopup);
    if (TBaseStructureViewServices* service = GetBaseViewService())
        if (const auto context = service->GetStructureContext())
            context->InitPopupMenu(node, FStructureNodePopup);
    return FNodePopupMenu;
}

// The position is in screen coordinates, as Popup needs it, while the tree looks rows up in those
// of its viewport. A row without a node gets the window's local menu, if there is one.
void TStructureViewForm::ContextMenu(QPoint position) {
    TVirtualNode* row = FTree->NodeAt(FTree->viewport()->mapFromGlobal(position));
    // A position that hits no row, such as the empty space below the last one, counts as meant for
    // the focused row.
    if (!row)
        row = FTree->FocusedNode();
    if (TMenu* menu = NodePopupMenu(row))
        menu->Popup(position);
    else if (LocalMenu())
        LocalMenu()->Popup(position);
}

// Takes a point a third of the way in and down, so a window of 300 by 600 gives (100, 200). The
// row that happens to lie there, or else the focused one, decides which menu opens.
void TStructureViewForm::OpenLocalMenu() {
    ContextMenu(mapToGlobal(QPoint(width() / 3, height() / 3)));
}

// Keys and activation

bool TStructureViewForm::eventFilter(QObject* watched, QEvent* event) {
    // While a caption is being edited, the keys belong to the editor, so Return there does not
    // activate the node.
    if (watched != FTree || event->type() != QEvent::KeyPress || FTree->IsEditing())
        return TDockableForm::eventFilter(watched, event);
    // True keeps the key from the tree. It stays false unless KeyDown gets to its end, and the
    // tree then handles the key as usual.
    bool handled = false;
    Guarded([&] { handled = KeyDown(static_cast<QKeyEvent&>(*event)); });
    return handled;
}

// The context's handler comes first and gets the key by reference: setting it to 0 consumes it.
// What it leaves in the key is what the test for Return sees, so a handler can also turn one key
// into another.
bool TStructureViewForm::KeyDown(QKeyEvent& event) {
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto context = service ? service->GetStructureContext() : nullptr;
    const unsigned keyState = KeyStateOf(event.modifiers(), Qt::NoButton);
    int key = KeyOf(event);
    if (const auto handler = Supports<IOTAStructureContextKeyHandler>(context)) {
        const auto node = TServices::NodeOf(FTree->FocusedNode());
        handler->HandleKeyDown(node, keyState, key);
        if (key == 0)
            return true;
        // The second call is for typed characters only. Return yields a control character, which
        // is not printable, so it skips this call and goes on to the default action.
        if (const QString text = event.text(); text.size() == 1 && text[0].isPrint()) {
            int charCode = text[0].unicode();
            handler->HandleKeyAction(node, keyState, charCode);
            if (charCode == 0)
                return true;
        }
    }
    if (key != vkReturn)
        return false;
    DefaultNodeAction();
    return true;
}

// Serves both Return and a double click. Neither passes its modifiers or buttons along, so they
// are read from the application. A node that navigates by itself ends the matter, and otherwise
// the service decides.
void TStructureViewForm::DefaultNodeAction() {
    const auto node = TServices::NodeOf(FTree->FocusedNode());
    TBaseStructureViewServices* service = GetBaseViewService();
    if (!node || !service)
        return;
    const unsigned keyState = KeyStateOf(QApplication::keyboardModifiers(), QApplication::mouseButtons());
    if (const auto navigable = Supports<IOTANavigableStructureNode>(node))
        if (navigable->Navigate(keyState))
            return;
    service->DefaultNodeAction(node, keyState);
}

// Dragging

bool TStructureViewForm::StartDrag(QMimeData& data) {
    TVirtualNode* dragged = FTree->FocusedNode();
    const auto node = TServices::NodeOf(dragged);
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto context = Supports<IOTADragStructureContext>(service ? service->GetStructureContext() : nullptr);
    if (!node)
        return false;
    const auto draggable = Supports<IOTADragStructureNode>(node);
    // Either side can allow the drag: a node without the drag interface still travels if the
    // context agrees.
    if (!(draggable && draggable->CanDrag()) && !(context && context->CanDragNode(node)))
        return false;
    // Only siblings travel together.
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (row->Parent() != dragged->Parent())
            FTree->SetSelected(row, false);
    // Asked only after the selection has been cut down to siblings. A context that supplies no
    // data leaves the drag with plain text, the selected captions one to a line.
    if (context && context->GetDragData(data))
        return true;
    std::string text;
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (const auto selected = TServices::NodeOf(row))
            text += (text.empty() ? "" : "\n") + selected->GetCaption();
    data.setText(ToQt(text));
    return true;
}

// The node under the mouse is asked first, and its refusal passes the question on to the context.
// The target is null where the mouse is over no row, and then the context alone answers.
bool TStructureViewForm::DragOver(TTreeDrop& drop) {
    const auto target = TServices::NodeOf(drop.Target);
    const unsigned keyState = KeyStateOf(drop.Modifiers, Qt::LeftButton);
    if (const auto node = Supports<IOTADragStructureNode>(target))
        if (node->DragOver(drop.Data, keyState, DropModeOf(drop.Mode)))
            return true;
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto context = Supports<IOTADragStructureContext>(service ? service->GetStructureContext() : nullptr);
    return context && context->DragOverNode(target, drop.Data, keyState, DropModeOf(drop.Mode));
}

void TStructureViewForm::DragDrop(TTreeDrop& drop) {
    const auto target = TServices::NodeOf(drop.Target);
    // No button is reported here, unlike in DragOver, which reports the left one as held.
    const unsigned keyState = KeyStateOf(drop.Modifiers, Qt::NoButton);
    if (const auto node = Supports<IOTADragStructureNode>(target))
        return node->DragDrop(drop.Data, keyState, DropModeOf(drop.Mode));
    TBaseStructureViewServices* service = GetBaseViewService();
    if (const auto context = Supports<IOTADragStructureContext>(service ? service->GetStructureContext() : nullptr))
        context->DragDropOnNode(target, drop.Data, keyState, DropModeOf(drop.Mode));
}

// The Edit menu

TEditState TStructureViewForm::GetEditState() {
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto actions = Supports<IOTAStructureContextEditActions>(service ? service->GetStructureContext() : nullptr);
    // With no context, or one without edit actions, the state is a default one.
    return actions ? actions->GetContextEditState() : TEditState();
}

bool TStructureViewForm::EditAction(TEditAction action) {
    TBaseStructureViewServices* service = GetBaseViewService();
    const auto actions = Supports<IOTAStructureContextEditActions>(service ? service->GetStructureContext() : nullptr);
    // False means that nobody took the action, be it for want of a context or because the context
    // declined it.
    return actions && actions->HandleEditAction(action);
}

// The context's toolbar

void TStructureViewForm::RebuildToolbar(const Ref<IOTAStructureContext>& context) {
    // Kept in a field because the buttons look it up each time they are used. A null context
    // leaves it null, which gives no buttons and hides the toolbar.
    FToolbarIntf = Supports<IOTAStructureContextToolbar>(context);
    // QToolBar::clear only takes actions off the bar and does not delete them, so they are deleted
    // here. The loop runs over a copy of the list, which the deletions do not change.
    for (QAction* action : FToolbar->actions())
        delete action;
    FToolbar->clear();
    const int count = FToolbarIntf ? FToolbarIntf->GetButtonCount() : 0;
    for (int index = 0; index < count; ++index) {
        if (FToolbarIntf->GetButtonSeparator(index)) {
            FToolbar->addSeparator();
            continue;
        }
        auto* action = new TAction(FToolbar, {.Execute = [this, index] { InvokeButton(index); },
                                              .Update = [this, index](TAction& self) { UpdateButton(self, index); }});
        // InvokeButton finds the button again by this name. Separators use up an index too: a
        // button, a separator and a button give StructureButton0 and StructureButton2.
        action->setObjectName(ToQt(Format("StructureButton%d", index)));
        FToolbar->addAction(action);
        if (FToolbarIntf->GetButtonHasDropDown(index)) {
            auto* menu = new QMenu(FToolbar);
            // Filled anew at each opening, so the entries are the context's current ones. Without
            // the clearing they would pile up.
            Connect(menu, &QMenu::aboutToShow, menu, [this, menu, index] {
                Guarded([&] {
                    menu->clear();
                    if (const auto items = FToolbarIntf ? FToolbarIntf->GetButtonMenu(index) : nullptr)
                        AddStructureMenuItems(*menu, items, [this](int image) { return NodeImages.Icon(image); });
                });
            });
            action->setMenu(menu);
            // In this mode the arrow opens the menu, while the button's face still triggers the
            // action and so InvokeButton.
            if (auto* button = qobject_cast<QToolButton*>(FToolbar->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // Comes after setMenu, since UpdateButton reaches the drop-down through the action to
        // enable or disable it.
        action->Update();
    }
    FToolbar->setVisible(count > 0);
}

void TStructureViewForm::UpdateButton(QAction& action, int index) {
    if (!FToolbarIntf)
        return;
    action.setText(ToQt(FToolbarIntf->GetButtonCaption(index)));
    action.setEnabled(FToolbarIntf->GetButtonEnabled(index));
    action.setVisible(FToolbarIntf->GetButtonVisible(index));
    action.setToolTip(ToQt(FToolbarIntf->GetButtonHint(index)));
    action.setIcon(NodeImages.Icon(FToolbarIntf->GetButtonImageIndex(index)));
    if (action.menu())
        action.menu()->setEnabled(FToolbarIntf->GetButtonEnableDropDown(index));
}

// A button whose menu has entries shows them when pressed, and is not invoked itself. A missing or
// empty menu makes it a plain button.
void TStructureViewForm::InvokeButton(int index) {
    if (!FToolbarIntf)
        return;
    const auto items = FToolbarIntf->GetButtonMenu(index);
    if (!items || items->GetCount() == 0)
        return FToolbarIntf->Invoke(index);
    QWidget* button = nullptr;
    for (QAction* action : FToolbar->actions())
        if (action->objectName() == ToQt(Format("StructureButton%d", index)))
            button = FToolbar->widgetForAction(action);
    if (!button)
        return;
    auto* menu = new QMenu(this);
    // popup returns at once, with the menu still open, so the menu cannot be a local object. It
    // deletes itself on closing, or each press would leave one more child on the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddStructureMenuItems(*menu, items, [this](int image) { return NodeImages.Icon(image); });
    // The menu's top left corner goes to the button's lower left one.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace tavrin
