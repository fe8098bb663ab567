/*
 * Each tree node holds the sum of a run of chunks that ends at its own; building and growing pass
 * extents up to the parents, and searching comes down in halving steps.
 */
#include "edit-engine/text/LineIndex.h"

#include <bit>

namespace qvreditu {

void TLineIndex::Assign(std::vector<TExtent> chunks) {
    FTree = std::move(chunks);
    for (size_t node = 0; node < FTree.size(); ++node) {
        if (size_t parent = node | (node + 1); parent < FTree.size())
            FTree[parent] += FTree[node];
    }
}

void TLineIndex::Grow(size_t chunk, TExtent change) {
    for (size_t node = chunk; node < FTree.size(); node |= node + 1)
        FTree[node] += change;
}

template <class T>
TLineIndex::TPlace TLineIndex::Find(T TExtent::* measure, T target) const {
    TPlace place;
    for (size_t step = std::bit_floor(FTree.size()); step; step /= 2) {
        size_t next = place.Chunk + step;
        if (next < FTree.size() && place.Before.*measure + FTree[next - 1].*measure <= target) {
            place.Before += FTree[next - 1];
            place.Chunk = next;
        }
    }
    return place;
}

TLineIndex::TPlace TLineIndex::FindLine(int line) const {
    return Find(&TExtent::Lines, line);
}

TLineIndex::TPlace TLineIndex::FindByte(int64_t offset) const {
    return Find(&TExtent::Bytes, offset);
}

}  // namespace qvreditu
