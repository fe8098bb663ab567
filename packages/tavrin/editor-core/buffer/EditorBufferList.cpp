// The routines of EditorBuffer.h that serve all buffers: finding and locking one by name or module, and start-up.
#include "base/Paths.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/BufferList.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/marks/DebugMarks.h"

namespace tavrin {
namespace {

// A weak reference: it reads as null once the manager has ended, which DoneEditorBuffers tests
// before it touches the event.
TWeak<THighlightManager> Highlighters;
// What Add returned for RecolourBuffers. It means something only while Highlighters is set.
TEventBase::THandlerId HighlighterHook = 0;

// The first match in the list's order wins. Buffers marked IgnoreForOpen are passed over, so no
// search by name or module here finds them, though EditBufferList still returns them. It takes no
// lock itself; TLockedBuffer::Find holds the list's lock around it.
TEditBuffer* FindBuffer(const std::function<bool(const TEditBuffer&)>& matches) {
    for (TEditBuffer* buffer : BufferList().Buffers)
        if (!buffer->IgnoreForOpen && matches(*buffer))
            return buffer;
    return nullptr;
}

/// Drops the line classes that the buffers of that language have kept, and repaints them.
void RecolourBuffers(uint8_t syntaxId) {
    for (TEditBuffer* buffer : EditBufferList()) {
        if (buffer->GetSyntaxLang() == syntaxId) {
            // The language is set away and back, so that the second call is a real change of
            // language and not a repeat of the one the buffer has.
            buffer->SetSyntaxLang(slNone);
            buffer->SetSyntaxLang(syntaxId);
        }
    }
}

}  // namespace

// Runs `find` and reads the buffer it returns with the list's lock held. What it returns holds no
// lock: it keeps the buffer's guard and the name at that moment, and each later reading locks the
// guard anew. When nothing is found the guard stays empty and every reading answers nullopt.
TLockedBuffer TLockedBuffer::Find(const std::function<TEditBuffer*()>& find) {
    TLockedBuffer locked;
    const std::scoped_lock list(BufferList().Lock);
    if (TEditBuffer* buffer = find()) {
        locked.FGuard = buffer->FLock;
        locked.FFileName = buffer->FileName();
    }
    return locked;
}

// Answers nullopt when nothing was found, when the guard no longer has a buffer, or when the
// buffer has been renamed since Find: one found as "a.pas" and now called "b.pas" is not read.
// `read` runs with the buffer's lock held, so it should be short and return values rather than
// references into the buffer.
template <class T>
std::optional<T> TLockedBuffer::Reading(const std::function<T(TEditBuffer&)>& read) const {
    if (!FGuard)
        return std::nullopt;
    const std::scoped_lock held(FGuard->Mutex);
    // A rename changes the name under the same lock.
    if (!FGuard->Buffer || FGuard->Buffer->FileName() != FFileName)
        return std::nullopt;
    return read(*FGuard->Buffer);
}

std::optional<TBufferReading> TLockedBuffer::Read() const {
    struct TTaken {
        TTextSnapshot Text;
        TTimeStamp FileDate;
    };
    // The pieces stay as they are however the buffer changes or ends: they are joined with the lock let go.
    const auto taken =
        Reading<TTaken>([](TEditBuffer& buffer) { return TTaken{buffer.RawSnapshot(), buffer.GetEditorFileDate()}; });
    if (!taken)
        return std::nullopt;
    TBufferReading reading{.FileDate = taken->FileDate};
    // The snapshot knows its size, so the pieces are joined without the string growing on the way.
    reading.Text.reserve(static_cast<size_t>(taken->Text.Size));
    taken->Text.Write([&](std::string_view bytes) { reading.Text += bytes; });
    return reading;
}

std::optional<std::string> TLockedBuffer::Text() const {
    auto reading = Read();
    return reading ? std::optional(std::move(reading->Text)) : std::nullopt;
}

// Date and size are taken under one hold of the lock, so they belong to the same state, and the
// text is not copied for them.
std::optional<TBufferStatus> TLockedBuffer::Status() const {
    return Reading<TBufferStatus>(
        [](TEditBuffer& buffer) { return TBufferStatus{buffer.GetEditorFileDate(), buffer.GetEditorFileSize()}; });
}

// A copy, so a caller's loop is not upset when the list itself changes. It keeps no buffer alive,
// and the list's lock is not taken.
std::vector<TEditBuffer*> EditBufferList() {
    return BufferList().Buffers;
}

// Includes the buffers that FindBuffer passes over; the flag beside each name tells them apart.
std::vector<std::pair<std::string, bool>> GetEditorBufferFilenames(bool fullNames) {
    const std::scoped_lock lock(BufferList().Lock);
    std::vector<std::pair<std::string, bool>> names;
    for (const TEditBuffer* buffer : BufferList().Buffers)
        names.emplace_back(fullNames ? buffer->FileName() : ExtractFileName(buffer->FileName()), buffer->IgnoreForOpen);
    return names;
}

TEditBuffer* FindEditBuffer(std::string_view fileName) {
    return FindBuffer([&](const TEditBuffer& buffer) { return SameFileName(buffer.FileName(), fileName); });
}

TEditBuffer* FindEditBuffer(const Ref<IEditModule>& module) {
    // Without the test for null, a null module would match the first buffer that has no module.
    return FindBuffer([&](const TEditBuffer& buffer) { return module && buffer.Module() == module; });
}

TEditBuffer* ExpandedFindEditBuffer(std::string_view fileName) {
    // The whole list is searched for the full name before any bare name is tried. With "/a/x.pas"
    // and "/b/x.pas" open in that order, "/b/x.pas" finds the second, while "x.pas" finds the
    // first.
    if (TEditBuffer* exact = FindEditBuffer(fileName))
        return exact;
    return FindBuffer(
        [&](const TEditBuffer& buffer) { return SameFileName(ExtractFileName(buffer.FileName()), fileName); });
}

TLockedBuffer LockEditBuffer(std::string_view fileName) {
    return TLockedBuffer::Find([fileName] { return FindEditBuffer(fileName); });
}

TLockedBuffer ExpandedLockEditBuffer(std::string_view fileName) {
    return TLockedBuffer::Find([fileName] { return ExpandedFindEditBuffer(fileName); });
}

void FreezeBuffers() {
    for (TEditBuffer* buffer : EditBufferList())
        buffer->FreezeBuffer();
}

void DebugMarkAllReadOnly(bool readOnly) {
    for (TEditBuffer* buffer : EditBufferList())
        buffer->LockForDebugging(readOnly);
}

void UpdateCacheFromEditors() {
    // The names are copied and the list's lock let go before the first message is sent, so whoever
    // hears it is not called under that lock.
    for (const auto& [fileName, ignored] : GetEditorBufferFilenames(true))
        SendEditBufferAgeChanged(fileName);
}

void InitEditorBuffers() {
    InitEditBufferEvents();
    InitEditorKernel();
    InitDebugMarks();
    InitEditBufferAges();
    Highlighters = Service<THighlightManager>();
    if (Highlighters)
        HighlighterHook = Highlighters->HighlighterChanged.Add(RecolourBuffers);
}

// Undoes InitEditorBuffers in the opposite order.
void DoneEditorBuffers() {
    if (Highlighters)  // The highlighters may have gone first, and their event with them.
        Highlighters->HighlighterChanged.Remove(HighlighterHook);
    Highlighters = nullptr;
    DoneEditBufferAges();
    DoneDebugMarks();
    DoneEditorKernel();
    DoneEditBufferEvents();
}

}  // namespace tavrin
