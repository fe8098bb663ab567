#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <optional>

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

}  // namespace

namespace {

/// What is known of the clipboard's text, on the main thread.
struct TKnown {
    /// Until the first answer the clipboard is taken to offer none.
    bool OffersText = false;
    /// The last answer holds until the clipboard changes.
    bool Current = false;
    /// Of the change that the asking thread answers.
    unsigned Change = 0;
    std::unique_ptr<TKeptJob> Asking;
    TEvent<> Known;
};

void Tell(TKnown& known, bool offersText) {
    known.Current = true;
    if (std::exchange(known.OffersText, offersText) != offersText)
        known.Known.Send();
}

TKnown& Known();

/// Another program owns the clipboard: its answer comes on a kept worker, one question at a time, and the
/// last change is asked about once the question before it has been answered.
void AskAside(TKnown& known) {
    if (known.Asking && !known.Asking->Finished())
        return;
    known.Asking = SharedWorkers().Run(
        "clipboard", [display = ApplicationX11Display(), change = known.Change,
                      receiver = static_cast<const TObject*>(&Application())](const TKeptJob& thread) {
            const std::optional<bool> answer =
                ClipboardOwnerOffersText(display, [&thread] { return thread.Terminated(); });
            if (thread.Terminated())
                return;
            Post(receiver, [answer, change] {
                TKnown& known = Known();
                known.Asking.reset();
                if (change != known.Change) {
                    if (!known.Current)
                        AskAside(known);
                } else {
                    // An owner that does not answer may still have text, which a paste then asks for itself.
                    Tell(known, answer.value_or(true));
                }
            });
        });
}

void Changed(TKnown& known) {
    ++known.Change;
    known.Current = false;
    // Our own contents, or a platform that tells the formats with the change, answer without a round trip.
    if (QGuiApplication::clipboard()->ownsClipboard() || ApplicationX11Display().empty())
        Tell(known, Contents() && Contents()->hasText());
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
    // Asking is a round trip to another program: too slow for every key and every update of a Paste command.
    if (!known.Current)
        Tell(known, Contents() && Contents()->hasText());
    return known.OffersText;
}

bool ClipboardOffersText() {
    return Known().OffersText;
}

TEvent<>& ClipboardTextKnown() {
    return Known().Known;
}

std::string ClipboardText() {
    return FromQt(QGuiApplication::clipboard()->text());
}

void SetClipboardText(std::string_view text, const std::vector<TClipboardData>& otherFormats) {
    QMimeData* contents = NewContents(otherFormats);
    contents->setText(ToQt(text));
    QGuiApplication::clipboard()->setMimeData(contents);
}

bool ClipboardHasFormat(std::string_view format) {
    return Contents() && Contents()->hasFormat(ToQt(format));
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
