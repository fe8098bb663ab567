#include <chrono>
#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/text/LineEdits.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/LoopJobs.h"

namespace tavrin {

/// The text that the edit leads to, and the comparison under way against the buffer's text of that revision.
struct TEditBuffer::TEditingTo {
    std::shared_ptr<const std::string> Text;
    std::string Caption;
    std::function<void(std::exception_ptr)> Ended;
    uint64_t Request = 0;
    uint64_t Revision = 0;
    TLoopJob Job;
};

void TEditBuffer::EditTextTo(std::string_view text) {
    const auto writer = CreateUndoableWriter();
    // The writer counts in the text as it was; each edit stands in the text that those before it leave.
    int64_t grown = 0;
    for (const qvreditu::TUndoEdit& edit : qvreditu::LineEditsBetween(GetText(), text)) {
        const int64_t from = edit.Offset - grown;
        writer->CopyTo(static_cast<int>(from));
        writer->DeleteTo(static_cast<int>(from + edit.Length));
        writer->InsertWithItsLineEnds(edit.Text);
        grown += std::ssize(edit.Text) - edit.Length;
    }
}

void TEditBuffer::EditTextInParts(std::string text, std::string caption,
                                  std::function<void(std::exception_ptr)> ended) {
    // An undo under way, or an edit such as this one, ends first.
    EvEndPendingEdits.Send();
    FEditingTo = std::make_shared<TEditingTo>();
    FEditingTo->Text = std::make_shared<const std::string>(std::move(text));
    FEditingTo->Caption = std::move(caption);
    FEditingTo->Ended = std::move(ended);
    ++FEkView.Editor->LockRefCount;
    CompareForEdits();
    UpdateViews(false);
}

std::string TEditBuffer::ComparingFor() const {
    return FEditingTo ? FEditingTo->Caption : std::string();
}

void TEditBuffer::CompareForEdits() {
    TEditingTo& editing = *FEditingTo;
    editing.Revision = TextRevision();
    const uint64_t request = ++editing.Request;
    editing.Job.Run(SharedWorkers(), "Comparing lines",
                    [self = TWeak(this), request, before = RawSnapshot(), after = editing.Text](const TKeptJob& job) {
                        std::string text;
                        text.reserve(before.Size);
                        before.Write([&](std::string_view bytes) { text += bytes; });
                        std::vector<qvreditu::TUndoEdit> edits = qvreditu::LineEditsBetween(text, *after);
                        if (job.Terminated())
                            return;
                        Post(nullptr, [self, request, edits = std::move(edits)]() mutable {
                            if (TEditBuffer* buffer = self.Get())
                                buffer->EditCompared(request, std::move(edits));
                        });
                    });
}

void TEditBuffer::EditCompared(uint64_t request, std::vector<qvreditu::TUndoEdit> edits) {
    if (!FEditingTo || FEditingTo->Request != request)
        return;
    FEditingTo->Job.LetGo();
    // The file was read again meanwhile: the lines are compared with its text.
    if (TextRevision() != FEditingTo->Revision)
        return CompareForEdits();
    MakeEditsInParts(std::move(edits));
}

void TEditBuffer::MakeEditsInParts(std::vector<qvreditu::TUndoEdit> edits) {
    const std::shared_ptr<TEditingTo> editing = std::exchange(FEditingTo, nullptr);
    FEditedInParts.push_back(std::move(editing->Ended));
    qvreditu::TEditorBuffer& text = *FEkView.Editor;
    // It goes on, and ends, as an undo in parts does, with the lock that the comparison held.
    FReversingIn = &FEkView;
    if (!FParserRests)
        FParserRests = std::make_unique<TParseLock>();
    text.EditInPartsUntil(FEkView, std::move(edits), editing->Caption,
                          std::chrono::steady_clock::now() + text.ReversalPart);
    if (text.Reversing())
        GoOnReversingLater();
    else
        FinishReversing();
    UpdateViews(false);
}

void TEditBuffer::EndEditingTo(bool closing) {
    if (FEditingTo && !closing) {
        FEditingTo->Job.LetEndAside();
        return MakeEditsInParts(qvreditu::OneEditBetween(GetText(), *FEditingTo->Text));
    }
    if (!closing)
        return;
    // Closing, the edit is not made, or not all of it: its text is gone with the buffer.
    if (FEditingTo) {
        FEditingTo->Job.LetEndAside();
        FEditedInParts.push_back(std::move(FEditingTo->Ended));
        FEditingTo.reset();
        --FEkView.Editor->LockRefCount;
    }
    for (auto& ended : std::exchange(FEditedInParts, {}))
        Post(nullptr, [ended = std::move(ended), name = FFileName] {
            ended(std::make_exception_ptr(Exception(Format("\"%s\" closed before its edit was made", name))));
        });
}

}  // namespace tavrin
