#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/journeys/forms/Desktop.h"
#include "ui/DesktopWindows.h"

namespace {

/// Windows of programs on a desktop of their own, made here under the process ids that they claim, in the order that
/// the desktop lists them. The test stands in for the window manager and hears what it is asked.
struct DesktopWindows : testing::Test {
    DesktopWindows() : Connection(XOpenDisplay(Desktop.Display().c_str())) {
        Root = DefaultRootWindow(Connection);
        XSelectInput(Connection, Root, SubstructureNotifyMask);
    }
    ~DesktopWindows() override { XCloseDisplay(Connection); }

    Window Make(long processId) {
        const Window window = XCreateSimpleWindow(Connection, Root, 0, 0, 200, 100, 0, 0, 0);
        XChangeProperty(Connection, window, Named("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&processId), 1);
        return window;
    }
    /// Bottom to top, as a window manager keeps its stacking order.
    void List(const std::vector<Window>& windows) {
        XChangeProperty(Connection, Root, Named("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(windows.data()), static_cast<int>(windows.size()));
        XSync(Connection, False);
    }

    struct TRequest {
        Window Window;
        long Source;
    };
    /// The next request for an active window that reaches the desktop, within a minute; with `beforeAMark`, only one
    /// that reaches it before a mark sent now through the same connection, which comes after all that was sent
    /// through it before.
    std::optional<TRequest> NextActivation(bool beforeAMark = false) {
        if (beforeAMark) {
            XEvent mark{};
            mark.xclient.type = ClientMessage;
            mark.xclient.window = Root;
            mark.xclient.message_type = Named("DESKTOP_WINDOWS_MARK");
            mark.xclient.format = 32;
            XSendEvent(Connection, Root, False, SubstructureNotifyMask, &mark);
            XFlush(Connection);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(Connection)) {
                XEvent event;
                XNextEvent(Connection, &event);
                if (event.type != ClientMessage)
                    continue;
                if (event.xclient.message_type == Named("_NET_ACTIVE_WINDOW"))
                    return TRequest{event.xclient.window, event.xclient.data.l[0]};
                if (beforeAMark && event.xclient.message_type == Named("DESKTOP_WINDOWS_MARK"))
                    return std::nullopt;
            }
            pollfd connection{ConnectionNumber(Connection), POLLIN, 0};
            poll(&connection, 1, 100);
        }
        return std::nullopt;
    }

    ::Atom Named(const char* name) const { return XInternAtom(Connection, name, False); }

    TDesktop Desktop{TDesktop::TWindowManager::Absent};
    Display* Connection;
    Window Root = None;
};

TEST_F(DesktopWindows, AProgramThatRunsOnAsksForItsUppermostWindowAsAPagerDoes) {
    const Window lower = Make(424242), other = Make(434343), upper = Make(424242);
    List({lower, other, upper});
    ASSERT_TRUE(tessel::ActivateProcessWindow(Connection, 424242));
    const auto request = NextActivation();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Window, upper);
    EXPECT_EQ(request->Source, 2) << "a pager's request, which the window manager obeys";

    ASSERT_TRUE(tessel::ActivateProcessWindow(Connection, 434343));
    EXPECT_EQ(NextActivation().value_or(TRequest{}).Window, other);
    // A program without a window of its own, such as one that writes to a terminal, asks for nothing.
    EXPECT_FALSE(tessel::ActivateProcessWindow(Connection, 454545));
    EXPECT_FALSE(tessel::ActivateProcessWindow(Connection, 0));
    EXPECT_FALSE(NextActivation(true));
}

}  // namespace
