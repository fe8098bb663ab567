/*
 * Shows two small tool windows with a busy bar, a count and a Cancel button, one for a running
 * search and one for a running replacement. Both fill their labels first, then fix their size, and
 * only then take their place in the corner, which is worked out from that size. Counts come in
 * through SetProgress and SetReplaced, and Cancel only closes the window.
 */
#include "tavrin/editor/search/SearchProgressDlg.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "base/Format.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

constexpr int TextWidth = 300, ScreenGap = 5;

// Cuts the text once, by the label's font at the time of the call. The label keeps only the cut
// text, so a change needs the full string again.
void SetElided(QLabel* label, std::string_view text, Qt::TextElideMode mode) {
    label->setText(label->fontMetrics().elidedText(ToQt(text), mode, TextWidth));
}

/// In the bottom right corner of the owner's window, where the user is looking, and not of a screen that may be far
/// larger than that window or not even the one it is on.
void PlaceInCorner(QWidget& window, const QWidget* owner) {
    const QRect screen = (owner ? owner : &window)->screen()->availableGeometry();
    // An owner that spans x from 1000 to 2999 on a screen 1920 wide leaves room from 1000 to 1919.
    const QRect room = owner && owner->isVisible() ? owner->geometry().intersected(screen) : screen;
    window.setGeometry(FitToScreen(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom, window.size(),
                                                       room.adjusted(0, 0, -ScreenGap, -ScreenGap))));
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
    // With both ends at 0, Qt shows a bar that moves without a percentage.
    busy->setRange(0, 0);
    SetBody(Column{textDisplay, FNameDisplay, FHitLabel,
                   Row{Stretch(busy), Button("CancelButton", "Cancel", [this] { close(); })}});
    // Later file names do not outgrow this, since they are cut to TextWidth.
    setFixedSize(sizeHint());

    // Above the main window, but not its child: the search decides when this ends.
    const QWidget* owner = Application().MainForm();
    // windowHandle() is null until the native window exists, so this comes before the transient
    // parent is set.
    createWinId();
    windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    PlaceInCorner(*this, owner);
    show();
}

void TSearchProgressDlg::SetProgress(std::string_view fileName, int hits) {
    SetElided(FNameDisplay, Format("Searching: %s", fileName), Qt::ElideMiddle);
    SetText(FHitLabel, Format("Found: %d", hits));
}

TReplaceProgressDlg::TReplaceProgressDlg(std::string_view searchText, QWidget* owner)
    : TForm("Replacing", owner), FCountLabel(Label("CountLabel")) {
    SetComponentName(this, "ReplaceProgressDlg");
    setWindowFlags(Qt::Tool);
    QLabel* textDisplay = Label("TextDisplay");
    textDisplay->setFixedWidth(TextWidth);
    SetElided(textDisplay, Format("Text: %s", searchText), Qt::ElideRight);
    SetReplaced(0);
    auto* busy = Named<QProgressBar>("Animation");
    busy->setRange(0, 0);
    SetBody(
        Column{textDisplay, FCountLabel, Row{Stretch(busy), Button("CancelButton", "Cancel", [this] { close(); })}});
    setFixedSize(sizeHint());
    // The owner may be a control inside a window, so its top-level window gives the corner.
    PlaceInCorner(*this, owner ? owner->window() : Application().MainForm());
    Show();
}

void TReplaceProgressDlg::SetReplaced(int count) {
    SetText(FCountLabel, Format("Replaced: %d", count));
}

// Esc with a modifier, such as Shift+Esc, goes on to TForm.
void TReplaceProgressDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        TForm::keyPressEvent(event);
}

}  // namespace tavrin
