/*
 * Keeps the edit buffers ordered by their last move to the front, erasing a buffer before
 * inserting it so that none is listed twice.
 */
#include "tavrin/editor-core/buffer/BufferList.h"

#include <algorithm>

namespace tavrin {

void TBufferList::MoveToFront(TEditBuffer& buffer) {
    const std::scoped_lock lock(Lock);
    std::erase(Buffers, &buffer);
    Buffers.insert(Buffers.begin(), &buffer);
}

void TBufferList::Remove(TEditBuffer& buffer) {
    const std::scoped_lock lock(Lock);
    std::erase(Buffers, &buffer);
}

TBufferList& BufferList() {
    static TBufferList list;
    return list;
}

}  // namespace tavrin
