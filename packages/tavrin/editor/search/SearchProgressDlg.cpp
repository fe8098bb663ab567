#include "tavrin/editor/search/SearchProgressDlg.h"

#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "base/Format.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

constexpr int TextWidth = 300, ScreenGap = 5;

void SetElided(QLabel* label, std::string_view text, Qt::TextElideMode mode) {
    label->setText(label->fontMetrics().elidedText(ToQt(text), mode, TextWidth));
}

}  // namespace

TSearchProgressDlg::TSearchProgressDlg(std::string_view searchText)
    : TForm("Searching"), FNameDisplay(Label("NameDisplay")), FHitLabel(Label("HitLabel")) {
    SetComponentName(this, "SearchProgressDlg");
    setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);

    QLabel* textDisplay = Label("TextDisplay");
    textDisplay->setFixedWidth(TextWidth);
    SetElided(textDisplay, Format("Text: %s", searchText), Qt::ElideRight);
    SetProgress({}, 0);
    auto* busy = Named<QProgressBar>("Animation");
    busy->setRange(0, 0);
    SetBody(Column{textDisplay, FNameDisplay, FHitLabel,
                   Row{Stretch(busy), Button("CancelButton", "Cancel", [this] { close(); })}});
    setFixedSize(sizeHint());

    // Above the main window, but not its child: the search decides when this ends.
    const QWidget* owner = Application().MainForm();
    createWinId();
    windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    // In the bottom right corner of the IDE's window, where the user is looking, and not of a screen that may
    // be far larger than that window or not even the one it is on.
    const QRect screen = (owner ? owner : this)->screen()->availableGeometry();
    const QRect room = owner && owner->isVisible() ? owner->geometry().intersected(screen) : screen;
    setGeometry(FitToScreen(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom, size(),
                                                room.adjusted(0, 0, -ScreenGap, -ScreenGap))));
    show();
}

void TSearchProgressDlg::SetProgress(std::string_view fileName, int hits) {
    SetElided(FNameDisplay, Format("Searching: %s", fileName), Qt::ElideMiddle);
    SetText(FHitLabel, Format("Found: %d", hits));
}

}  // namespace tavrin
