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
#include "base/forms/FormStreams.h"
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
    bool IsForm = false;
    /// As they are read; once read, those of a text are `Shared`.
    std::string Bytes;
    std::shared_ptr<const std::string> Shared;
    std::optional<qvreditu::TTextStore> Text;
    std::optional<std::string> Form;
    std::exception_ptr FormError;
    /// For a form: whether its bytes may place an inline object.
    bool MayPlaceInline = false;
};

/// The steps of work a file takes: reading it, and converting it when it is a form.
int64_t Work(const TReadFile& file) {
    return std::max<int64_t>(file.Size, 1) * (file.IsForm ? 2 : 1);
}

std::function<TStrings(std::string_view)> FormsOpenedWith;

/// The editor's text of the bytes as they stand, which is what it reads of a file that no filter converts: its lines
/// are parts of the bytes, which stay for the filters to look at. A file with a byte order mark is converted, so it
/// gets none.
std::optional<qvreditu::TTextStore> TextOf(const std::shared_ptr<const std::string>& bytes) {
    constexpr std::string_view Marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    if (std::ranges::any_of(Marks, [&](std::string_view mark) { return bytes->starts_with(mark); }))
        return std::nullopt;
    try {
        return qvreditu::TTextStore::Adopt(bytes);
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
            FTotal += Work(file);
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
            const auto advance = [&](int64_t at) {
                if (const int step = static_cast<int>(std::min<int64_t>(at * Steps / FTotal, Steps)); step > reported) {
                    reported = step;
                    Post(&FWindow, [this, step] { FWindow.SetStep(step); });
                }
            };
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
                    advance(done);
                }
                if (FCancelled || thread.Terminated())
                    throw EAbort();
                if (file.IsForm)
                    Convert(file, done, advance, thread);
                else
                    file.Text = TextOf(file.Shared = std::make_shared<const std::string>(std::move(file.Bytes)));
            }
        } catch (...) {
            FFailure = std::current_exception();
        }
        // Queued behind the window's own events, not among the calls posted to the main thread: what its showing
        // set going, a press of Cancel among it, counts before the reading ends.
        QMetaObject::invokeMethod(&FWindow, [this] { Finish(); }, Qt::QueuedConnection);
    }

    /// A form's binary stream, made here so that the main thread only hands it to the designer. A form that cannot
    /// be read keeps its error for the one who opens it.
    void Convert(TReadFile& file, int64_t& done, const std::function<void(int64_t)>& advance,
                 const TWorkerThread& thread) {
        const int64_t start = done;
        file.MayPlaceInline = FormStreamMayPlaceInline(file.Bytes);
        try {
            const std::string_view bytes = file.Bytes;
            const auto format = TestStreamFormat(bytes.substr(0, 256));
            if (format == TStreamOriginalFormat::Text || format == TStreamOriginalFormat::Utf8Text)
                file.Form = ObjectTextToBinary(bytes, [&](size_t read) {
                    advance(start + static_cast<int64_t>(read));
                    return !FCancelled && !thread.Terminated();
                });
            else
                file.Form = FormStreamToBinary(bytes);
        } catch (const EAbort&) {
            throw;
        } catch (...) {
            file.FormError = std::current_exception();
        }
        done = start + std::max<int64_t>(file.Size, 1);
        advance(done);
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

void SetFormsOpenedWith(std::function<TStrings(std::string_view fileName)> forms) {
    FormsOpenedWith = std::move(forms);
}

void ReadAheadThenOpen(const TStrings& fileNames, std::function<void()> open) {
    std::vector<TReadFile> large;
    const auto add = [&](const std::string& name, bool isForm) {
        const auto info = GetFileInfo(name);
        if (info && info->IsRegular && info->Size >= LargeSourceSize && info->Size <= LargestReadAhead &&
            std::ranges::none_of(large, [&](const TReadFile& file) { return file.Name == name; }))
            large.push_back({.Name = name, .Modified = info->Modified, .Size = info->Size, .IsForm = isForm});
    };
    for (const auto& name : fileNames) {
        add(name, false);
        if (FormsOpenedWith)
            for (const std::string& form : FormsOpenedWith(name))
                add(form, true);
    }
    if (large.empty())
        return open();
    TReading::Start(std::move(large), std::move(open));
}

std::optional<bool> ReadAheadFormMayPlaceInline(std::string_view fileName, TTimeStamp modified) {
    const auto found = std::ranges::find(ReadAhead, fileName, &TReadFile::Name);
    if (found == ReadAhead.end() || !found->IsForm || found->Modified != modified || modified == NoTime)
        return std::nullopt;
    return found->MayPlaceInline;
}

std::optional<TReadAheadFile> TakeReadAhead(std::string_view fileName, TTimeStamp modified) {
    const auto found = std::ranges::find(ReadAhead, fileName, &TReadFile::Name);
    if (found == ReadAhead.end() || found->Modified != modified || modified == NoTime)
        return std::nullopt;
    auto bytes =
        found->Shared ? std::move(found->Shared) : std::make_shared<const std::string>(std::move(found->Bytes));
    TReadAheadFile read{std::move(bytes), std::move(found->Text), std::move(found->Form), found->FormError};
    ReadAhead.erase(found);
    return read;
}

}  // namespace tavrin
