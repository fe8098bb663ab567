#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "base/Threads.h"
#include "ui/Application.h"
#include "ui/ClipboardOwner.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

const QMimeData* Contents() {
    return QGuiApplication::clipboard()->mimeData();
}

QMimeData* NewContents(const std::vector<TClipboardData>& formats) {
    auto* contents = new QMimeData;
    for (const auto& [format, bytes] : formats)
        contents->setData(ToQt(format), QByteArray::fromStdString(bytes));
    return contents;
}

/// Whether the contents are our own, which are read without asking anybody. Qt takes the clipboard for its own until
/// it has seen that another program took it, while the contents that it gives are already that program's, whose every
/// question waits for the owner's answer.
bool Ours(QClipboard::Mode mode = QClipboard::Clipboard) {
    if (ApplicationX11Display().empty())
        return true;
    const QClipboard& clipboard = *QGuiApplication::clipboard();
    if (!(mode == QClipboard::Selection ? clipboard.ownsSelection() : clipboard.ownsClipboard()))
        return false;
    const QMimeData* contents = clipboard.mimeData(mode);
    return !contents || !contents->inherits("QInternalMimeData");
}

}  // namespace

namespace {

/// What is known of the clipboard's formats, on the main thread.
struct TKnown {
    /// Until the first answer the clipboard is taken to offer nothing.
    bool OffersText = false;
    std::vector<std::string> Formats;
    /// The last answer holds until the clipboard changes.
    bool Current = false;
    /// Of the change that the asking thread answers.
    unsigned Change = 0;
    std::unique_ptr<TKeptJob> Asking;
    /// Which question Asking asks: an answer of an earlier one, handled late, leaves it running.
    unsigned Question = 0;
    TEvent<> Known;
};

void Tell(TKnown& known, bool offersText, std::vector<std::string> formats) {
    known.Current = true;
    const bool changed = known.OffersText != offersText || known.Formats != formats;
    known.OffersText = offersText;
    known.Formats = std::move(formats);
    if (changed)
        known.Known.Send();
}

/// What our own contents offer, or those of a platform that tells the formats with the change: no round trip.
void TellLocal(TKnown& known) {
    const QMimeData* contents = Contents();
    std::vector<std::string> formats;
    if (contents)
        for (const QString& format : contents->formats())
            formats.push_back(FromQt(format));
    // An empty text is nothing to paste.
    Tell(known, contents && contents->hasText() && !contents->text().isEmpty(), std::move(formats));
}

TKnown& Known();

/// Another program owns the clipboard: its answer comes on a kept worker, one question at a time, and the
/// last change is asked about once the question before it has been answered.
void AskAside(TKnown& known) {
    if (known.Asking && !known.Asking->Finished())
        return;
    const unsigned question = ++known.Question;
    known.Asking = SharedWorkers().Run(
        "clipboard", [display = ApplicationX11Display(), change = known.Change, question,
                      receiver = static_cast<const TObject*>(&Application())](const TKeptJob& thread) {
            auto answer = ClipboardOwnerFormats(display, [&thread] { return thread.Terminated(); });
            if (thread.Terminated())
                return;
            Post(receiver, [answer = std::move(answer), change, question]() mutable {
                TKnown& known = Known();
                if (question == known.Question)
                    known.Asking.reset();
                if (change != known.Change) {
                    if (!known.Current)
                        AskAside(known);
                } else if (answer) {
                    const bool text = FormatsHoldText(*answer);
                    Tell(known, text, std::move(*answer));
                } else {
                    // An owner that does not answer may still have text, which a paste then asks for itself.
                    Tell(known, true, {});
                }
            });
        });
}

void Changed(TKnown& known) {
    ++known.Change;
    known.Current = false;
    if (Ours())
        TellLocal(known);
    else
        AskAside(known);
}

TKnown& Known() {
    static TKnown known;
    [[maybe_unused]] static const bool watching = [] {
        Connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(),
                [] { Changed(known); });
        Changed(known);
        return true;
    }();
    return known;
}

}  // namespace

