#pragma once

inline namespace tessel {

/// Qt's raster engine fills a tall area (a scroll bar's groove, a gradient, a long line) in bands on the threads of Qt's
/// global pool, and waits for them: the first such paint made those threads, on the main thread and inside the paint,
/// and the pool ended them again after half a minute without work, so that a paint after a pause made them anew.
/// This has the pool make all of its threads now, on one of its own, and keep them: for once the main window is on the
/// screen, which it does not delay. Main thread.
void StartPaintThreads();

}  // namespace tessel
