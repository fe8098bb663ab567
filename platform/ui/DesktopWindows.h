#pragma once

#include <functional>
#include <memory>

struct _XDisplay;
class QWidget;

inline namespace tessel {

/// Asks the desktop to bring the top-level window of another program to the front, as a pager does, so that a
/// program that runs on again after a stop is before the user: its uppermost window among those that the window
/// manager lists with the program's process id. Answers whether the program has such a window. Only on an X11
/// desktop; elsewhere, as offscreen, nothing happens.
bool ActivateProcessWindow(int processId);
/// The same on a given X display.
bool ActivateProcessWindow(_XDisplay* display, int processId);

/// Asks for the focus for one of the application's own shown top-level windows, the window of the given widget, as
/// QWidget::activateWindow does, and returns without waiting for the X server: Qt's own request ends in a round trip
/// to the server, which held the main thread for tens of milliseconds under load. The window manager brings the
/// window to the front and the focus comes as usual; a window that is active already is left as it is. Elsewhere, as
/// offscreen, and for a window that is not shown yet, Qt's own request.
void ActivateOwnWindow(QWidget& widget);

/// Whether a window manager on the application's X display brings its windows to the front and gives them the focus
/// as they are clicked or asked for; asked of the server with the first activation's question, and again once a
/// window manager has started, ended or been replaced since. False elsewhere, as offscreen.
bool WindowManagerActivates();

/// The file handle of the application's own connection to the X server, which reports a hang-up once the server is
/// gone, whatever the main thread is doing; -1 where the application has none, as offscreen.
int DisplayConnectionHandle();

/// Tells when another program destroys the native window of a shown top-level window, as a tool that closes windows
/// by force does: Qt keeps the widget, which nobody sees or can reach any more. `lost` runs once, from the event
/// loop, never for the window's own end. Only on an X11 desktop; elsewhere it never runs. The watch lasts as long
/// as the object.
class TLostWindowWatch {
public:
    TLostWindowWatch(QWidget& window, std::function<void()> lost);
    TLostWindowWatch(const TLostWindowWatch&) = delete;
    TLostWindowWatch& operator=(const TLostWindowWatch&) = delete;
    ~TLostWindowWatch();

private:
    class TFilter;
    std::unique_ptr<TFilter> FFilter;
};

}  // namespace tessel
