#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessel-qt/TesselQt.h"

class QImage;
class QObject;
class QPainter;
class QWidget;

/// The objects that callers of the C interface hold by handle, and the guard of every entry point.
namespace tesselqt {

/// A failure that an entry point answers as its code, with a message for tq_last_error.
struct EBridgeError {
    int32_t Code;
    std::string Message;
};

[[noreturn]] void Fail(int32_t code, std::string message);

enum class TKind : uint8_t { Widget, Menu, Timer, Image, Canvas };

/// A painter and the pen position that line_to draws from; alive during one paint or until tq_canvas_end.
struct TCanvas {
    QPainter* Painter;
    int X = 0, Y = 0;
    uint32_t FontColor = 0;
    bool OwnsPainter = false;
};

/// The handle table. A handle is a slot index with the slot's generation, so a handle of a freed slot never
/// reaches the object that reuses it. Qt objects leave the table when Qt destroys them, whoever does it.
class TRegistry {
public:
    tq_handle Add(TKind kind, QObject* object);
    tq_handle AddImage(std::unique_ptr<QImage> image);
    tq_handle AddCanvas(TCanvas* canvas);
    /// Forgets the handle; destroys an image it owns.
    void Remove(tq_handle handle);

    /// The handle's object, or throws TQ_BAD_HANDLE.
    QObject* Object(tq_handle handle, TKind kind) const;
    QImage* Image(tq_handle handle) const;
    TCanvas* Canvas(tq_handle handle) const;
    TKind KindOf(tq_handle handle) const;
    /// The handle of a Qt object that is in the table, or 0.
    tq_handle HandleOf(const QObject* object) const;
    /// How many Qt objects the table knows by address: never more than it holds.
    size_t ObjectCount() const { return FHandles.size(); }

    void SetHandler(tq_handle handle, tq_event_fn fn, void* context);
    /// Calls the object's handler, if it has one. Answers whether there was one.
    bool Send(const QObject* object, tq_event& event);
    bool HasHandler(const QObject* object) const;
    /// Whether a handler is running: objects are then destroyed later, not under the code that sent the event.
    bool Dispatching() const { return FDepth > 0; }

    /// Destroys every object in the table.
    void Clear();

private:
    struct TSlot {
        uint32_t Generation = 1;
        bool Used = false;
        TKind Kind = TKind::Widget;
        QPointer<QObject> Object;
        /// The object's address, which keys its handle: Object is cleared before a non-widget's destroyed signal.
        const QObject* Address = nullptr;
        std::unique_ptr<QImage> OwnedImage;
        TCanvas* Canvas = nullptr;
        tq_event_fn Handler = nullptr;
        void* Context = nullptr;
    };

    tq_handle Allocate(TKind kind);
    const TSlot* Find(tq_handle handle) const;
    TSlot* Find(tq_handle handle) { return const_cast<TSlot*>(std::as_const(*this).Find(handle)); }

    std::vector<TSlot> FSlots;
    std::vector<uint32_t> FFree;
    std::unordered_map<const QObject*, tq_handle> FHandles;
    int FDepth = 0;
};

TRegistry& Registry();

/// The registered object as T, or throws TQ_BAD_HANDLE.
template <class T>
T* Get(tq_handle handle, TKind kind = TKind::Widget) {
    auto* object = dynamic_cast<T*>(Registry().Object(handle, kind));
    if (!object)
        Fail(TQ_BAD_HANDLE, "The handle names an object of another kind");
    return object;
}
QWidget* GetWidget(tq_handle handle);

/// Throws TQ_NO_APPLICATION before tq_initialize, and TQ_BAD_ARGUMENT on another thread than the application's.
void CheckThread();

/// Runs the body of an entry point: answers TQ_OK, or the code of what it threw, and keeps the message.
template <class F>
int32_t Entry(F&& body) noexcept;

int32_t EntryFailed() noexcept;

template <class F>
int32_t Entry(F&& body) noexcept {
    try {
        CheckThread();
        body();
        return TQ_OK;
    } catch (...) {
        return EntryFailed();
    }
}

/// UTF-8 in: a length of -1 reads up to a NUL byte; a null pointer is empty.
std::string_view TextOf(const char* text, int32_t length);
QString QtText(const char* text, int32_t length = -1);
void Put(tq_text_fn put, void* context, const QString& text);
void PutBytes(tq_text_fn put, void* context, std::string_view bytes);
void CheckOut(const void* pointer);

}  // namespace tesselqt
