#include "ui/ClipboardOwner.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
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

using namespace std::string_literals;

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

/// Another program that takes the clipboard and answers a question for its targets with these, or never; asked for
/// one of them it sends the text, in pieces of the size given when it is not zero.
class TOwner {
public:
    TOwner(const std::string& display, TStrings targets, bool answers, std::string text = "", size_t piece = 0)
        : FConnection(xcb_connect(display.c_str(), nullptr)), FText(std::move(text)), FPiece(piece) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        const xcb_window_t window = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        std::vector<xcb_atom_t> atoms;
        for (const std::string& target : targets)
            atoms.push_back(Atom(FConnection, target));
        FTargets = Atom(FConnection, "TARGETS");
        FIncr = Atom(FConnection, "INCR");
        const xcb_atom_t clipboard = Atom(FConnection, "CLIPBOARD");
        xcb_set_selection_owner(FConnection, window, clipboard, XCB_CURRENT_TIME);
        // Owned before anybody asks.
        std::free(xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, clipboard), nullptr));
        FThread = std::thread([this, atoms, answers] {
            pollfd wake{.fd = xcb_get_file_descriptor(FConnection), .events = POLLIN, .revents = 0};
            while (!FStop) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                    const auto kind = event->response_type & 0x7F;
                    if (kind == XCB_SELECTION_REQUEST && answers)
                        Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event), atoms);
                    else if (kind == XCB_PROPERTY_NOTIFY)
                        SendPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event));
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
    xcb_atom_t FTargets = XCB_ATOM_NONE, FIncr = XCB_ATOM_NONE;
    std::optional<TSending> FSending;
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

TEST(ClipboardOwner, IsReadForAPasteOnAConnectionOfItsOwnInOnePieceOrMany) {
    const TServer server;
    const auto never = [] { return false; };
    EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", never).Outcome, TOwnerContents::Refused)
        << "nobody owns the clipboard";
    std::string large;
    for (int line = 0; large.size() < 300'000; ++line)
        large += "line " + std::to_string(line) + " \u00e9\n";
    const struct {
        TStrings targets;
        std::string format, text;
        size_t piece;
        std::string expected;
    } cases[] = {
        {{"TARGETS", "UTF8_STRING"}, "", "caf\u00e9", 0, "caf\u00e9"},
        {{"TARGETS", "STRING"}, "", "caf\xe9", 0, "caf\u00e9"},
        {{"TARGETS", "UTF8_STRING"}, "", large, 65'536, large},
        {{"TARGETS", "application/x-components"},
         "application/x-components",
         "object A: TButton",
         0,
         "object A: TButton"},
    };
    for (const auto& [targets, format, text, piece, expected] : cases) {
        const TOwner owner(server.Display(), targets, true, text, piece);
        const TOwnerContents contents = ClipboardOwnerContents(server.Display(), format, never);
        EXPECT_EQ(contents.Outcome, TOwnerContents::Read) << Join(targets, " ");
        EXPECT_EQ(contents.Bytes, expected) << Join(targets, " ");
    }
    {
        const TOwner pictures(server.Display(), {"TARGETS", "image/png"}, true, "picture");
        EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", never).Outcome, TOwnerContents::Refused);
    }

    const TOwner silent(server.Display(), {"UTF8_STRING"}, false);
    const auto start = std::chrono::steady_clock::now();
    const auto stopped = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); };
    EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", stopped).Outcome, TOwnerContents::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

/// A paste on the private server: another program's text comes to the call aside, a silent owner's answer is given up
/// after the limit while the window serves its events throughout, and our own contents come at once.
[[noreturn]] void PastesWithoutHoldingTheWindow() {
    const TServer server;
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "xcb");
    SetProcessEnvironmentVariable("DISPLAY", server.Display());
    NeedApplication();
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(EXIT_FAILURE);
    };
    std::optional<std::pair<TClipboardRead, std::string>> read;
    const auto keep = [&read](TClipboardRead outcome, std::string text) { read.emplace(outcome, std::move(text)); };
    {
        const TOwner owner(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "pasted");
        ReadClipboard("", nullptr, keep);
        if (!WaitUntil([&] { return read.has_value(); }) || *read != std::pair{TClipboardRead::Read, "pasted"s})
            fail("Another program's text was not read");
    }
    read.reset();
    const TOwner silent(server.Display(), {"TARGETS", "UTF8_STRING"}, false);
    int ticks = 0;
    QTimer events;
    Connect(&events, &QTimer::timeout, &events, [&ticks] { ++ticks; });
    events.start(20);
    const auto start = std::chrono::steady_clock::now();
    ReadClipboard("", nullptr, keep);
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(50))
        fail("The paste waited for the owner");
    if (!WaitUntil([&] { return read.has_value(); }, TMilliseconds(10'000)) || read->first != TClipboardRead::NoAnswer)
        fail("A silent owner was not given up");
    // The owner is waited for five seconds: a window that served its events had a tick every twenty milliseconds.
    if (ticks < 100)
        fail("The window did not serve its events while the paste waited");
    read.reset();
    SetClipboardText("ours");
    ReadClipboard("", nullptr, keep);
    if (!read || *read != std::pair{TClipboardRead::Read, "ours"s})
        fail("Our own contents did not come at once");
    std::_Exit(EXIT_SUCCESS);
}

TEST(Clipboard, PastesWithoutHoldingTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PastesWithoutHoldingTheWindow(), testing::ExitedWithCode(EXIT_SUCCESS), "");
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
