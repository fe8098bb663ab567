#include "tavrin/editor-core/kernel/EdProcs.h"

#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/options/EditorTypes.h"

namespace tavrin {

std::recursive_mutex EkCriticalSection;
std::atomic<int64_t> APICount;

namespace {

int StartCount = 0;

std::unique_lock<std::recursive_mutex> EnterKernel() {
    std::unique_lock lock(EkCriticalSection);
    ++APICount;
    return lock;
}

class TLockedKernel final : public TEkInstance {
public:
    bool EkNew(TEkView& view) override {
        auto lock = EnterKernel();
        return TEkInstance::EkNew(view);
    }

    void EkEnd(TEkView& view) override {
        auto lock = EnterKernel();
        TEkInstance::EkEnd(view);
    }

    TEdResult EkEval(TEkView& view, TEdCmdList commands) override {
        auto lock = EnterKernel();
        // Only an evaluation that changes the text tells of it: one that folds, moves the caret or marks a match in
        // a buffer whose change is not reported yet changes nothing that a listener keeps, and reading a file in is
        // no change.
        const uint64_t before = view.Editor ? view.Editor->Revision() : 0;
        TEdResult result = TEkInstance::EkEval(view, commands);
        bool changed =
            view.Editor && view.Editor->Revision() != before && view.Editor->ModifyFlags.Has(TModifyFlag::Changed);
        lock.unlock();
        if (changed)
            SendEditBufferModified();
        return result;
    }

    void EkBeginPaint(TEkView& view, TPaintContext& context, bool tabsToSpaces) override {
        auto lock = EnterKernel();
        TEkInstance::EkBeginPaint(view, context, tabsToSpaces);
    }

    void EkGetLineContents(TEkView& view, int line, TPaintContext& context, bool foldContext) override {
        auto lock = EnterKernel();
        TEkInstance::EkGetLineContents(view, line, context, foldContext);
    }
};

}  // namespace

void InitEditorKernel() {
    ++StartCount;
}

void DoneEditorKernel() {
    StartCount = std::max(StartCount - 1, 0);
}

TEkInstance& EditKernel() {
    // Never destroyed: buffers that end with the process still refer to it.
    static auto* const kernel = new TLockedKernel;
    return *kernel;
}

void NewEditor(TEkView& view) {
    if (StartCount == 0 || !EditKernel().EkNew(view))
        throw EEditorError("Can't create new editor buffer");
}

void KillEditor(TEkView& view) {
    if (view.Editor)
        EditKernel().EkEnd(view);
}

int GetUCS4CharWidth(char32_t code) {
    return EkGetCharWidth(code);
}

int CalcDisplayWidth(std::string_view text) {
    int width = 0;
    for (size_t at = 0; at < text.size();) {
        TDecodedChar c = DecodeUtf8(text, at);
        width += GetUCS4CharWidth(c.Code);
        at += c.Length;
    }
    return width;
}

}  // namespace tavrin
