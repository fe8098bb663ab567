#include "tests/journeys/forms/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "base/Errors.h"
#include "base/EnvironmentVariables.h"
#include "base/Format.h"
#include "base/Text.h"
#include "tests/journeys/Journey.h"

namespace {

/// What an X tool printed, and whether it ended well.
struct TToolResult {
    bool Done = false;
    std::string Output;
};

/// Runs an X tool to its end on the desktop. The tool acts as the user does, from outside the IDE: its time is not
/// the IDE's.
TToolResult RunTool(const TStrings& arguments) {
    TProcessResult result;
    Journey::Aside([&] { result = RunProcess({.Arguments = arguments}); });
    return {result.ExitCode == 0, Trim(result.Output)};
}

/// What the tool printed, or nothing when it failed.
std::optional<std::string> Tool(const TStrings& arguments) {
    auto result = RunTool(arguments);
    if (!result.Done)
        return std::nullopt;
    return std::move(result.Output);
}

/// A connection of our own to the display, which reads windows' properties. A window may go while it is read: the
/// X errors are let pass while the connection lives, and a property of a window that has gone reads as absent.
class TConnection {
public:
    explicit TConnection(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {
        if (!FDisplay)
            throw Exception("Could not reach the display " + display);
        FHandlerBefore = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~TConnection() {
        XSync(FDisplay, False);
        XSetErrorHandler(FHandlerBefore);
        XCloseDisplay(FDisplay);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    operator ::Display*() const { return FDisplay; }
    Window Root() const { return DefaultRootWindow(FDisplay); }
    Atom Name(const char* name) const { return XInternAtom(FDisplay, name, False); }

    /// The 32-bit items of a window's property of the type; empty when the window or the property is absent.
    std::vector<unsigned long> Items(Window window, Atom property, Atom type) const {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        if (XGetWindowProperty(FDisplay, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            data && actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data)
            XFree(data);
        return items;
    }

private:
    ::Display* FDisplay;
    int (*FHandlerBefore)(::Display*, XErrorEvent*) = nullptr;
};

/// Whether a window manager has taken the screen as the desktop standard has it: the root names a window of the
/// manager's that names itself, and the root's list of what the manager supports holds activating a window, which
/// each click and key of a journey asks for first.
bool WindowManagerReady(const TConnection& x) {
    const Atom check = x.Name("_NET_SUPPORTING_WM_CHECK");
    const auto named = x.Items(x.Root(), check, XA_WINDOW);
    if (named.empty() || x.Items(named.front(), check, XA_WINDOW) != named)
        return false;
    const auto supported = x.Items(x.Root(), x.Name("_NET_SUPPORTED"), XA_ATOM);
    return std::ranges::find(supported, x.Name("_NET_ACTIVE_WINDOW")) != supported.end();
}

/// Whether the window manager manages the window and shows it: it gives a shown window the state Normal.
bool Managed(const TConnection& x, Window window) {
    const Atom state = x.Name("WM_STATE");
    const auto items = x.Items(window, state, state);
    return !items.empty() && items.front() == NormalState;
}

}  // namespace

TDesktop::TDesktop(TWindowManager windowManager) {
    FDisplayBefore = FindEnvironmentVariable("DISPLAY");
    // The server names its display on standard output once it takes connections.
    FServer = std::make_unique<TChildProcess>(
        TProcessOptions{.Arguments = {"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                                      "1280x900x24"}});
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FDisplay.empty() && std::chrono::steady_clock::now() < deadline) {
        const auto part = FServer->Read(TMilliseconds(200));
        if (!part)
            throw Exception("The X server ended before it named its display: " + output);
        output += *part;
        for (const auto& line : SplitLines(output))
            if (!line.empty() && Trim(line).find_first_not_of("0123456789") == std::string::npos &&
                output.find(line + "\n") != std::string::npos)
                FDisplay = ":" + Trim(line);
    }
    if (FDisplay.empty())
        throw Exception("The X server named no display: " + output);
    SetEnvironmentVariable("DISPLAY", FDisplay);
    if (windowManager == TWindowManager::Runs) {
        FWindowManager = std::make_unique<TChildProcess>(TProcessOptions{.Arguments = {"openbox"}});
        AwaitWindowManager();
    }
}

void TDesktop::AwaitWindowManager() const {
    // A window that shows before the manager has taken the screen is mapped by no one and cannot be activated; the
    // manager takes it over later, re-parenting it under the journey's hand. So nothing starts until it has.
    const TConnection x(FDisplay);
    XSelectInput(x, x.Root(), PropertyChangeMask);
    XSync(x, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WindowManagerReady(x)) {
        if (const auto ended = FWindowManager->Wait(TMilliseconds(0)))
            throw Exception(Format("The window manager ended with %d before it took the desktop", *ended));
        const auto left = std::chrono::duration_cast<TMilliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= TMilliseconds(0))
            throw Exception("The window manager did not take the desktop " + FDisplay);
        // The root's properties change as the manager takes the screen; its end is seen at the next second at most.
        pollfd connection{.fd = ConnectionNumber(static_cast<::Display*>(x)), .events = POLLIN, .revents = 0};
        poll(&connection, 1, int(std::min(left, TMilliseconds(1000)).count()));
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
        }
    }
}

std::string TDesktop::Failed(std::string_view what, std::string_view toolSaid) const {
    std::string message(what);
    if (!toolSaid.empty())
        message += ": " + std::string(toolSaid);
    if (FWindowManager)
        if (const auto ended = FWindowManager->Wait(TMilliseconds(0)))
            message += Format(" (the window manager ended with %d)", *ended);
    return message;
}

TDesktop::~TDesktop() {
    FWindowManager.reset();
    FServer.reset();
    FDisplayBefore ? SetEnvironmentVariable("DISPLAY", *FDisplayBefore) : DeleteEnvironmentVariable("DISPLAY");
}

void TDesktop::EndServer() const {
    kill(FServer->Id(), SIGTERM);
}

std::optional<std::string> TDesktop::FindWindow(std::string_view title) const {
    // The search also matches a window's older name property; the title that the desktop shows must be the same.
    const auto found = Tool({"xdotool", "search", "--onlyvisible", "--name", Format("^%s$", title)});
    if (!found)
        return std::nullopt;
    for (const auto& window : SplitLines(*found)) {
        if (Tool({"xdotool", "getwindowname", window}) != title)
            continue;
        // The window is visible once mapped; with a manager, it is the user's to click once the manager has taken it.
        if (FWindowManager && !Managed(TConnection(FDisplay), std::stoul(window)))
            continue;
        return window;
    }
    return std::nullopt;
}

TStrings TDesktop::VisibleTitles() const {
    TStrings titles;
    const auto found = Tool({"xdotool", "search", "--onlyvisible", "--name", "."});
    if (!found)
        return titles;
    for (const auto& window : SplitLines(*found)) {
        const auto title = Tool({"xdotool", "getwindowname", window});
        if (!title)
            continue;
        const bool unmanaged = FWindowManager && !Managed(TConnection(FDisplay), std::stoul(window));
        titles.push_back(Format("\"%s\"%s", *title, unmanaged ? " (not taken by the window manager)" : ""));
    }
    return titles;
}

std::pair<int, int> TDesktop::Size(const std::string& window) const {
    const auto shown = Tool({"xdotool", "getwindowgeometry", "--shell", window});
    if (!shown)
        throw Exception("Could not measure window " + window);
    std::pair<int, int> size{-1, -1};
    for (const auto& line : SplitLines(*shown)) {
        if (line.starts_with("WIDTH="))
            size.first = std::stoi(line.substr(6));
        else if (line.starts_with("HEIGHT="))
            size.second = std::stoi(line.substr(7));
    }
    return size;
}

void TDesktop::Click(const std::string& window, int x, int y) const {
    const auto result = RunTool({"xdotool", "windowactivate", "--sync", window, "mousemove", "--window", window,
                                 std::to_string(x), std::to_string(y), "click", "1"});
    if (!result.Done)
        throw Exception(Failed(Format("Could not click window %s at %d,%d", window, x, y), result.Output));
}

void TDesktop::Press(const std::string& window, std::string_view keys) const {
    // Keys go to the window that has the focus: Qt ignores those that are sent to a window directly.
    TStrings arguments = {"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers"};
    for (const auto& key : Split(keys, " "))
        arguments.push_back(key);
    if (const auto result = RunTool(arguments); !result.Done)
        throw Exception(Failed(Format("Could not press %s in window %s", keys, window), result.Output));
}

void TDesktop::Type(const std::string& window, std::string_view text) const {
    const auto result =
        RunTool({"xdotool", "windowactivate", "--sync", window, "type", "--clearmodifiers", std::string(text)});
    if (!result.Done)
        throw Exception(Failed(Format("Could not type in window %s", window), result.Output));
}

void TDesktop::Close(const std::string& window) const {
    ::Display* display = XOpenDisplay(FDisplay.c_str());
    if (!display)
        throw Exception("Could not reach the display " + FDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}
