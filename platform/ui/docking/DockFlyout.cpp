/*
 * Slides one auto-hidden form out over its area, with a caption above it and a splitter on its
 * inner edge. SetClient chooses the form and starts a timer, then ShowAt lays it out. The timer
 * polls HideIfLeft, which gives the form up once nothing uses it and has the dock manager refresh.
 */
#include "ui/docking/DockFlyout.h"

#include <QPainter>

#include "ui/docking/DockChrome.h"
#include "ui/docking/DockManager.h"

inline namespace tessel {
namespace {

constexpr TMilliseconds Linger{400};

TDockSide Opposite(TDockSide side) {
    return side == TDockSide::Left ? TDockSide::Right : side == TDockSide::Right ? TDockSide::Left : TDockSide::Top;
}

}  // namespace

TDockFlyout::TDockFlyout(QWidget* area)
    : TFrame(area), FCaption(new TDockCaption(this)), FSplitter(new TDockSplitter(this)) {
    setAutoFillBackground(true);
    // The size is measured from the edge at which the flyout stands: at the right, 300 wide and
    // dragged to 50, it becomes 300 - 50 - 4 = 246.
    FSplitter->OnDrag = [this](int position) {
        const int extent = FSide == TDockSide::Bottom ? height() : width();
        OnResize(FSide, FSide == TDockSide::Left ? position : extent - position - DockGapWidth);
    };
}

TDockFlyout::~TDockFlyout() {
    SetClient(nullptr);
}

void TDockFlyout::SetClient(TDockClient* client) {
    // A form that has since been placed elsewhere is no longer a child, and must be left where it
    // is.
    if (FClient && FClient != client && FClient->parentWidget() == this)
        FClient->Place(nullptr, false);
    FClient = client;
    if (client)
        return FWatch.StartRepeating(Linger);
    FWatch.Stop();
    hide();
}

// Needs a client set beforehand. The splitter and the caption each cut their band off the inside,
// and the form gets what remains.
void TDockFlyout::ShowAt(const QRect& bounds, TDockSide side) {
    FSide = side;
    setGeometry(bounds);
    QRect inside = rect().adjusted(1, 1, -1, -1);
    FSplitter->Place(CutOff(inside, Opposite(side), DockGapWidth),
                     side == TDockSide::Bottom ? Qt::Vertical : Qt::Horizontal);
    FCaption->SetClients({FClient->DockName()}, FClient->DockName());
    FCaption->setGeometry(CutOff(inside, TDockSide::Top, FCaption->sizeHint().height()));
    show();
    raise();
    FClient->Place(this, true);
    FClient->setGeometry(inside);
}

void TDockFlyout::HideIfLeft() {
    auto* strip = dynamic_cast<TDockTabs*>(QApplication::widgetAt(QCursor::pos()));
    const bool overItsTab = strip && strip->ClientAt(strip->mapFromGlobal(QCursor::pos())) == Client();
    // An open menu or dialog, or a held button as in a splitter drag, counts as use even with the
    // mouse outside.
    const bool inUse = underMouse() || overItsTab || ContainsFocus(this) || QApplication::activePopupWidget() ||
                       QApplication::activeModalWidget() || QApplication::mouseButtons();
    if (FClient && (inUse || !FClient->ShouldAutoHide()))
        return;
    SetClient(nullptr);
    DockManager().Refresh();
}

void TDockFlyout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawDockBorder(painter, rect());
}

}  // namespace tessel
