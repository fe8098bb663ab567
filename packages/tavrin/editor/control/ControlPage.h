#pragma once

#include <functional>

#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

class TEditView;

/// What the parts of an editor control ask of the control about the page it shows.
struct IControlPage {
    virtual ~IControlPage() = default;
    /// Null without a page.
    virtual TEkView* EkView() const = 0;
    virtual TEditView* CurEditView() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual int LineCount() const = 0;
    /// After a change: repaints and brings the status up to date.
    virtual void Refresh() = 0;
};

/// Runs the work on the page and refreshes the control afterwards; without a page does nothing.
inline void WithPage(IControlPage& control, const std::function<void(TEkView&)>& work) {
    if (TEkView* view = control.EkView()) {
        work(*view);
        control.Refresh();
    }
}

/// It has a page, and neither the control nor the page's buffer is read-only.
inline bool CanEditPage(const IControlPage& control) {
    const TEkView* view = control.EkView();
    return view && !control.ReadOnly() && view->Editor->LockRefCount == 0;
}

}  // namespace tavrin
