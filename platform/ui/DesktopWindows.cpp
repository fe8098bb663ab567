#include "ui/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

inline namespace tessel {
namespace {

/// Who asks for the activation: a pager or another tool that acts for the user, which the window manager obeys
/// where it would refuse an application that asked for itself.
constexpr long SourceIndicationPager = 2;

/// The values of a window's property of 32-bit items (windows or cardinals); empty where it has none.
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success ||
        !data)
        return {};
    std::vector<unsigned long> values;
    if (actualType == type && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    XFree(data);
    return values;
}

}  // namespace

bool ActivateProcessWindow(int processId) {
    if (processId <= 0 || QGuiApplication::platformName() != "xcb")
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->display() && ActivateProcessWindow(x11->display(), processId);
}

bool ActivateProcessWindow(Display* display, int processId) {
    if (!display || processId <= 0)
        return false;
    const Window root = DefaultRootWindow(display);
    // Bottom to top; a window manager that keeps no stacking order lists its windows at least.
    std::vector<unsigned long> windows = Property(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (windows.empty())
        windows = Property(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const auto pid = Property(display, *window, "_NET_WM_PID", XA_CARDINAL);
        if (pid.empty() || static_cast<long>(pid.front()) != processId)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = *window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = SourceIndicationPager;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
        return true;
    }
    return false;
}

class TLostWindowWatch::TFilter : public QAbstractNativeEventFilter {
public:
    TFilter(QWidget& window, std::function<void()> lost) : FWindow(&window), FLost(std::move(lost)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (!FLost || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
            return false;
        // When Qt destroys the window itself, the widget is hidden or has let go of the window before this comes.
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (!FWindow || !FWindow->isVisible() || FWindow->internalWinId() != destroyed->window)
            return false;
        QMetaObject::invokeMethod(FWindow, std::exchange(FLost, nullptr), Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> FWindow;
    std::function<void()> FLost;
};

int DisplayConnectionHandle() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() ? xcb_get_file_descriptor(x11->connection()) : -1;
}

TLostWindowWatch::TLostWindowWatch(QWidget& window, std::function<void()> lost) {
    if (QGuiApplication::platformName() != "xcb")
        return;
    FFilter = std::make_unique<TFilter>(window, std::move(lost));
    QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TLostWindowWatch::~TLostWindowWatch() {
    if (FFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}

}  // namespace tessel
