#pragma once

#include <QEventLoop>

#include "base/Threads.h"

inline namespace tessel {

/// A wait that the design asks for on the main thread: it runs the event loop, so that the windows stay responsive,
/// input and posted calls are served and Cancel can be pressed, until a callback calls Finish or the time is up.
///     TEventWait wait;
///     source.Done.Add([&] { wait.Finish(); });
///     if (!wait.Run(TMilliseconds(10'000))) ...
class TEventWait {
public:
    /// Ends Run, or makes the next Run return at once. Main thread only.
    void Finish();
    /// Whether Finish was called before the time was up.
    bool Run(TMilliseconds timeout);

private:
    QEventLoop FLoop;
    bool FFinished = false;
};

}  // namespace tessel
