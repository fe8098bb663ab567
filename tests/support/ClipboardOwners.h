#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/EnvironmentVariables.h"
#include "base/Errors.h"
#include "base/Process.h"
#include "base/Text.h"

/// Another program on the clipboard, for the tests of a paste: an X server of the test's own, and a client of it that
/// owns the clipboard.
namespace clipboard_owners {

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

inline xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const auto cookie = xcb_intern_atom(connection, 0, name.size(), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

/// The delay of an owner that holds its answers until the test releases them.
inline constexpr std::chrono::milliseconds UntilReleased = std::chrono::milliseconds::max();

/// Another program that takes the clipboard and answers a question for its targets with these, or never; asked for
/// one of them it sends the text, in pieces of the size given when it is not zero, and after the delay given, as a
/// busy program would, while it tells its targets at once. With `UntilReleased` for its delay it holds the text until
/// the test calls `Release`, so that a test whose outcome hangs on when the answer comes says when; the IDE's run that
/// a journey forks may release it too, and `Hold` makes it hold the questions that come after again. It may own the
/// primary selection in place of the clipboard.
class TOwner {
public:
    TOwner(const std::string& display, TStrings targets, bool answers, std::string text = "", size_t piece = 0,
           std::chrono::milliseconds late = {}, std::string_view selection = "CLIPBOARD")
        : FConnection(xcb_connect(display.c_str(), nullptr)), FText(std::move(text)), FPiece(piece), FLate(late) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        const xcb_window_t window = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        std::vector<xcb_atom_t> atoms;
        for (const std::string& target : targets)
            atoms.push_back(Atom(FConnection, target));
        FTargets = Atom(FConnection, "TARGETS");
        FIncr = Atom(FConnection, "INCR");
        const xcb_atom_t clipboard = Atom(FConnection, selection);
        xcb_set_selection_owner(FConnection, window, clipboard, XCB_CURRENT_TIME);
        // Owned before anybody asks.
        std::free(xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, clipboard), nullptr));
        if (pipe2(FRelease, O_CLOEXEC) != 0)
            throw Exception("The owner could not make its release pipe");
        FThread = std::thread([this, atoms, answers] {
            pollfd wake[] = {{.fd = xcb_get_file_descriptor(FConnection), .events = POLLIN, .revents = 0},
                             {.fd = FRelease[0], .events = POLLIN, .revents = 0}};
            bool released = false;
            while (!FStop) {
                // A release or a hold, one a turn, in the order they were asked.
                if (char asked = 0; (wake[1].revents & POLLIN) && read(FRelease[0], &asked, 1) == 1) {
                    released = asked == 'r';
                    if (asked == 'h') {
                        ++FHoldsDone;
                        FHoldsDone.notify_all();
                    }
                }
                while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                    const auto kind = event->response_type & 0x7F;
                    if (kind == XCB_SELECTION_REQUEST && answers) {
                        const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                        if (request.target == FTargets || FLate.count() == 0 || released)
                            Answer(request, atoms);
                        else if (FLate == UntilReleased)
                            FLater.push_back({std::chrono::steady_clock::time_point::max(), request});
                        else
                            FLater.push_back({std::chrono::steady_clock::now() + FLate, request});
                    } else if (kind == XCB_PROPERTY_NOTIFY) {
                        SendPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event));
                    }
                    std::free(event);
                }
                while (!FLater.empty() && (released || FLater.front().first <= std::chrono::steady_clock::now())) {
                    Answer(FLater.front().second, atoms);
                    FLater.erase(FLater.begin());
                }
                poll(wake, 2, 5);
            }
        });
    }

    /// The held questions are answered at once, and those asked from now on as soon as they come.
    void Release() {
        const char released = 'r';
        if (write(FRelease[1], &released, 1) != 1)
            throw Exception("The owner could not be released");
    }

    /// An owner made to hold its text until released holds the questions asked from now on again, until the next
    /// `Release`; those it held before and has not answered yet stay held with them.
    void Hold() {
        const int asked = ++FHoldsAsked;
        const char held = 'h';
        if (write(FRelease[1], &held, 1) != 1)
            throw Exception("The owner could not be held");
        for (int done = FHoldsDone; done < asked; done = FHoldsDone)
            FHoldsDone.wait(done);
    }

    ~TOwner() {
        FStop = true;
        FThread.join();
        xcb_disconnect(FConnection);
        close(FRelease[0]);
        close(FRelease[1]);
    }

private:
    void Answer(const xcb_selection_request_event_t& request, const std::vector<xcb_atom_t>& atoms) {
        xcb_atom_t property = request.property;
        if (request.target == FTargets) {
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                                32, atoms.size(), atoms.data());
        } else if (std::ranges::count(atoms, request.target) == 0) {
            property = XCB_ATOM_NONE;
        } else if (FPiece == 0) {
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target,
                                8, FText.size(), FText.data());
        } else {
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE, size = FText.size();
            xcb_change_window_attributes(FConnection, request.requestor, XCB_CW_EVENT_MASK, &events);
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, FIncr, 32, 1,
                                &size);
            FSending = {.Requestor = request.requestor, .Property = request.property, .Type = request.target};
        }
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = request.time;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.property = property;
        xcb_send_event(FConnection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&notice));
        xcb_flush(FConnection);
    }

    /// The requestor took the piece before: the next one, and an empty one after the last.
    void SendPiece(const xcb_property_notify_event_t& change) {
        if (!FSending || change.window != FSending->Requestor || change.atom != FSending->Property ||
            change.state != XCB_PROPERTY_DELETE)
            return;
        const std::string_view piece = std::string_view(FText).substr(std::min(FSending->Sent, FText.size()), FPiece);
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FSending->Requestor, FSending->Property, FSending->Type,
                            8, piece.size(), piece.data());
        xcb_flush(FConnection);
        if (piece.empty())
            FSending.reset();
        else
            FSending->Sent += piece.size();
    }

    struct TSending {
        xcb_window_t Requestor;
        xcb_atom_t Property;
        xcb_atom_t Type;
        size_t Sent = 0;
    };

    xcb_connection_t* FConnection;
    std::string FText;
    size_t FPiece;
    std::chrono::milliseconds FLate;
    std::vector<std::pair<std::chrono::steady_clock::time_point, xcb_selection_request_event_t>> FLater;
    xcb_atom_t FTargets = XCB_ATOM_NONE, FIncr = XCB_ATOM_NONE;
    std::optional<TSending> FSending;
    int FRelease[2] = {-1, -1};
    std::atomic<bool> FStop = false;
    std::atomic<int> FHoldsAsked = 0, FHoldsDone = 0;
    std::thread FThread;
};

/// The application that the test makes next shows on the private server, whose clipboard its owners hold.
inline void ShowOn(const TServer& server) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "xcb");
    SetProcessEnvironmentVariable("DISPLAY", server.Display());
}

/// Ends the test's own process as failed, saying why: a test on the private server runs in a process of its own, which
/// leaves the test program's application as it was.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace clipboard_owners
