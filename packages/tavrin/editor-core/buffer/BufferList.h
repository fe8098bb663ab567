#pragma once

#include <vector>

#include "base/Threads.h"

namespace tavrin {

class TEditBuffer;

/// All buffers. Only the main thread changes it. Others reach it through the routines of EditorBuffer.h.
struct TBufferList {
    /// Adds the buffer if it is missing.
    void MoveToFront(TEditBuffer& buffer);
    void Remove(TEditBuffer& buffer);
    bool IsFirst(const TEditBuffer& buffer) const { return !Buffers.empty() && Buffers.front() == &buffer; }

    /// Also guards the buffers' names. It is taken after a buffer's own lock, and the engine's after it; nobody waits
    /// for a buffer's lock while holding it.
    TServingMutex Lock;
    std::vector<TEditBuffer*> Buffers;
};

TBufferList& BufferList();

}  // namespace tavrin
