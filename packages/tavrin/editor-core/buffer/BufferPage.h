#pragma once

#include "base/Object.h"

namespace tavrin {

class TEditBuffer;
class TEditView;

/// A page that shows a buffer's text (a `TEditView`), as its buffer sees it: what the buffer tells the pages that it
/// lists. A page joins the list when it takes up the text and leaves it when it lets the text go.
struct IBufferPage : virtual TObject {
    virtual TEditView& Page() = 0;
    /// Its number among the buffer's pages, which its caption shows; 0 when it is the only one.
    virtual void SetPageNumber(int number) = 0;
    /// Has its window show its caption anew.
    virtual void ShowPageName() = 0;
    /// Has its window list its view tabs anew, if it is the selected page there.
    virtual void ShowPageInfo() = 0;
    /// Whether a control shows it.
    virtual bool IsShown() const = 0;
    /// Repaints what has changed, or everything, and with `status` the status bar.
    virtual void RepaintPage(bool full, bool status) = 0;
    virtual void CancelPageMouseActions() = 0;
    /// Around a new reading of the text: the page keeps its place.
    virtual void KeepPlace() = 0;
    virtual void RestorePlace() = 0;
    virtual void PageTextChanged() = 0;
    /// It has become the buffer's first page.
    virtual void PageActivated() = 0;
    /// The buffer has a new child buffer, which the page then shows as a child page of its own.
    virtual void ChildBufferAdded(TEditBuffer& child) = 0;
    /// The buffer frees all its pages: this one leaves it, and is freed unless it is being freed already.
    virtual void LeaveEndingBuffer() = 0;
};

}  // namespace tavrin
