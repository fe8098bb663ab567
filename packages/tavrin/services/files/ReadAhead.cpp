#include "tavrin/services/files/ReadAhead.h"

#include <QProgressBar>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/Utf8.h"
#include "base/WritesAside.h"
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
    std::optional<bool> Utf8;
    std::optional<TReadAheadConversion> Converted;
    std::optional<qvreditu::TTextStore> ConvertedText;
    std::optional<std::string> Form;
    std::exception_ptr FormError;
    /// For a form: the classes of the frames it places, which are asked for after its bytes are handed out.
    TStrings Frames;
    bool HandedOut = false;
};

/// The steps of work a file takes: reading it, and converting it when it is a form.
int64_t Work(const TReadFile& file) {
    return std::max<int64_t>(file.Size, 1) * (file.IsForm ? 2 : 1);
}

std::function<TStrings(std::string_view)> FormsOpenedWith;
std::function<void(std::function<void()>)> FormsReady;
/// Set while an open that shows the code first runs.
bool CodeFirst = false;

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

/// The text of bytes that start with a byte order mark or are not plain UTF-8, as the filter of their encoding takes
/// them: converted from the encoding that the mark names, else from ANSI, and only where it converts back to the same
/// bytes.
TReadAheadConversion Convert(std::string_view bytes) {
    const TEncoding encoding = DetectPreamble(bytes).value_or(TEncoding::Ansi);
    const std::string_view body = bytes.substr(Preamble(encoding).size());
    auto text = std::make_shared<const std::string>(Decode(body, encoding));
    // UTF-8 is taken as it stands.
    if (encoding != TEncoding::Utf8 && Encode(*text, encoding) != body)
        text = nullptr;
    return {encoding, std::move(text)};
}

/// What has been read for the `open` that runs now.
std::vector<TReadFile> ReadAhead;

/// Frees what was read on another thread: the bytes and the text of a large file, which the main thread took some
/// milliseconds to give back after Cancel, or after an open that left them.
void FreeAside(std::vector<TReadFile> files) {
    if (!files.empty())
        RunAside([files = std::make_shared<std::vector<TReadFile>>(std::move(files))]() mutable { files.reset(); });
}

/// The window stays for as long as the reading: Cancel only hides it.
class TLoadingDialog : public TDialog {
public:
    TLoadingDialog() : TDialog("Opening"), FName(Label("FileNameLabel")), FBar(Named<QProgressBar>("ProgressBar")) {
        SetComponentName(this, "LoadingDialog");
        FBar->setRange(0, Steps);
        SetBody(Column{FName, FBar, Buttons(Cancel)});
        setWindowModality(Qt::ApplicationModal);
    }

    /// What the work does, such as opening a file.
    void SetDoing(std::string_view doing) { SetText(FName, doing); }
    void SetStep(int step) { FBar->setValue(step); }

private:
    QLabel* FName;
    QProgressBar* FBar;
};

std::string OpeningText(std::string_view fileName) {
    return Format("Opening %s", ExtractFileName(fileName));
}

/// One piece of long work, from the window's showing to the call that goes on with what it made.
class TLongWork {
public:
    using TWork = std::function<void(TLongWork& work)>;

    TLongWork(std::string_view doing, TWork work, std::function<void()> then, std::function<void()> otherwise)
        : FWork(std::move(work)), FThen(std::move(then)), FOtherwise(std::move(otherwise)) {
        FWindow.SetDoing(doing);
        FWindow.Closed.Add(&FWindow, [this](TModalResult) { FCancelled = true; });
        FWindow.show();
        // A kept thread: making one in the user's step would wait for the system loader while a library maps.
        FWorker = SharedWorkers().Run("File Reader", [this](const TKeptJob& job) { Run(job); });
    }

    /// `otherwise`, if any, is called in place of `then` after Cancel or a failure, but not at the IDE's end.
    static void Start(std::string_view doing, TWork work, std::function<void()> then,
                      std::function<void()> otherwise = {}) {
        // Work that the IDE's end finds is stopped with its windows.
        [[maybe_unused]] static const auto stopped = MainFormDestroyed().Add([] { Works.clear(); });
        Works.push_back(std::make_unique<TLongWork>(doing, std::move(work), std::move(then), std::move(otherwise)));
    }

