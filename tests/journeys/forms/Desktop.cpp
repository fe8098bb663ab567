#include "tests/journeys/forms/Desktop.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "tests/journeys/Journey.h"

namespace {

/// Runs an X tool to its end on the desktop; answers what it printed, or nothing when it failed. The tool acts as the
/// user does, from outside the IDE: its time is not the IDE's.
std::optional<std::string> Tool(const TStrings& arguments) {
    TProcessResult result;
    Journey::Aside([&] { result = RunProcess({.Arguments = arguments}); });
    if (result.ExitCode != 0)
        return std::nullopt;
    return Trim(result.Output);
}

}  // namespace

TDesktop::TDesktop(TWindowManager windowManager) {
    if (const char* before = std::getenv("DISPLAY"))
        FDisplayBefore = before;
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
    setenv("DISPLAY", FDisplay.c_str(), 1);
    if (windowManager == TWindowManager::Runs)
        FWindowManager = std::make_unique<TChildProcess>(TProcessOptions{.Arguments = {"openbox"}});
}

TDesktop::~TDesktop() {
    FWindowManager.reset();
    FServer.reset();
    FDisplayBefore ? setenv("DISPLAY", FDisplayBefore->c_str(), 1) : unsetenv("DISPLAY");
}

std::optional<std::string> TDesktop::FindWindow(std::string_view title) const {
    // The search also matches a window's older name property; the title that the desktop shows must be the same.
    const auto found = Tool({"xdotool", "search", "--onlyvisible", "--name", Format("^%s$", title)});
    if (!found)
        return std::nullopt;
    for (const auto& window : SplitLines(*found))
        if (Tool({"xdotool", "getwindowname", window}) == title)
            return window;
    return std::nullopt;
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
    if (!Tool({"xdotool", "windowactivate", "--sync", window, "mousemove", "--window", window, std::to_string(x),
               std::to_string(y), "click", "1"}))
        throw Exception(Format("Could not click window %s at %d,%d", window, x, y));
}

void TDesktop::Press(const std::string& window, std::string_view keys) const {
    // Keys go to the window that has the focus: Qt ignores those that are sent to a window directly.
    TStrings arguments = {"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers"};
    for (const auto& key : Split(keys, " "))
        arguments.push_back(key);
    if (!Tool(arguments))
        throw Exception(Format("Could not press %s in window %s", keys, window));
}

void TDesktop::Type(const std::string& window, std::string_view text) const {
    if (!Tool({"xdotool", "windowactivate", "--sync", window, "type", "--clearmodifiers", std::string(text)}))
        throw Exception(Format("Could not type in window %s", window));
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
