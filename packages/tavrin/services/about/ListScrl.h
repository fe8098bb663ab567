#pragma once

#include "ui/Application.h"

namespace tavrin {

/// Rolls lines of text upwards, as the credits of a film do.
class TListScroller : public QWidget {
public:
    TListScroller() : FTimer([this] { Tick(); }) {}

    /// Starts again from the first line.
    void SetItems(TStrings items);
    void SetActive(bool active);

    /// The ticks after activation before it moves.
    int InitialPause = 0;
    TMilliseconds ScrollSpeed{25};

    /// The last line has gone.
    TEvent<> Completed;
    TEvent<> DoubleClicked;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override { DoubleClicked.Send(); }

private:
    int ItemHeight() const { return fontMetrics().height() + 2; }
    void Tick();

    TStrings FItems;
    /// In pixels.
    int FScrollPos = 0;
    int FTicks = 0;
    TTimer FTimer;
};

}  // namespace tavrin
