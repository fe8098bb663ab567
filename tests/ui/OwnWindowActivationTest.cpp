#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/support/ClipboardOwners.h"
#include "tests/support/Gui.h"
#include "ui/DesktopWindows.h"

namespace {

using namespace clipboard_owners;

/// An application on a private server: a window of its own is activated without waiting for the server, so that a
/// server that serves another client alone, as one does under a grab, holds up nothing; the window has the focus once
/// the server serves the application again.
[[noreturn]] void ActivatesWithoutWaitingForTheServer() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    auto first = std::make_unique<QWidget>(), second = std::make_unique<QWidget>();
    for (QWidget* window : {first.get(), second.get()}) {
        window->resize(200, 100);
        window->show();
    }
    if (!WaitUntil([&] { return first->windowHandle()->isExposed() && second->windowHandle()->isExposed(); }))
        Fail("The windows did not show");
    tessel::ActivateOwnWindow(*first);
    if (!WaitUntil([&] { return first->isActiveWindow(); }))
        Fail("The first window did not become active");

    // Another client holds the server: what the application asks of it is answered only once the grab is over.
    xcb_connection_t* holder = xcb_connect(server.Display().c_str(), nullptr);
    xcb_grab_server(holder);
    std::free(xcb_get_input_focus_reply(holder, xcb_get_input_focus(holder), nullptr));
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::atomic<bool> released = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!returned.wait_for(guard, std::chrono::seconds(5), [&] { return done; })) {
            released = true;
            xcb_ungrab_server(holder);
            xcb_flush(holder);
        }
    });
    tessel::ActivateOwnWindow(*second);
    {
        const std::lock_guard guard(lock);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    if (released)
        Fail("The activation waited for the server");
    xcb_ungrab_server(holder);
    xcb_flush(holder);
    if (!WaitUntil([&] { return second->isActiveWindow(); }))
        Fail("The second window did not become active");
    // One that is active already is left as it is.
    tessel::ActivateOwnWindow(*second);
    if (!second->isActiveWindow())
        Fail("The active window lost the focus");
    xcb_disconnect(holder);
    std::_Exit(EXIT_SUCCESS);
}

/// An application that was activating its windows with no window manager about, when one starts: from then on the
/// window manager is asked, and once it ends the focus is set directly again, whenever the application first asked.
[[noreturn]] void FollowsAWindowManagerThatComesAndGoes() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    QWidget window;
    window.resize(200, 100);
    window.show();
    if (!WaitUntil([&] { return window.windowHandle()->isExposed(); }))
        Fail("The window did not show");
    tessel::ActivateOwnWindow(window);
    if (tessel::WindowManagerActivates())
        Fail("A window manager was seen where none runs");

    // What a window manager that starts says of itself on the root window, and takes away as it ends.
    xcb_connection_t* manager = xcb_connect(server.Display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
    const xcb_atom_t supported = Atom(manager, "_NET_SUPPORTED"), active = Atom(manager, "_NET_ACTIVE_WINDOW");
    xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 1, &active);
    xcb_flush(manager);
    if (!WaitUntil([] { return tessel::WindowManagerActivates(); }))
        Fail("The window manager that started was not seen");
    xcb_delete_property(manager, root, supported);
    xcb_flush(manager);
    if (!WaitUntil([] { return !tessel::WindowManagerActivates(); }))
        Fail("The window manager that ended was still seen");
    xcb_disconnect(manager);
    std::_Exit(EXIT_SUCCESS);
}

TEST(OwnWindowActivation, FollowsTheWindowManagerThatRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FollowsAWindowManagerThatComesAndGoes(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST(OwnWindowActivation, AsksNothingOfTheServerThatItWaitsFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ActivatesWithoutWaitingForTheServer(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
