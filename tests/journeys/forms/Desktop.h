#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Process.h"
#include "base/Text.h"

/// A private X server with a window manager, for the programs with windows that a journey runs. The IDE itself stays
/// offscreen; what it starts finds the server in DISPLAY, and the user's hand is `xdotool`. Both servers end with the
/// object, and DISPLAY gets back what it held.
class TDesktop {
public:
    /// Whether a window manager runs on the server: a test that stands in for one does without, since the window
    /// manager would write the root window's lists of windows over the test's own as it starts.
    enum class TWindowManager { Runs, Absent };

    explicit TDesktop(TWindowManager windowManager = TWindowManager::Runs);
    ~TDesktop();

    std::string Display() const { return FDisplay; }
    /// Ends the X server as the end of the desktop session does, taking the windows on it and the connections to it.
    /// Also from a process forked after the server started.
    void EndServer() const;

    /// The visible top-level window whose title is exactly this, if one shows: with a window manager, once the
    /// manager has taken it, so that it can be activated.
    std::optional<std::string> FindWindow(std::string_view title) const;
    /// The titles of the visible windows, each marked when no window manager has taken it yet; empty when none shows
    /// or the desktop cannot be asked.
    TStrings VisibleTitles() const;
    /// The size of the window's client area, from the desktop.
    std::pair<int, int> Size(const std::string& window) const;
    /// A left click at a place of the window's client area.
    void Click(const std::string& window, int x, int y) const;
    /// Keys such as "Return" or "alt+f", to the window, which gets the focus first.
    void Press(const std::string& window, std::string_view keys) const;

    /// Asks the window to close, as its close button in the title bar does.
    void Close(const std::string& window) const;
    /// Text typed into the window's focused control.
    void Type(const std::string& window, std::string_view text) const;

private:
    /// Until the window manager has taken the screen; throws when it ends first.
    void AwaitWindowManager() const;
    /// The message of a failed act, with what the tool said and whether the window manager ended.
    std::string Failed(std::string_view what, std::string_view toolSaid) const;

    std::unique_ptr<TChildProcess> FServer;
    std::unique_ptr<TChildProcess> FWindowManager;
    std::string FDisplay;
    std::optional<std::string> FDisplayBefore;
};
