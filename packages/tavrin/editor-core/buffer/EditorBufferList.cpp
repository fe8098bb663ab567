// The routines of EditorBuffer.h that serve all buffers: finding and locking one by name or module, and start-up.
#include "base/Paths.h"
#include "tavrin/editor-core/buffer/BufferList.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/marks/DebugMarks.h"

namespace tavrin {
namespace {

TWeak<THighlightManager> Highlighters;
TEventBase::THandlerId HighlighterHook = 0;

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
            buffer->SetSyntaxLang(slNone);
            buffer->SetSyntaxLang(syntaxId);
        }
    }
}

}  // namespace

TLockedBuffer TLockedBuffer::Find(const std::function<TEditBuffer*()>& find) {
    for (;;) {
        TLockedBuffer locked;
        {
            const std::scoped_lock list(BufferList().Lock);
            locked.FBuffer = find();
            if (!locked.FBuffer || IsMainThread())
                return locked;
            locked.FGuard = locked.FBuffer->FLock;
            locked.FLock = std::unique_lock(locked.FGuard->Mutex, std::try_to_lock);
            if (locked.FLock)
                return locked;
        }
        // A buffer's lock is taken before the list's, so this may look again once it holds the buffer. Meanwhile the
        // buffer may have ended, or been renamed.
        locked.FLock.lock();
        if (locked.FGuard->Ended)
            continue;
        const std::scoped_lock list(BufferList().Lock);
        if (find() == locked.FBuffer)
            return locked;
    }
}

std::vector<TEditBuffer*> EditBufferList() {
    return BufferList().Buffers;
}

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
    return FindBuffer([&](const TEditBuffer& buffer) { return module && buffer.Module() == module; });
}

TEditBuffer* ExpandedFindEditBuffer(std::string_view fileName) {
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
    for (const auto& [fileName, ignored] : GetEditorBufferFilenames(true))
        SendEditBufferAgeChanged(fileName);
}

void InitEditorBuffers() {
    InitEditorKernel();
    InitDebugMarks();
    InitEditBufferAges();
    Highlighters = &HighlightManager();
    HighlighterHook = Highlighters->HighlighterChanged.Add(RecolourBuffers);
}

void DoneEditorBuffers() {
    if (Highlighters)  // The highlighters may have gone first, and their event with them.
        Highlighters->HighlighterChanged.Remove(HighlighterHook);
    Highlighters = nullptr;
    DoneEditBufferAges();
    DoneDebugMarks();
    DoneEditorKernel();
}

}  // namespace tavrin
