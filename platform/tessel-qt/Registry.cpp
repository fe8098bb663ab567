/*
 * Keeps the table that turns 64-bit handles into live Qt objects, images and canvases, and carries
 * failures, text and events across the C interface. A handle joins a slot's number with its
 * generation, so one that outlives its object is refused even when the slot is taken again. An
 * object's destroyed signal removes its handle; images belong to the table, while canvases are
 * only pointed to. Fail throws, and EntryFailed turns what was thrown into a code and a text kept
 * for the thread.
 */
#include "tessel-qt/Registry.h"

#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include "ui/Connect.h"

namespace tesselqt {

namespace {

/// The text of the last failure on each thread. A thread's objects are destroyed before it ends, and at exit the
/// main thread's go before the libraries' finalization, which still calls in to let go of its widgets: from then
/// on a failure answers its code but keeps no text. The flag has no destructor, so it can be read until the end.
thread_local bool LastErrorGone = false;
struct TLastError {
    std::string Text;
    ~TLastError() { LastErrorGone = true; }
};
thread_local TLastError LastError;

void KeepError(std::string_view text) {
    if (!LastErrorGone)
        LastError.Text.assign(text);
}

// The low half holds the index plus one, so no handle is 0. For 0 this wraps to 0xFFFFFFFF, which
// Find refuses.
constexpr uint32_t IndexOf(tq_handle handle) {
    return static_cast<uint32_t>(handle & 0xFFFFFFFF) - 1;
}
constexpr uint32_t GenerationOf(tq_handle handle) {
    return static_cast<uint32_t>(handle >> 32);
}

/// Receives the destroyed signals of the objects in the table.
QObject& Watcher() {
    // Made with new and not deleted, so objects destroyed late at exit still have a receiver.
    static auto* watcher = new QObject;
    return *watcher;
}

}  // namespace

void Fail(int32_t code, std::string message) {
    throw EBridgeError{code, std::move(message)};
}

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

tq_handle TRegistry::Allocate(TKind kind) {
    uint32_t index;
    if (FFree.empty()) {
        index = static_cast<uint32_t>(FSlots.size());
        FSlots.emplace_back();
    } else {
        index = FFree.back();
        FFree.pop_back();
    }
    auto& slot = FSlots[index];
    slot.Used = true;
    slot.Kind = kind;
    // Slot 2 in generation 5 gives 5 in the high half and 3 in the low half.
    return tq_handle(slot.Generation) << 32 | (index + 1);
}

tq_handle TRegistry::Add(TKind kind, QObject* object) {
    const tq_handle handle = Allocate(kind);
    FSlots[IndexOf(handle)].Object = object;
    // Object turns null before destroyed is sent, so Remove needs the plain address to find the
    // entry in FHandles.
    FSlots[IndexOf(handle)].Address = object;
    FHandles[object] = handle;
    Connect(object, &QObject::destroyed, &Watcher(), [this, handle] { Remove(handle); });
    return handle;
}

tq_handle TRegistry::AddImage(std::unique_ptr<QImage> image) {
    const tq_handle handle = Allocate(TKind::Image);
    FSlots[IndexOf(handle)].OwnedImage = std::move(image);
    return handle;
}

tq_handle TRegistry::AddCanvas(TCanvas* canvas) {
    const tq_handle handle = Allocate(TKind::Canvas);
    FSlots[IndexOf(handle)].Canvas = canvas;
    return handle;
}

void TRegistry::Remove(tq_handle handle) {
    auto* slot = Find(handle);
    if (!slot)
        return;
    // If the address has been registered again since, the entry belongs to the newer handle and
    // stays.
    if (auto found = FHandles.find(slot->Address); found != FHandles.end() && found->second == handle)
        FHandles.erase(found);
    // The image may be drawn on in a paint that is under way no more: canvases end before their images.
    auto image = std::move(slot->OwnedImage);
    // Handles given out so far stop matching in Find before the slot is offered for reuse.
    ++slot->Generation;
    slot->Used = false;
    slot->Object.clear();
    slot->Address = nullptr;
    // The canvas is not deleted here; tq_canvas_end frees the ones that own their painter.
    slot->Canvas = nullptr;
    slot->Handler = nullptr;
    slot->Context = nullptr;
    FFree.push_back(IndexOf(handle));
}

const TRegistry::TSlot* TRegistry::Find(tq_handle handle) const {
    const uint32_t index = IndexOf(handle);
    if (handle == 0 || index >= FSlots.size())
        return nullptr;
    const auto& slot = FSlots[index];
    return slot.Used && slot.Generation == GenerationOf(handle) ? &slot : nullptr;
}

QObject* TRegistry::Object(tq_handle handle, TKind kind) const {
    const auto* slot = Find(handle);
    if (!slot || slot->Kind != kind || !slot->Object)
        Fail(TQ_BAD_HANDLE, handle == 0 ? "No object was given" : "The handle names no live object of that kind");
    return slot->Object.data();
}

QImage* TRegistry::Image(tq_handle handle) const {
    const auto* slot = Find(handle);
    if (!slot || slot->Kind != TKind::Image)
        Fail(TQ_BAD_HANDLE, "The handle names no image");
    return slot->OwnedImage.get();
}

TCanvas* TRegistry::Canvas(tq_handle handle) const {
    const auto* slot = Find(handle);
    if (!slot || slot->Kind != TKind::Canvas)
        Fail(TQ_BAD_HANDLE, "The handle names no canvas; a canvas lives only while its paint runs");
    return slot->Canvas;
}

TKind TRegistry::KindOf(tq_handle handle) const {
    const auto* slot = Find(handle);
    if (!slot)
        Fail(TQ_BAD_HANDLE, "The handle names no live object");
    return slot->Kind;
}

tq_handle TRegistry::HandleOf(const QObject* object) const {
    const auto found = FHandles.find(object);
    if (found == FHandles.end())
        return 0;
    const auto* slot = Find(found->second);
    // Once Object has turned null, a dying object answers 0 here, so Send passes it by.
    return slot && slot->Object == object ? found->second : 0;
}

void TRegistry::SetHandler(tq_handle handle, tq_event_fn fn, void* context) {
    auto* slot = Find(handle);
    if (!slot)
        Fail(TQ_BAD_HANDLE, "The handle names no live object");
    slot->Handler = fn;
    slot->Context = fn ? context : nullptr;
}

bool TRegistry::HasHandler(const QObject* object) const {
    const auto* slot = Find(HandleOf(object));
    return slot && slot->Handler;
}

bool TRegistry::Send(const QObject* object, tq_event& event) {
    const tq_handle handle = HandleOf(object);
    const auto* slot = Find(handle);
    if (!slot || !slot->Handler)
        return false;
    // A 0 is raised to 1 before the call, so a 0 found afterwards was written by the handler.
    if (event.result == 0)
        event.result = 1;
    ++FDepth;
    // The handler is the caller's guard: it catches what it raises. Nothing of ours can throw here.
    slot->Handler(slot->Context, handle, &event);
    // The slot is not touched after the call, since the handler can remove the object or add
    // others.
    --FDepth;
    return true;
}

void TRegistry::Clear() {
    // Collected first, because a delete calls back into Remove and may take further objects with
    // it; their QPointers turn null, and deleting null does nothing. Objects with a parent are
    // left to that parent.
    std::vector<QPointer<QObject>> objects;
    for (auto& slot : FSlots)
        if (slot.Used && slot.Object && !slot.Object->parent())
            objects.emplace_back(slot.Object);
    for (auto& object : objects)
        delete object.data();
    // What is still in use, such as an image, is dropped under its current generation.
    for (uint32_t index = 0; index < FSlots.size(); ++index)
        if (FSlots[index].Used)
            Remove(tq_handle(FSlots[index].Generation) << 32 | (index + 1));
}

QWidget* GetWidget(tq_handle handle) {
    return Get<QWidget>(handle);
}

void CheckThread() {
    auto* application = QCoreApplication::instance();
    if (!application)
        Fail(TQ_NO_APPLICATION, "The application has not been initialized");
    if (QThread::currentThread() != application->thread())
        Fail(TQ_BAD_ARGUMENT, "Widgets can be used only on the application's thread");
}

// Call it only while an exception is being handled: the bare throw raises that exception again to
// sort it by type, and with none it ends the process.
int32_t EntryFailed() noexcept {
    try {
        throw;
    } catch (const EBridgeError& error) {
        KeepError(error.Message);
        return error.Code;
    } catch (const std::exception& error) {
        KeepError(error.what());
    } catch (...) {
        KeepError("An unknown failure");
    }
    return TQ_FAILED;
}

// A negative length means text that ends with a zero byte. The view points into the caller's
// memory and copies nothing.
std::string_view TextOf(const char* text, int32_t length) {
    if (!text)
        return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, size_t(length));
}

