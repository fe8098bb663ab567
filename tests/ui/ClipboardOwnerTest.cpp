#include "ui/ClipboardOwner.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QTimer>
#include <cstdio>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Process.h"
#include "base/Text.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"
#include "ui/Connect.h"

namespace {

/// A private X server on a display that nobody else uses: the server chooses a free one and tells it. It does not start
/// afresh when its last client goes, which would take the clipboard from an owner that connects meanwhile.
class TServer {
public:
    TServer() : FServer({.Arguments = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset"}}) {
        // The server writes its display's number on a line of its own once it takes connections; it may warn first.
        std::string output;
        for (size_t start = 0;;) {
            if (const size_t end = output.find('\n', start); end != std::string::npos) {
                const std::string line = Trim(std::string_view(output).substr(start, end - start));
                start = end + 1;
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                    FDisplay = ":" + line;
                    return;
                }
                continue;
            }
            const auto part = FServer.Read();
            if (!part)
                throw Exception("The X server ended before it took connections: " + output);
            output += *part;
        }
    }
    std::string Display() const { return FDisplay; }

private:
    TChildProcess FServer;
    std::string FDisplay;
};

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const auto cookie = xcb_intern_atom(connection, 0, name.size(), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

/// Another program that takes the clipboard and answers a question for its targets with these, or never.
class TOwner {
public:
    TOwner(const std::string& display, TStrings targets, bool answers)
        : FConnection(xcb_connect(display.c_str(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        const xcb_window_t window = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        std::vector<xcb_atom_t> atoms;
        for (const std::string& target : targets)
            atoms.push_back(Atom(FConnection, target));
        const xcb_atom_t clipboard = Atom(FConnection, "CLIPBOARD");
        xcb_set_selection_owner(FConnection, window, clipboard, XCB_CURRENT_TIME);
        // Owned before anybody asks.
        std::free(xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, clipboard), nullptr));
        FThread = std::thread([this, atoms, answers] {
            pollfd wake{.fd = xcb_get_file_descriptor(FConnection), .events = POLLIN, .revents = 0};
            while (!FStop) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                    if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST && answers)
                        Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event), atoms);
                    std::free(event);
                }
                poll(&wake, 1, 20);
            }
        });
    }
    ~TOwner() {
        FStop = true;
        FThread.join();
        xcb_disconnect(FConnection);
    }

private:
    void Answer(const xcb_selection_request_event_t& request, const std::vector<xcb_atom_t>& atoms) {
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                            32, atoms.size(), atoms.data());
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = request.time;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.property = request.property;
        xcb_send_event(FConnection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&notice));
        xcb_flush(FConnection);
    }

    xcb_connection_t* FConnection;
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

TEST(ClipboardOwner, IsAskedForItsFormatsOnAConnectionOfItsOwnAndNotWaitedForBeyondAStop) {
    const TServer server;
    const auto never = [] { return false; };
    EXPECT_EQ(ClipboardOwnerFormats(server.Display(), never), TStrings{}) << "nobody owns the clipboard";
    const struct {
        TStrings targets;
        bool text;
    } cases[] = {
        {{"TARGETS", "UTF8_STRING"}, true},
        {{"TARGETS", "text/plain;charset=utf-8", "text/html"}, true},
        {{"TARGETS", "image/png", "application/x-components"}, false},
        {{}, false},
    };
    for (const auto& [targets, text] : cases) {
        const TOwner owner(server.Display(), targets, true);
        const auto formats = ClipboardOwnerFormats(server.Display(), never);
        ASSERT_TRUE(formats) << Join(targets, " ");
        EXPECT_EQ(*formats, targets);
        EXPECT_EQ(FormatsHoldText(*formats), text) << Join(targets, " ");
    }

    const TOwner silent(server.Display(), {"UTF8_STRING"}, false);
    const auto start = std::chrono::steady_clock::now();
    const auto stopped = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); };
    EXPECT_EQ(ClipboardOwnerFormats(server.Display(), stopped), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

/// An application on the private server: what a Paste command's state asks of the clipboard is known from the
/// owner's formats, told aside, and asking it while an owner never answers holds up none of the window's events.
[[noreturn]] void ServesItsEventsWhileAnOwnerDoesNotAnswer() {
    const TServer server;
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "xcb");
    SetProcessEnvironmentVariable("DISPLAY", server.Display());
    NeedApplication();
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(EXIT_FAILURE);
    };
    constexpr std::string_view components = "application/x-components";
    ClipboardOffersText();
    {
        const TOwner owner(server.Display(), {"TARGETS", "UTF8_STRING", std::string(components)}, true);
        if (!WaitUntil([&] { return ClipboardOffers(components) && ClipboardOffersText(); }))
            fail("The owner's formats were not told");
    }
    const TOwner silent(server.Display(), {"TARGETS", "image/png"}, false);
    // Each tick is an idle update of the Paste commands, as the window runs them, until the time an owner is waited
    // for has passed twice over: a tick that waited for the owner holds back every one after it.
    int ticks = 0;
    QTimer updates;
    Connect(&updates, &QTimer::timeout, &updates, [&ticks, components] {
        ClipboardOffersText();
        ClipboardOffers(components);
        ++ticks;
    });
    updates.start(20);
    const auto start = std::chrono::steady_clock::now();
    if (!WaitUntil([&] { return ticks >= 50; }, TMilliseconds(10'000)))
        fail("The window stopped serving its events while the commands updated");
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
        fail("An update waited for the owner");
    std::_Exit(EXIT_SUCCESS);
}

TEST(Clipboard, ServesTheWindowsEventsWhileAnOwnerDoesNotAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServesItsEventsWhileAnOwnerDoesNotAnswer(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