    /// For the work, on its thread: whether it is to stop, at Cancel or at the IDE's end.
    bool Stopped() const { return FCancelled || FThread->Terminated(); }
    /// Throws EAbort when the work is to stop.
    void CheckStopped() const {
        if (Stopped())
            throw EAbort();
    }
    void SetDoing(std::string doing) {
        Post(&FWindow, [this, doing = std::move(doing)] { FWindow.SetDoing(doing); });
    }
    /// Moves the bar to that share of the work, from 0 to 1.
    void Advance(double done) {
        if (const int step = static_cast<int>(std::clamp(done, 0.0, 1.0) * Steps); step > FReported) {
            FReported = step;
            Post(&FWindow, [this, step] { FWindow.SetStep(step); });
        }
    }

private:
    void Run(const TKeptJob& job) {
        FThread = &job;
        try {
            FWork(*this);
        } catch (...) {
            FFailure = std::current_exception();
        }
        // Queued behind the window's own events, not among the calls posted to the main thread: what its showing
        // set going, a press of Cancel among it, counts before the work ends.
        QMetaObject::invokeMethod(&FWindow, [this] { Finish(); }, Qt::QueuedConnection);
    }

    /// On the main thread, once the worker is done with everything but returning.
    void Finish() {
        const auto found = std::ranges::find(Works, this, &std::unique_ptr<TLongWork>::get);
        std::unique_ptr<TLongWork> self = std::move(*found);
        Works.erase(found);
        FWindow.hide();
        if (FCancelled || FFailure) {
            if (FFailure && !FCancelled)
                Guarded([&] { std::rethrow_exception(FFailure); });
            if (FOtherwise)
                Guarded(FOtherwise);
            return;
        }
        Guarded(FThen);
    }

    /// Those that go on now.
    static inline std::vector<std::unique_ptr<TLongWork>> Works;

    TWork FWork;
    std::function<void()> FThen, FOtherwise;
    int FReported = 0;
    std::atomic<bool> FCancelled = false;
    const TKeptJob* FThread = nullptr;
    std::exception_ptr FFailure;
    TLoadingDialog FWindow;
    // Last, so that it stops before what it uses goes.
    std::unique_ptr<TKeptJob> FWorker;
};

/// A form's binary stream, made on the reading thread so that the main thread only hands it to the designer. A form
/// that cannot be read keeps its error for the one who opens it.
void ConvertForm(TReadFile& file, int64_t& done, const std::function<void(int64_t)>& advance, const TLongWork& work) {
    const int64_t start = done;
    const bool mayPlaceInline = FormStreamMayPlaceInline(file.Bytes);
    try {
        const std::string_view bytes = file.Bytes;
        const auto format = TestStreamFormat(bytes.substr(0, 256));
        if (format == TStreamOriginalFormat::Text || format == TStreamOriginalFormat::Utf8Text)
            file.Form = ObjectTextToBinary(bytes, [&](size_t read) {
                advance(start + static_cast<int64_t>(read));
                return !work.Stopped();
            });
        else
            file.Form = FormStreamToBinary(bytes);
        // Named here, so that opening the frames of a form of many megabytes never reads it again.
        if (mayPlaceInline)
            file.Frames = InlineClassNames(*file.Form);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        file.FormError = std::current_exception();
    }
    done = start + std::max<int64_t>(file.Size, 1);
    advance(done);
}

/// Reads the files, and converts those that are forms, one after the other.
void ReadFiles(std::vector<TReadFile>& files, TLongWork& work) {
    int64_t total = 0, done = 0;
    for (const auto& file : files)
        total += Work(file);
    const auto advance = [&](int64_t at) { work.Advance(static_cast<double>(at) / static_cast<double>(total)); };
    for (auto& file : files) {
        work.SetDoing(OpeningText(file.Name));
        const std::optional<TFileInfo> before = file.IsForm ? GetTargetInfo(file.Name) : std::nullopt;
        TFileStream stream(file.Name);
        file.Bytes.reserve(static_cast<size_t>(stream.Size()));
        while (const int64_t remaining = stream.Remaining()) {
            work.CheckStopped();
            // Straight into the file's bytes: a piece of its own took a megabyte of fresh pages each time and was
            // copied again, which the open of a large file waited for.
            const size_t at = file.Bytes.size();
            const auto count = static_cast<size_t>(std::min<int64_t>(remaining, PieceSize));
            file.Bytes.resize(at + count);
            stream.ReadBuffer(file.Bytes.data() + at, count);
            done += static_cast<int64_t>(count);
            advance(done);
        }
        work.CheckStopped();
        if (file.IsForm) {
            // Hashed here, where the bytes are, for a later look at the form file to tell a rewrite in place by.
            NoteContentRead(file.Name, before, file.Bytes);
            ConvertForm(file, done, advance, work);
        } else {
            file.Text = TextOf(file.Shared = std::make_shared<const std::string>(std::move(file.Bytes)));
            // Here rather than on the main thread, where the filter that takes plain UTF-8 read the whole of a
            // 1,000,000-line unit again as it opened, before its first frame.
            file.Utf8 = IsValidUtf8(*file.Shared);
            // And a file in another encoding is converted here too, where the main thread converted 20 MB as it
            // opened, before its first frame, and copied them twice more.
            if (!*file.Utf8 || DetectPreamble(*file.Shared)) {
                file.Converted = Convert(*file.Shared);
                if (file.Converted->Text)
                    file.ConvertedText = TextOf(file.Converted->Text);
            }
        }
    }
}

