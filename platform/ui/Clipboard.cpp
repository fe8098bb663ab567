#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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

bool ClipboardHasText() {
    // Asking is a round trip to another program: too slow for every key and every update of a Paste command.
    static std::optional<bool> known;
    [[maybe_unused]] static const auto watching =
        Connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(), [] { known.reset(); });
    if (!known)
        known = Contents() && Contents()->hasText();
    return *known;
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
