#pragma once

#include "base/Event.h"
#include "base/Interfaces.h"

namespace tavrin {

class TEditBuffer;

/// What the edit buffers tell of themselves, offered as `Service<IEditBufferEvents>()` while the buffers are started,
/// from InitEditorBuffers to DoneEditorBuffers; before and after that nobody hears them.
struct IEditBufferEvents : virtual IInterface {
    /// A buffer was made, or is ending. On the main thread.
    TEvent<TEditBuffer&> EvEditBufferCreated, EvEditBufferDestroyed;
    /// After every evaluation of the edit engine that changes its buffer's text, typed, replaced, undone or redone,
    /// once the engine's lock is left, on the thread that called the engine. An evaluation that folds, moves the
    /// caret or marks a match is not heard, even while an earlier change is not reported yet.
    TEvent<> EvEditBufferModified;
    /// A bookmark of the buffer, which all its views share, was set, moved or cleared by a user or a plug-in: the
    /// desktop keeps them only as it is saved. On the main thread.
    TEvent<TEditBuffer&> EvBookmarksChanged;
};

/// These send the service's events of the same names without looking the service up, as they come with every change
/// and from any thread.
void SendEditBufferCreated(TEditBuffer& buffer);
void SendEditBufferDestroyed(TEditBuffer& buffer);
void SendEditBufferModified();
void SendBookmarksChanged(TEditBuffer& buffer);

/// Offers IEditBufferEvents.
void InitEditBufferEvents();
void DoneEditBufferEvents();

}  // namespace tavrin
