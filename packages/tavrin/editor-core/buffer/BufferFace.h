#pragma once

#include "base/Interfaces.h"
#include "plugin-api/SourceEditor.h"

namespace tavrin {

class TEditView;

/// What a buffer, or a page without one, tells the face that plug-ins and code managers hold of its text (an
/// `EditSource.h` source, made by the first who asks for it there). The buffer and the page keep the face without
/// knowing more of it; until someone asks, there is none, and nobody to tell.
struct IBufferFace : virtual IInterface {
    /// Tells the face's notifiers of a change of the text or of its file.
    virtual void Notify(void (IOTANotifier::*event)()) = 0;
    /// A page of the text became the first, or was made or is about to be freed.
    virtual void ViewActivated(TEditView& view) = 0;
    virtual void ViewNotification(TEditView& view, TOperation operation) = 0;
    /// The text is about to end: the face answers nothing from now on.
    virtual void Close() = 0;
};

}  // namespace tavrin