QString QtText(const char* text, int32_t length) {
    const auto bytes = TextOf(text, length);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void PutBytes(tq_text_fn put, void* context, std::string_view bytes) {
    if (!put)
        Fail(TQ_BAD_ARGUMENT, "No function receives the text");
    // The bytes need not end with a zero and may be gone after the call, so the receiver copies
    // them by length.
    put(context, bytes.data(), int32_t(bytes.size()));
}

void Put(tq_text_fn put, void* context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    PutBytes(put, context, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void CheckOut(const void* pointer) {
    if (!pointer)
        Fail(TQ_BAD_ARGUMENT, "An output argument is missing");
}

}  // namespace tesselqt

extern "C" {

TQ_API int32_t tq_abi_version(void) {
    return TQ_ABI_VERSION;
}

// Catches its own failure without KeepError, so a null put does not replace the text being asked
// for. Reading leaves the text in place.
TQ_API int32_t tq_last_error(tq_text_fn put, void* context) {
    try {
        tesselqt::PutBytes(put, context, tesselqt::LastErrorGone ? std::string_view() : tesselqt::LastError.Text);
        return TQ_OK;
    } catch (...) {
        return TQ_BAD_ARGUMENT;
    }
}

TQ_API int32_t tq_set_handler(tq_handle object, tq_event_fn fn, void* context) {
    return tesselqt::Entry([&] { tesselqt::Registry().SetHandler(object, fn, context); });
}

}
