#pragma once

#include <vector>

#include "base/Object.h"

class QWidget;

namespace tavrin {

class TCustomEditEventHandler;
struct IEditWindow;

/// The handlers that take an edit window's search commands, each while its kind of control has the focus, and the
/// one that stands in while none does. A handler serves one window at a time.
class TEditWindowHandlers {
public:
    explicit TEditWindowHandlers(IEditWindow* window);
    ~TEditWindowHandlers();

    bool Has(const Ref<TCustomEditEventHandler>& handler) const;
    void Add(Ref<TCustomEditEventHandler> handler);
    void Remove(const Ref<TCustomEditEventHandler>& handler);
    void Clear() { FHandlers.clear(); }

    /// The first that serves the control, or else the one that stands in.
    TCustomEditEventHandler& For(const QWidget* control) const;
    /// The one for the focused control; where only the stand-in serves that, the one for the editor shown.
    TCustomEditEventHandler& ForFocus(const QWidget* focused, const QWidget* editor) const;

    /// The window shows no page any more: each handler clears its editor, and with `hide` also hides it.
    void ClearEditors(bool hide);

private:
    std::vector<Ref<TCustomEditEventHandler>> FHandlers;
    Ref<TCustomEditEventHandler> FDefault;
};

}  // namespace tavrin
