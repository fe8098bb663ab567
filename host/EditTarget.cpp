/*
 * Sends the Edit menu's state queries and actions to whatever had the focus last, menus aside. A
 * focused text box is served directly through StateOf and Perform; otherwise the nearest enclosing
 * IEditHandler answers, or else the top edit window. GetEditState and EditAction make the same two
 * exceptions for a row's text box, Undo and Redo through BoxOwner and Copy through WindowCopies,
 * so a change to one needs its match in the other.
 */
#include "host/EditTarget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "tavrin/editor/window/EditWindow.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/TextBoxPaste.h"

namespace host {
namespace {

// Null for a combo box that isn't editable, which has no line edit, and for a null widget.
QLineEdit* AsTextBox(QWidget* widget) {
    auto* combo = qobject_cast<QComboBox*>(widget);
    return combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
}

/// A row's text box whose window copies the row while nothing was typed.
bool WindowCopies(const QLineEdit* box) {
    return box && box->property(RowCopyProperty).toBool() && !box->isModified();
}

TEditState StateOf(const QLineEdit& box) {
    using enum TEditAbility;
    const bool writable = !box.isReadOnly();
    TEditState state = CanSelectAll;
    state.Set(CanUndo, box.isUndoAvailable());
    state.Set(CanRedo, box.isRedoAvailable());
    state.Set(CanCut, writable && box.hasSelectedText());
    state.Set(CanCopy, box.hasSelectedText());
    state.Set(CanPaste, writable && ClipboardOffersText());
    state.Set(CanDelete, writable && box.hasSelectedText());
    return state;
}

bool Perform(QLineEdit& box, TEditAction action) {
    switch (action) {
        case TEditAction::Undo: box.undo(); break;
        case TEditAction::Redo: box.redo(); break;
        case TEditAction::Cut: box.cut(); break;
        case TEditAction::Copy: box.copy(); break;
        case TEditAction::Paste: PasteIntoTextBox(box); break;
        case TEditAction::Delete: box.del(); break;
        case TEditAction::SelectAll: box.selectAll(); break;
        default: return false;
    }
    return true;
}

}  // namespace

TEditTarget::TEditTarget() {
    // A null focus is skipped too, so the last widget stays the target while nothing has the
    // focus.
    Application().FocusChanged.Add(this, [this](QWidget* focused) {
        if (focused && !qobject_cast<QMenuBar*>(focused) && !qobject_cast<QMenu*>(focused))
            FFocused = focused;
    });
}

QWidget* TEditTarget::Focused() const {
    return FFocused && FFocused->isVisible() ? FFocused.data() : nullptr;
}

IEditHandler* TEditTarget::BoxOwner() const {
    const QLineEdit* box = AsTextBox(Focused());
    // Redo counts as well: after one typed letter is undone, the box has no Undo left but still a
    // Redo, and keeps both commands.
    if (!box || !box->property(RowUndoProperty).toBool() || box->isUndoAvailable() || box->isRedoAvailable())
        return nullptr;
    for (QWidget* widget = box->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* handler = dynamic_cast<IEditHandler*>(widget))
            return handler;
    return nullptr;
}

IEditHandler* TEditTarget::FocusedWindow() const {
    // Unlike BoxOwner, this starts at the widget itself, which may be the handler.
    for (QWidget* widget = Focused(); widget; widget = widget->parentWidget())
        if (auto* handler = dynamic_cast<IEditHandler*>(widget))
            return handler;
    return tavrin::FindTopEditWindow();
}

TEditState TEditTarget::GetEditState() {
    if (const QLineEdit* box = AsTextBox(Focused())) {
        using enum TEditAbility;
        TEditState state = StateOf(*box);
        state.Set(CanCopy, state.Has(CanCopy) || WindowCopies(box));
        if (IEditHandler* owner = BoxOwner()) {
            const TEditState owners = owner->GetEditState();
            // Overwriting loses nothing: BoxOwner answers only when the box has neither Undo nor
            // Redo.
            state.Set(CanUndo, owners.Has(CanUndo));
            state.Set(CanRedo, owners.Has(CanRedo));
        }
        return state;
    }
    return FocusedWindow() ? FocusedWindow()->GetEditState() : TEditState();
}

bool TEditTarget::EditAction(TEditAction action) {
    QLineEdit* box = AsTextBox(Focused());
    if (IEditHandler* owner = BoxOwner(); owner && (action == TEditAction::Undo || action == TEditAction::Redo))
        return owner->EditAction(action);
    // An unmodified row's Copy falls through to the window, even when text in the box is selected.
    if (box && !(action == TEditAction::Copy && WindowCopies(box)))
        return Perform(*box, action);
    return FocusedWindow() && FocusedWindow()->EditAction(action);
}

}  // namespace host
