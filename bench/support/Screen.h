#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <unistd.h>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Text.h"

namespace bench {

using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

constexpr std::chrono::seconds Patience(90);

/// A private X server with a window manager, as a user's desktop has.
class TScreen {
public:
    TScreen()
        : FServer(std::make_unique<TChildProcess>(TProcessOptions{
              .Arguments = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x900x24"}})) {
        // The number comes on a line of its own, maybe after some warnings.
        std::string output;
        while (FName.empty()) {
            const auto more = FServer->Read(std::chrono::seconds(10));
            if (!more || more->empty())
                throw Exception("The X server did not start: " + output);
            output += *more;
            TStrings lines = Split(output, "\n");
            lines.pop_back();  // not yet ended
            for (const std::string& line : lines)
                if (!line.empty() && std::ranges::all_of(line, [](char c) { return IsDigit(c); }))
                    FName = ":" + line;
        }
        // Windows come and go while the tree is walked; one that went is simply not there.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        FDisplay.reset(XOpenDisplay(FName.c_str()));
        if (!FDisplay)
            throw Exception("The X server did not start");
        FManager = std::make_unique<TChildProcess>(
            TProcessOptions{.Arguments = {"openbox"}, .Environment = Environment(EnvironmentBlock())});
        WaitFor([&] { return HasWindowManager(); }, "the window manager");
    }

    /// A process forked from the one that started the server, as an IDE that a journey runs, ends with a copy of the
    /// screen among the statics it inherited: that copy leaves the server, the window manager and the connection,
    /// whose socket it shares, to the process that started them, which goes on using them after the fork has ended.
    ~TScreen() {
        if (getpid() == FOwner)
            return;
        (void)FDisplay.release();
        (void)FManager.release();
        (void)FServer.release();
    }
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    /// For a program on this screen, with a home of its own.
    TStrings Environment(TStrings block, std::string_view home = {}) const {
        std::erase_if(block, [](const std::string& entry) {
            return entry.starts_with("XDG_") || entry.starts_with("DISPLAY=") || entry.starts_with("HOME=") ||
                   entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("WAYLAND_DISPLAY=");
        });
        block.insert(block.end(), {"DISPLAY=" + FName, "QT_QPA_PLATFORM=xcb", "NO_AT_BRIDGE=1"});
        if (!home.empty()) {
            block.push_back(Concat({"HOME=", home}));
            // Warm settings: the package output directory is on the PATH, as once the user has answered the IDE's
            // question about it, which would otherwise hold up each start in a new home.
            for (std::string& entry : block)
                if (entry.starts_with("PATH="))
                    entry = Concat({"PATH=", home, "/Documents/Lintera/8.0/Qpl:", entry.substr(5)});
        }
        return block;
    }

    /// Whether a window that the user can see has the text in its title.
    bool ShowsTitle(std::string_view text) { return FindTitled(text).has_value(); }
    /// The window that the user can see with the text in its title, if one shows.
    std::optional<Window> FindTitled(std::string_view text) {
        return FindTitled(DefaultRootWindow(FDisplay.get()), text, 0);
    }
    Display* Connection() const { return FDisplay.get(); }

    template <class TCondition>
    void WaitFor(TCondition condition, std::string_view what) {
        for (const auto start = TClock::now(); !condition();)
            if (TClock::now() - start > Patience)
                throw Exception(Format("No sign of %s within %d s", what, Patience.count()));
    }

private:
    struct TCloseDisplay {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };

    bool HasWindowManager() {
        const Atom check = XInternAtom(FDisplay.get(), "_NET_SUPPORTING_WM_CHECK", False);
        int count = 0;
        Atom* properties = XListProperties(FDisplay.get(), DefaultRootWindow(FDisplay.get()), &count);
        const bool found = std::find(properties, properties + count, check) != properties + count;
        XFree(properties);
        return found;
    }

    /// Top-level windows lie one or two levels down, inside the frames of the window manager.
    std::optional<Window> FindTitled(Window window, std::string_view text, int depth) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(FDisplay.get(), window, &root, &parent, &children, &count))
            return std::nullopt;
        const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        for (unsigned index = 0; index < count; ++index) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(FDisplay.get(), children[index], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (HasTitle(children[index], text))
                return children[index];
            if (depth < 2)
                if (const auto found = FindTitled(children[index], text, depth + 1))
                    return found;
        }
        return std::nullopt;
    }

    bool HasTitle(Window window, std::string_view text) {
        XTextProperty name;
        if (!XGetWMName(FDisplay.get(), window, &name) || !name.value)
            return false;
        const bool found =
            std::string_view(reinterpret_cast<const char*>(name.value), name.nitems).find(text) != std::string::npos;
        XFree(name.value);
        return found;
    }

    const pid_t FOwner = getpid();
    std::unique_ptr<TChildProcess> FServer;
    std::string FName;
    std::unique_ptr<Display, TCloseDisplay> FDisplay;
    std::unique_ptr<TChildProcess> FManager;
};

}  // namespace bench
