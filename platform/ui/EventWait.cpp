/*
 * Waits in a nested event loop that Finish or a timer quits.
 */
#include "ui/EventWait.h"

#include <QTimer>

#include "ui/Connect.h"

inline namespace tessel {

void TEventWait::Finish() {
    FFinished = true;
    FLoop.quit();
}

bool TEventWait::Run(TMilliseconds timeout) {
    // A quit before exec is lost, so an earlier Finish counts here.
    if (FFinished)
        return true;
    QTimer limit;
    limit.setSingleShot(true);
    Connect(&limit, &QTimer::timeout, &FLoop, [this] { FLoop.quit(); });
    limit.start(timeout);
    FLoop.exec();
    return FFinished;
}

}  // namespace tessel
