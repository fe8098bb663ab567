#pragma once

struct _XDisplay;

inline namespace tessel {

/// Asks the desktop to bring the top-level window of another program to the front, as a pager does, so that a
/// program that runs on again after a stop is before the user: its uppermost window among those that the window
/// manager lists with the program's process id. Answers whether the program has such a window. Only on an X11
/// desktop; elsewhere, as offscreen, nothing happens.
bool ActivateProcessWindow(int processId);
/// The same on a given X display.
bool ActivateProcessWindow(_XDisplay* display, int processId);

}  // namespace tessel