bool ClipboardHasText() {
    TKnown& known = Known();
    // Our own contents are told at once; another program's formats come aside, and until then its contents may hold
    // text, which a paste asks for itself: asking here would wait for the owner.
    return known.Current ? known.OffersText : true;
}

bool ClipboardOffersText() {
    return Known().OffersText;
}

TEvent<>& ClipboardTextKnown() {
    return Known().Known;
}

std::optional<std::string> ClipboardLocalText() {
    const QMimeData* contents = Ours() ? Contents() : nullptr;
    if (!contents || !contents->hasText())
        return std::nullopt;
    return FromQt(contents->text());
}

unsigned ClipboardGeneration() {
    return Known().Change;
}

std::string ClipboardText() {
    return FromQt(QGuiApplication::clipboard()->text());
}

namespace {

void Read(std::string_view format, bool primary, const TObject* receiver, TClipboardReadDone done) {
    const std::string display = ApplicationX11Display();
    const QClipboard& clipboard = *QGuiApplication::clipboard();
    if (Ours(primary ? QClipboard::Selection : QClipboard::Clipboard)) {
        if (primary) {
            const QString text = clipboard.text(QClipboard::Selection);
            done(text.isEmpty() ? TClipboardRead::Absent : TClipboardRead::Read, FromQt(text));
        } else if (format.empty()) {
            const bool text = Contents() && Contents()->hasText();
            done(text ? TClipboardRead::Read : TClipboardRead::Absent, text ? FromQt(Contents()->text()) : "");
        } else {
            auto bytes = ClipboardData(format);
            done(bytes ? TClipboardRead::Read : TClipboardRead::Absent, bytes.value_or(""));
        }
        return;
    }
    // Each read has a job of its own, kept until it ends, so that one slow owner holds up no later paste.
    static std::vector<std::unique_ptr<TKeptJob>> reading;
    std::erase_if(reading, [](const auto& job) { return job->Finished(); });
    // The receiver is held weakly from here, on the main thread: it may die while the owner is asked.
    std::optional<TWeak<const TObject>> held;
    if (receiver)
        held.emplace(receiver);
    reading.push_back(SharedWorkers().Run("clipboard", [display, format = std::string(format), primary,
                                                        held = std::move(held),
                                                        done = std::move(done)](const TKeptJob& job) mutable {
        auto contents = ClipboardOwnerContents(display, format, [&job] { return job.Terminated(); }, primary);
        if (job.Terminated())
            return;
        const TClipboardRead outcome = contents.Outcome == TOwnerContents::Read      ? TClipboardRead::Read
                                       : contents.Outcome == TOwnerContents::Refused ? TClipboardRead::Absent
                                                                                     : TClipboardRead::NoAnswer;
        Post(nullptr,
             [held = std::move(held), done = std::move(done), outcome, bytes = std::move(contents.Bytes)]() mutable {
                 if (!held || *held)
                     done(outcome, std::move(bytes));
             });
    }));
}

}  // namespace

void ReadClipboard(std::string_view format, const TObject* receiver, TClipboardReadDone done) {
    Read(format, false, receiver, std::move(done));
}

void ReadPrimarySelection(const TObject* receiver, TClipboardReadDone done) {
    Read("", true, receiver, std::move(done));
}

void SetClipboardText(std::string_view text, const std::vector<TClipboardData>& otherFormats) {
    QMimeData* contents = NewContents(otherFormats);
    contents->setText(ToQt(text));
    QGuiApplication::clipboard()->setMimeData(contents);
}

bool ClipboardOffers(std::string_view format) {
    return std::ranges::count(Known().Formats, format) > 0;
}

bool ClipboardHasFormat(std::string_view format) {
    // Another program's formats would be a round trip that waits for it.
    return Ours() && Contents() && Contents()->hasFormat(ToQt(format));
}

std::optional<std::string> ClipboardData(std::string_view format) {
    if (!ClipboardHasFormat(format))
        return std::nullopt;
    return Contents()->data(ToQt(format)).toStdString();
}

void SetClipboardData(const std::vector<TClipboardData>& formats) {
    QGuiApplication::clipboard()->setMimeData(NewContents(formats));
}

}  // namespace tessel
