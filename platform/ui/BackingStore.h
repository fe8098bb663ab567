#pragma once

#include <cstddef>

class QWidget;

inline namespace tessel {

/// Memory that a thread can make resident for another.
struct TResidentRange {
    void* Start = nullptr;
    size_t Size = 0;
};

/// Gives a window that has just been shown the backing store that its first frame would make, and answers where that
/// lies in memory: nothing when it is not in this process's memory. A fresh backing store is paged in by the first
/// paint, a fault for each page, some 800 for a main window; a thread that has nothing to wait for can take them
/// first (`MakeResident`) while the main thread goes on.
TResidentRange PrepareBackingStore(QWidget& window);

/// On any thread: brings in the pages of the range, writable, without writing to them. What is no longer mapped when
/// its turn comes, as after the window changed its size, is let be.
void MakeResident(TResidentRange range);

}  // namespace tessel