void ReadLargeThenOpen(const TStrings& fileNames, std::function<void()> open, bool withForms,
                       std::function<void()> otherwise = {}) {
    std::vector<TReadFile> large;
    const auto add = [&](const std::string& name, bool isForm) {
        const auto info = GetFileInfo(name);
        if (info && info->IsRegular && info->Size >= LargeSourceSize && info->Size <= LargestReadAhead &&
            std::ranges::none_of(large, [&](const TReadFile& file) { return file.Name == name; }))
            large.push_back({.Name = name, .Modified = info->Modified, .Size = info->Size, .IsForm = isForm});
    };
    for (const auto& name : fileNames) {
        add(name, false);
        if (FormsOpenedWith && withForms)
            for (const std::string& form : FormsOpenedWith(name))
                add(form, true);
    }
    if (large.empty())
        return open();
    auto files = std::make_shared<std::vector<TReadFile>>(std::move(large));
    TLongWork::Start(
        OpeningText(files->front().Name), [files](TLongWork& work) { ReadFiles(*files, work); },
        [files, open = std::move(open)] {
            ReadAhead = std::move(*files);
            TFinally forgotten([] { FreeAside(std::exchange(ReadAhead, {})); });
            open();
        },
        [files, otherwise = std::move(otherwise)] {
            FreeAside(std::exchange(*files, {}));
            if (otherwise)
                otherwise();
        });
}

}  // namespace

void SetFormsOpenedWith(std::function<TStrings(std::string_view fileName)> forms,
                        std::function<void(std::function<void()> then)> ready) {
    FormsOpenedWith = std::move(forms);
    FormsReady = std::move(ready);
}

void ReadAheadThenOpen(const TStrings& fileNames, std::function<void()> open, std::function<void()> otherwise) {
    const auto opensForm = [](const std::string& name) {
        return std::ranges::any_of(FormsOpenedWith(name), [](const std::string& form) { return FileExists(form); });
    };
    // What shows the forms may have to be mapped first, off the main thread: the window goes on meanwhile.
    if (FormsReady && FormsOpenedWith && std::ranges::any_of(fileNames, opensForm))
        return FormsReady([fileNames, open = std::move(open), otherwise = std::move(otherwise)]() mutable {
            ReadLargeThenOpen(fileNames, std::move(open), true, std::move(otherwise));
        });
    ReadLargeThenOpen(fileNames, std::move(open), true, std::move(otherwise));
}

void ReadAheadThenOpenCode(const TStrings& fileNames, std::function<void()> open) {
    // The forms are read when they open, after the code: what is read ahead is let go as `open` returns.
    ReadLargeThenOpen(
        fileNames,
        [open = std::move(open)] {
            const TScopedValue codeFirst(CodeFirst, true);
            open();
        },
        false);
}

bool OpensCodeFirst() {
    return CodeFirst;
}

void WorkThenGoOn(std::string_view doing, std::function<void(const TWorkProgress& progress)> work,
                  std::function<void()> then) {
    TLongWork::Start(
        doing,
        [work = std::move(work)](TLongWork& running) {
            work([&running](double done) {
                running.Advance(done);
                return !running.Stopped();
            });
            running.CheckStopped();
        },
        std::move(then));
}

std::optional<TStrings> ReadAheadFormFrames(std::string_view fileName, TTimeStamp modified) {
    const auto found = std::ranges::find(ReadAhead, fileName, &TReadFile::Name);
    if (found == ReadAhead.end() || !found->IsForm || found->Modified != modified || modified == NoTime)
        return std::nullopt;
    return found->Frames;
}

void LetGoAside(std::shared_ptr<const std::string> bytes) {
    if (bytes)
        RunAside([bytes = std::move(bytes)]() mutable { bytes.reset(); });
}

std::optional<TReadAheadFile> TakeReadAhead(std::string_view fileName, TTimeStamp modified) {
    const auto found = std::ranges::find(ReadAhead, fileName, &TReadFile::Name);
    if (found == ReadAhead.end() || found->HandedOut || found->Modified != modified || modified == NoTime)
        return std::nullopt;
    auto bytes =
        found->Shared ? std::move(found->Shared) : std::make_shared<const std::string>(std::move(found->Bytes));
    TReadAheadFile read{.Bytes = std::move(bytes),
                        .Text = std::move(found->Text),
                        .Utf8 = found->Utf8,
                        .Converted = std::move(found->Converted),
                        .ConvertedText = std::move(found->ConvertedText),
                        .Form = std::move(found->Form),
                        .FormError = found->FormError};
    found->HandedOut = true;
    return read;
}

}  // namespace tavrin
