#include "ui/BackingStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <qpa/qplatformbackingstore.h>
#include <QBackingStore>
#include <QImage>
#include <QWidget>

inline namespace tessel {

TResidentRange PrepareBackingStore(QWidget& window) {
    QBackingStore* store = window.isWindow() && window.isVisible() ? window.backingStore() : nullptr;
    if (!store || !store->handle())
        return {};
    // The size that the first paint asks for, which then finds the store made.
    if (store->size() != window.size())
        store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->handle()->paintDevice());
    if (!image || image->isNull())
        return {};
    return {const_cast<uchar*>(image->constBits()), static_cast<size_t>(image->sizeInBytes())};
}

void MakeResident(TResidentRange range) {
    if (!range.Start || range.Size == 0)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(range.Start) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(range.Start) + range.Size;
    // Fails on a range that is gone or a system without it: the pages then come in as they are touched.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace tessel
