/*
 * A repeating timer drives Tick, which waits out the pause and then moves the text up one pixel at
 * a time until it has gone.
 */
#include "tavrin/services/about/ListScrl.h"

#include <QPainter>

#include "ui/QtText.h"

namespace tavrin {

void TListScroller::SetItems(TStrings items) {
    FItems = std::move(items);
    FScrollPos = 0;
    update();
}

void TListScroller::SetActive(bool active) {
    // The pause starts over, but the position stays; SetItems is what rewinds it.
    FTicks = 0;
    if (active)
        FTimer.StartRepeating(ScrollSpeed);
    else
        FTimer.Stop();
}

void TListScroller::Tick() {
    if (++FTicks <= InitialPause)
        return;
    // This merely schedules a paint, which therefore sees the position advanced below.
    update();
    // Five lines of 18 pixels end at position 91.
    if (++FScrollPos > std::ssize(FItems) * ItemHeight()) {
        // Stopping comes first, so a Completed handler may start the roll again.
        SetActive(false);
        Completed.Send();
    }
}

void TListScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    QRect line(0, -FScrollPos, width(), ItemHeight());
    for (const std::string& item : FItems) {
        // A light copy one pixel down and right, drawn first, gives the text an embossed edge.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(line.translated(1, 1), ToQt(item));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(line, ToQt(item));
        line.translate(0, ItemHeight());
    }
}

}  // namespace tavrin
