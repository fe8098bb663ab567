#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvreditu {

struct TExtent {
    int Lines = 0;
    int64_t Bytes = 0;

    TExtent& operator+=(TExtent other) {
        Lines += other.Lines;
        Bytes += other.Bytes;
        return *this;
    }
};

/// Finds the chunk of text that holds a line or a byte, and takes a chunk's growth, in logarithmic time.
/// It is a binary indexed tree over the chunks' extents.
class TLineIndex {
public:
    struct TPlace {
        size_t Chunk = 0;
        TExtent Before;
    };

    void Assign(std::vector<TExtent> chunks);
    void Grow(size_t chunk, TExtent change);

    /// Both count from 0. What lies beyond the end is in the last chunk.
    TPlace FindLine(int line) const;
    TPlace FindByte(int64_t offset) const;

private:
    template <class T>
    TPlace Find(T TExtent::* measure, T target) const;

    std::vector<TExtent> FTree;
};

}  // namespace qvreditu
