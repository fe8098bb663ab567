#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"

namespace {

using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

constexpr std::chrono::seconds Patience(90);

/// A private X server with a window manager, as a user's desktop has.
class TScreen {
public:
    TScreen() : FServer({.Arguments = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x900x24"}}) {
        // The number comes on a line of its own, maybe after some warnings.
        std::string output;
        while (FName.empty()) {
            const auto more = FServer.Read(std::chrono::seconds(10));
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
        FManager.emplace(TProcessOptions{.Arguments = {"openbox"}, .Environment = Environment(EnvironmentBlock())});
        WaitFor([&] { return HasWindowManager(); }, "the window manager");
    }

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
    bool ShowsTitle(std::string_view text) { return ShowsTitle(DefaultRootWindow(FDisplay.get()), text, 0); }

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
    bool ShowsTitle(Window window, std::string_view text, int depth) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(FDisplay.get(), window, &root, &parent, &children, &count))
            return false;
        const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        for (unsigned index = 0; index < count; ++index) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(FDisplay.get(), children[index], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (HasTitle(children[index], text) || (depth < 2 && ShowsTitle(children[index], text, depth + 1)))
                return true;
        }
        return false;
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

    TChildProcess FServer;
    std::string FName;
    std::unique_ptr<Display, TCloseDisplay> FDisplay;
    std::optional<TChildProcess> FManager;
};

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

/// About 3,000 lines of Pascal.
std::string SampleUnit() {
    std::string text = "unit Sample;\ninterface\nimplementation\nuses SysUtils;\n";
    for (int index = 0; index < 500; ++index)
        text += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n  Result := 'value ' + IntToStr(A * "
            "%d);\nend;\n\n",
            index, index, index);
    return text + "end.\n";
}

/// One program that edits a file, started again and again with the same home, so that its settings are warm.
class TEditor {
public:
    explicit TEditor(TStrings command) : FCommand(std::move(command)) {
        WriteFile(FHome / "Sample.pas", SampleUnit());
        FCommand.push_back(FHome / "Sample.pas");
        SecondsToShow();
    }

    /// From the start of the program until its main window shows with the file's name in its title.
    double SecondsToShow() {
        const auto start = TClock::now();
        TChildProcess editor(
            {.Arguments = FCommand, .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        Screen().WaitFor([&] { return Screen().ShowsTitle("Sample") || editor.Wait(TMilliseconds(0)); },
                         "the window of " + FCommand.front());
        const double seconds = TSeconds(TClock::now() - start).count();
        if (const auto exitCode = editor.Wait(TMilliseconds(0)))
            throw Exception(Format("%s ended with %d", FCommand.front(), *exitCode));
        FPeakMegabytes = PeakMegabytes(editor.Id());
        editor.Kill();
        editor.Wait();
        Screen().WaitFor([] { return !Screen().ShowsTitle("Sample"); }, "the window's end");
        return seconds;
    }

    /// The most memory that the program held, up to the last time its window showed.
    double PeakMegabytes() const { return FPeakMegabytes; }

private:
    static double PeakMegabytes(int process) {
        for (const std::string& line : Split(ReadFile(Format("/proc/%d/status", process)), "\n"))
            if (line.starts_with("VmHWM:"))
                return std::stod(line.substr(6)) / 1024;
        throw Exception("The kernel does not say how much memory the program held");
    }

    TTempDirectory FHome;
    TStrings FCommand;
    double FPeakMegabytes = 0;
};

std::string BuildFile(std::string_view name) {
    return ExtractFilePath(ExtractFileDir(ExecutablePath())) + std::string(name);
}

/// The time to the IDE's main window, against that to a bare Qt window, which the counter "times" relates them by;
/// "memory_times" relates the memory that each held when its window showed.
void ShowTheMainWindow(benchmark::State& state, TStrings switches) {
    TEditor bare({BuildFile("bench/bare-window")});
    switches.insert(switches.begin(), BuildFile("bin/orvo"));
    TEditor ide(switches);
    double bareSeconds = 0, ideSeconds = 0;
    for (auto _ : state) {
        bareSeconds += bare.SecondsToShow();
        const double seconds = ide.SecondsToShow();
        ideSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["bare_ms"] = benchmark::Counter(1000 * bareSeconds / state.iterations());
    state.counters["times"] = benchmark::Counter(ideSeconds / bareSeconds);
    state.counters["bare_mb"] = benchmark::Counter(bare.PeakMegabytes());
    state.counters["mb"] = benchmark::Counter(ide.PeakMegabytes());
    state.counters["memory_times"] = benchmark::Counter(ide.PeakMegabytes() / bare.PeakMegabytes());
}

BENCHMARK_CAPTURE(ShowTheMainWindow, WithSplash, TStrings{})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowTheMainWindow, WithoutSplash, TStrings{"-NS"})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
