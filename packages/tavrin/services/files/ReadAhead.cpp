#include "tavrin/services/files/ReadAhead.h"

#include <QProgressBar>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

/// How often the bar moves: a thousand steps at most.
constexpr int Steps = 1000;
constexpr size_t PieceSize = 1 << 20;

struct TReadFile {
    std::string Name;
    /// Taken before the first byte, so that a change made while it is read counts as a later one.
    TTimeStamp Modified = NoTime;
    int64_t Size = 0;
    std::string Bytes;
    std::optional<qvreditu::TTextStore> Text;
};

/// The editor's text of the bytes as they stand, which is what it reads of a file that no filter converts. The bytes
/// stay, for the filters to look at; a file with a byte order mark is converted, so it gets none.
std::optional<qvreditu::TTextStore> TextOf(std::string_view bytes) {
    constexpr std::string_view Marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    if (std::ranges::any_of(Marks, [&](std::string_view mark) { return bytes.starts_with(mark); }))
        return std::nullopt;
    size_t at = 0;
    try {
        return qvreditu::TTextStore::Load([&](char* buffer, size_t size) {
            const size_t count = bytes.copy(buffer, size, at);
            at += count;
            return count;
        });
    } catch (const Exception&) {
        return std::nullopt;  // the editor says why, when it reads the file itself
    }
}

/// What has been read for the `open` that runs now.
std::vector<TReadFile> ReadAhead;

/// The window stays for as long as the reading: Cancel only hides it.
class TLoadingDialog : public TDialog {
public:
    TLoadingDialog() : TDialog("Opening"), FName(Label("FileNameLabel")), FBar(Named<QProgressBar>("ProgressBar")) {
        SetComponentName(this, "LoadingDialog");
        FBar->setRange(0, Steps);
        SetBody(Column{FName, FBar, Buttons(Cancel)});
        setWindowModality(Qt::ApplicationModal);
    }

    void SetFile(std::string_view fileName) { SetText(FName, Format("Opening %s", ExtractFileName(fileName))); }
    void SetStep(int step) { FBar->setValue(step); }

private:
    QLabel* FName;
    QProgressBar* FBar;
};

/// One reading of files, from the window's showing to the call that opens them.
class TReading {
public:
    TReading(std::vector<TReadFile> files, std::function<void()> open)
        : FFiles(std::move(files)), FOpen(std::move(open)) {
        for (const auto& file : FFiles)
            FTotal += std::max<int64_t>(file.Size, 1);
        FWindow.SetFile(FFiles.front().Name);
        FWindow.Closed.Add(&FWindow, [this](TModalResult) { FCancelled = true; });
        FWindow.show();
        FWorker.emplace("File Reader", [this](TWorkerThread& thread) { Read(thread); });
    }

    static void Start(std::vector<TReadFile> files, std::function<void()> open) {
        // A reading that the IDE's end finds is stopped with its windows.
        [[maybe_unused]] static const auto stopped = MainFormDestroyed().Add([] { Readings.clear(); });
        Readings.push_back(std::make_unique<TReading>(std::move(files), std::move(open)));
    }

private:
    void Read(const TWorkerThread& thread) {
        try {
            int64_t done = 0;
            int reported = 0;
            for (auto& file : FFiles) {
                Post(&FWindow, [this, name = file.Name] { FWindow.SetFile(name); });
                TFileStream stream(file.Name);
                file.Bytes.reserve(static_cast<size_t>(stream.Size()));
                while (const int64_t remaining = stream.Remaining()) {
                    if (FCancelled || thread.Terminated())
                        throw EAbort();
                    const std::string piece = stream.ReadBytes(std::min<int64_t>(remaining, PieceSize));
                    if (piece.empty())
                        break;
                    file.Bytes += piece;
                    done += static_cast<int64_t>(piece.size());
                    if (const int step = static_cast<int>(std::min<int64_t>(done * Steps / FTotal, Steps));
                        step > reported) {
                        reported = step;
                        Post(&FWindow, [this, step] { FWindow.SetStep(step); });
                    }
                }
                if (FCancelled || thread.Terminated())
                    throw EAbort();
                file.Text = TextOf(file.Bytes);
            }
        } catch (...) {
            FFailure = std::current_exception();
        }
        Post(&FWindow, [this] { Finish(); });
    }

    /// On the main thread, once the worker is done with everything but returning.
    void Finish() {
        const auto found = std::ranges::find(Readings, this, &std::unique_ptr<TReading>::get);
        std::unique_ptr<TReading> self = std::move(*found);
        Readings.erase(found);
        FWindow.hide();
        if (FCancelled)
            return;
        if (FFailure) {
            Guarded([&] { std::rethrow_exception(FFailure); });
            return;
        }
        ReadAhead = std::move(FFiles);
        Guarded(FOpen);
        ReadAhead.clear();
    }

    /// Those that go on now.
    static inline std::vector<std::unique_ptr<TReading>> Readings;

    std::vector<TReadFile> FFiles;
    std::function<void()> FOpen;
    int64_t FTotal = 0;
    std::atomic<bool> FCancelled = false;
    std::exception_ptr FFailure;
    TLoadingDialog FWindow;
    // Last, so that it stops before what it uses goes.
    std::optional<TWorkerThread> FWorker;
};

}  // namespace

void ReadAheadThenOpen(const TStrings& fileNames, std::function<void()> open) {
    std::vector<TReadFile> large;
    for (const auto& name : fileNames) {
        const auto info = GetFileInfo(name);
        if (info && info->IsRegular && info->Size >= LargeSourceSize && info->Size <= LargestReadAhead &&
            std::ranges::none_of(large, [&](const TReadFile& file) { return file.Name == name; }))
            large.push_back({.Name = name, .Modified = info->Modified, .Size = info->Size});
    }
    if (large.empty())
        return open();
    TReading::Start(std::move(large), std::move(open));
}

std::optional<TReadAheadFile> TakeReadAhead(std::string_view fileName, TTimeStamp modified) {
    const auto found = std::ranges::find(ReadAhead, fileName, &TReadFile::Name);
    if (found == ReadAhead.end() || found->Modified != modified || modified == NoTime)
        return std::nullopt;
    TReadAheadFile read{std::move(found->Bytes), std::move(found->Text)};
    ReadAhead.erase(found);
    return read;
}

}  // namespace tavrin
