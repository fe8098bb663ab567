#include "ui/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <xcb/xcb.h>

#include <qpa/qplatformnativeinterface.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

inline namespace tessel {
namespace {

/// Who asks for the activation: a pager or another tool that acts for the user, which the window manager obeys
/// where it would refuse an application that asked for itself.
constexpr long SourceIndicationPager = 2;

/// Who asks for the activation: the application for a window of its own, which the window manager may weigh against
/// what the user did last.
constexpr uint32_t SourceIndicationApplication = 1;

/// What the activation of the application's own windows needs of the server: a request to activate that reaches no
/// window manager does nothing, and the focus is then set directly, as Qt does.
struct TActivation {
    xcb_atom_t ActiveWindow = XCB_ATOM_NONE;
    bool ManagerActivates = false;
};

/// The server's answer for each screen's root, asked at the first activation there and again only once the root's
/// list of what the window manager supports has changed, as when a window manager starts, ends or is replaced after
/// the application.
class TActivationCache : public QAbstractNativeEventFilter {
public:
    const TActivation& Get(xcb_connection_t* connection, xcb_window_t root) {
        TScreen& screen = FScreens[root];
        if (!screen.Known) {
            Read(connection, root, screen);
            screen.Known = true;
        }
        return screen.Activation;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (const auto screen = FScreens.find(changed->window);
            screen != FScreens.end() && changed->atom == screen->second.Supported)
            screen->second.Known = false;
        return false;
    }

private:
    struct TScreen {
        TActivation Activation;
        xcb_atom_t Supported = XCB_ATOM_NONE;
        bool Known = false, Listening = false;
    };

    void Read(xcb_connection_t* connection, xcb_window_t root, TScreen& screen) {
        const auto free = [](void* reply) { std::free(reply); };
        const auto atom = [&](std::string_view name) {
            return xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
        };
        // Both names and the root's events asked before any answer is read: one round trip, not three.
        const auto activeCookie = atom("_NET_ACTIVE_WINDOW"), supportedCookie = atom("_NET_SUPPORTED");
        const auto attributesCookie = xcb_get_window_attributes(connection, root);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(free)> active(
            xcb_intern_atom_reply(connection, activeCookie, nullptr), free),
            supported(xcb_intern_atom_reply(connection, supportedCookie, nullptr), free);
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(free)> attributes(
            xcb_get_window_attributes_reply(connection, attributesCookie, nullptr), free);
        screen.Activation = {};
        if (!active || !supported)
            return;
        screen.Supported = supported->atom;
        screen.Activation.ActiveWindow = active->atom;
        // The root's changes are heard from now on, besides what the application hears of it already.
        if (!screen.Listening && attributes) {
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
            if (!FFiltering)
                QCoreApplication::instance()->installNativeEventFilter(this);
            FFiltering = screen.Listening = true;
        }
        const std::unique_ptr<xcb_get_property_reply_t, decltype(free)> list(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, root, screen.Supported, XCB_ATOM_ATOM, 0, 1 << 16),
                                   nullptr),
            free);
        if (list && list->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
            const int count = xcb_get_property_value_length(list.get()) / 4;
            screen.Activation.ManagerActivates =
                std::find(atoms, atoms + count, screen.Activation.ActiveWindow) != atoms + count;
        }
    }

    std::map<xcb_window_t, TScreen> FScreens;
    bool FFiltering = false;
};

const TActivation& Activation(xcb_connection_t* connection, xcb_window_t root) {
    // Lives as long as the application, whose event filters it joins: never destroyed.
    static auto* const cache = new TActivationCache;
    return cache->Get(connection, root);
}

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

void ActivateOwnWindow(QWidget& widget) {
    QWidget* window = widget.window();
    QWindow* handle = window->windowHandle();
    const auto* x11 = QGuiApplication::platformName() == "xcb"
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // A window not shown yet is activated by Qt once it is mapped, which asks nothing of the server meanwhile.
    if (!x11 || !x11->connection() || !native || !handle || !window->isVisible() || !handle->isExposed() ||
        handle->flags() & (Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)) {
        window->activateWindow();
        return;
    }
    if (window->isActiveWindow())
        return;
    xcb_connection_t* connection = x11->connection();
    auto root = static_cast<xcb_window_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("rootwindow", handle->screen())));
    if (!root)
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const TActivation& activation = Activation(connection, root);
    // The time of the last event that the application read, as Qt's own request gives it.
    const auto time = static_cast<xcb_timestamp_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("apptime", handle->screen())));
    const auto target = static_cast<xcb_window_t>(handle->winId());
    if (activation.ManagerActivates) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = activation.ActiveWindow;
        event.data.data32[0] = SourceIndicationApplication;
        event.data.data32[1] = time;
        const QWindow* focus = QGuiApplication::focusWindow();
        event.data.data32[2] = focus ? static_cast<xcb_window_t>(focus->winId()) : XCB_WINDOW_NONE;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, target, time);
    }
    xcb_flush(connection);
}

bool WindowManagerActivates() {
    const auto* x11 = QGuiApplication::platformName() == "xcb"
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    return Activation(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root).ManagerActivates;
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
