#pragma once

#include <QPointer>
#include <QWidget>

#include "plugin-api/EditHandler.h"

namespace host {

/// What the Edit menu acts on: the text box or window that has the focus, or else the top edit window.
class TEditTarget : public IEditHandler {
public:
    TEditTarget();

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

private:
    /// Nothing once it is hidden, as the text box of a dialog that has closed is: without a window manager the focus
    /// is not handed back, and the Edit menu would act on a box that the user no longer sees.
    QWidget* Focused() const;
    IEditHandler* FocusedWindow() const;
    /// The window around the focused text box that takes its Undo and Redo while it has none of its own.
    IEditHandler* BoxOwner() const;

    /// Never a menu: opening one with the keyboard must not change what it acts on.
    QPointer<QWidget> FFocused;
};

}  // namespace host
