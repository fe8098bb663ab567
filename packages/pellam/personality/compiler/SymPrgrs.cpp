/*
 * Wraps the reading and writing of symbol files in a stream that shows a progress window and can
 * be cancelled. The stream works on the caller's thread, while everything about the window is
 * posted to the main thread. Both sides share one TSymbolsProgress, which each posted call keeps
 * alive, so the stream may be gone before its last call runs. Closing the window makes the next
 * read or write throw EAbort.
 */
#include "pellam/personality/compiler/SymPrgrs.h"

#include <QPointer>
#include <QProgressBar>
#include <atomic>
#include <memory>

#include "base/Paths.h"
#include "pellam/Pellam.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Application.h"
#include "ui/Forms.h"

namespace pellam {
namespace {

constexpr char SymbolFileExtension[] = ".ssm";

class TSymbolsProgressForm : public TDialog {
public:
    TSymbolsProgressForm(std::string_view caption, int maximum) : TDialog(caption) {
        setObjectName("SymbolsProgressForm");
        setWindowModality(Qt::ApplicationModal);
        // The form deletes itself when closed, which is why the shared state holds it in a
        // QPointer that then turns null.
        setAttribute(Qt::WA_DeleteOnClose);
        SymbolsProgress->setMaximum(maximum);
        SymbolsProgress->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
        SetBody(Column{SymbolsProgress, Buttons(Cancel)});
    }

    QProgressBar* const SymbolsProgress = Named<QProgressBar>("SymbolsProgress");
};

int FileCountOfActiveProject() {
    const auto project = MainProjectGroup().GetActiveProject();
    const auto compiler = project ? Compiler(project->GetPersonality(), project->GetCurrentPlatform()) : nullptr;
    return compiler ? compiler->GetFileCount() : 0;
}

/// What the stream and its window share. The compiler reads and writes on its own thread; the window lives on the
/// main thread and is told the progress by posted calls, one at a time.
struct TSymbolsProgress {
    std::atomic<int> Position = 0;
    std::atomic<bool> Canceled = false;
    std::atomic<bool> UpdatePosted = false;
    /// Main thread only.
    QPointer<TSymbolsProgressForm> Form;
};

class TISymbolStream : public TFileStream {
public:
    TISymbolStream(std::string_view fileName, TMode mode)
        : TFileStream(fileName, mode), FScale(Size() >= 128 << 20 ? 4096 : 2048) {
        const std::string caption =
            mode == TMode::Create ? "Saving compiler symbols..." : "Loading compiler symbols...";
        // Loading is measured in blocks of the file. When saving, the final size is not known, so
        // writes are counted against the project's number of files. A maximum of 0 makes the Qt
        // bar show a busy sign.
        const int maximum = mode == TMode::Create ? FileCountOfActiveProject() : static_cast<int>(Size() / FScale);
        Post(nullptr, [state = FState, caption, maximum] {
            if (state->Canceled)
                return;
            state->Form = new TSymbolsProgressForm(caption, maximum);
            state->Form->Closed.Add(state->Form, [state] { state->Canceled = true; });
            // The stream may have moved on before this call ran, so the bar starts from the
            // position reached by then.
            state->Form->SymbolsProgress->setValue(state->Position);
            state->Form->show();
        });
    }

    ~TISymbolStream() override {
        Post(nullptr, [state = FState] {
            state->Canceled = true;  // a window that was not made yet is not made now
            if (state->Form)
                state->Form->Closed.Clear();
            // The pointer is null when the window was never made or was already closed, and
            // deleting null does nothing.
            delete state->Form.data();
        });
    }

    size_t Read(void* buffer, size_t count) override {
        CheckCanceled();
        count = TFileStream::Read(buffer, count);
        ShowProgress(static_cast<int>(Position() / FScale));
        return count;
    }

    void Write(std::string_view bytes) override {
        CheckCanceled();
        TFileStream::Write(bytes);
        ShowProgress(FState->Position + 1);
    }

private:
    void CheckCanceled() const {
        if (FState->Canceled)
            throw EAbort();
    }
    void ShowProgress(int position) {
        FState->Position = position;
        // At most one update waits in the queue. Further calls just store the position, and the
        // waiting update picks up the latest one.
        if (FState->UpdatePosted.exchange(true))
            return;
        Post(nullptr, [state = FState] {
            // Cleared before the position is read. The other way round, a position stored in
            // between would post nothing and the bar would miss it.
            state->UpdatePosted = false;
            if (state->Form)
                state->Form->SymbolsProgress->setValue(state->Position);
        });
    }

    const int FScale;
    const std::shared_ptr<TSymbolsProgress> FState = std::make_shared<TSymbolsProgress>();
};

Ref<TStream> SymbolStream(std::string_view fileName, TFileStream::TMode mode) {
    // Null for every other extension, which tells FileOpenEvent that the file is not a symbol
    // file.
    return HasExtension(fileName, SymbolFileExtension) ? New<TISymbolStream>(fileName, mode) : nullptr;
}

}  // namespace

Ref<TStream> OpenCompilerSymbols(std::string_view fileName) {
    return SymbolStream(fileName, TFileStream::TMode::Read);
}
Ref<TStream> CreateCompilerSymbols(std::string_view fileName) {
    return SymbolStream(fileName, TFileStream::TMode::Create);
}

}  // namespace pellam
