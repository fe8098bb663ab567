/*
 * Loads a text on a worker thread while a modal window keeps the main thread's events running. The
 * worker leaves either text or failure behind and posts the end of the window; the main thread
 * looks at them only after the block that owns the reader has been left. Cancel travels the other
 * way, through an atomic flag that the read callback checks.
 */
#include "tavrin/editor-core/kernel/EdLoading.h"

#include <QProgressBar>
#include <atomic>
#include <exception>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

/// How often the bar moves: a thousand steps at most.
constexpr int Steps = 1000;

class TLoadingDialog : public TDialog {
public:
    explicit TLoadingDialog(std::string_view fileName) : TDialog("Opening"), FBar(Named<QProgressBar>("ProgressBar")) {
        SetComponentName(this, "LoadingDialog");
        FBar->setRange(0, Steps);
        QLabel* name = Label("FileNameLabel");
        SetText(name, Format("Opening %s", ExtractFileName(fileName)));
        SetBody(Column{name, FBar, Buttons(Cancel)});
    }

    void SetStep(int step) { FBar->setValue(step); }

private:
    QProgressBar* FBar;
};

}  // namespace

TTextStore LoadShowingProgress(TStream& stream, std::string_view fileName) {
    // At least 1, because the progress is divided by it even when nothing remains.
    const int64_t size = std::max<int64_t>(stream.Remaining(), 1);
    TLoadingDialog dialog(fileName);
    std::optional<TTextStore> text;
    std::exception_ptr failure;
    std::atomic<bool> cancelled = false;
    const auto readInBackground = [&](TWorkerThread&) {
        try {
            int64_t done = 0;
            int reported = 0;
            const qvreditu::TEkReadProc read = [&](char* buffer, size_t count) {
                // Checked before each read, so a cancelled load stops at the next block; the
                // exception unwinds Load and is caught below.
                if (cancelled)
                    throw EAbort();
                // The count becomes what the stream really delivered, which is also what Load is
                // told.
                done += static_cast<int64_t>(count = stream.Read(buffer, count));
                // With 8 of 32 MiB read the step is 250. Posting only when it grows keeps the
                // event queue short, and the limit holds if the stream delivers more than it
                // announced.
                if (const int step = static_cast<int>(std::min<int64_t>(done * Steps / size, Steps)); step > reported) {
                    reported = step;
                    Post(&dialog, [&dialog, step] { dialog.SetStep(step); });
                }
                return count;
            };
            text = TTextStore::Load(read);
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted after a failure too, as the window would otherwise stay open.
        Post(&dialog, [&dialog] { dialog.EndModal(TModalResult::Ok); });
    };
    {
        // Declared after everything the worker refers to, so it is destroyed first.
        std::optional<TWorkerThread> reader;
        // From the window's event loop, so that the window is there before anything ends it.
        Post(&dialog, [&] { reader.emplace("File Reader", readInBackground); });
        if (dialog.ShowModal() != TModalResult::Ok)
            cancelled = true;
    }
    // Comes before the failure, and drops even a text that was read to its end.
    if (cancelled)
        throw EAbort();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*text);
}

}  // namespace tavrin
