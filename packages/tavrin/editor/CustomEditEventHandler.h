#pragma once

#include <QPointer>
#include <QWidget>

#include "base/FlagSet.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"

namespace tavrin {

enum TValidSearchCommand { scFind, scReplace, scFindAgain, scIncremental, scGotoLine };
using TValidSearchCommands = TFlagSet<TValidSearchCommand>;

/// Takes an edit window's search commands while one kind of control has the focus in it.
class TCustomEditEventHandler : public virtual TObject {
public:
    explicit TCustomEditEventHandler(IEditWindow* window) : FEditWindow(window) {}

    /// The window shows no page any more; its last tab is gone.
    virtual void ClearEditor() {}
    virtual void HideEditor() {}

    virtual void DoSearchFind() {}
    virtual void DoSearchReplace() {}
    virtual void DoSearchAgain() {}
    virtual void DoSearchIncremental() {}
    virtual void DoSearchGotoLine() {}
    virtual TValidSearchCommands GetValidSearchCommands() { return {}; }
    virtual bool IsActive(const QWidget* control) { return control == FControl; }

protected:
    TWeak<IEditWindow> FEditWindow;
    QPointer<QWidget> FControl;
};

/// Stands in while no other handler serves the focused control.
class TDefaultEditEventHandler : public TCustomEditEventHandler {
public:
    using TCustomEditEventHandler::TCustomEditEventHandler;
};

}  // namespace tavrin
