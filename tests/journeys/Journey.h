#pragma once

#include <gmock/gmock.h>

#include <QWidget>
#include <csignal>
#include <deque>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "base/Files.h"
#include "base/Process.h"
#include "base/Settings.h"
#include "ui/Components.h"

/// A user at the real IDE, with a home folder of their own.
///
///     TEST_F(Journey, Name) {
///         Run({"-NS"}, [&] {
///             ExpectMessage("Save changes", "NoButton");
///             Menu("FileCloseItem");
///         });
///         Run({"-NS"}, [&] { ... });  // a restart
///     }
///
/// Each Run is a process of its own, so only files pass from one to the next or back to the test. A step that cannot
/// be done throws, which fails the test and ends that run. Controls and menu items are found by component name.
class Journey : public testing::Test {
public:
    /// What the test does outside the IDE, as a tool that acts on the desktop does for the user: it holds the IDE's
    /// thread, but it is not the IDE's own work, and the stall meter leaves its time out. On another thread of the
    /// test's it is only the work.
    static void Aside(const std::function<void()>& work);
    /// Runs a program to its end as the test's own work, aside: the test runs what the IDE built, or a tool of the
    /// desktop, as the user would from outside it. Within a journey this is the one that is meant; the IDE's own runs
    /// of programs are its own.
    static TProcessResult RunProcess(const TProcessOptions& options,
                                     const std::function<void(std::string_view)>& onLine = {},
                                     const std::function<bool()>& cancelled = {});

protected:
    using TAnswer = std::function<void(QWidget& dialog)>;
    using TWhere = std::source_location;

    Journey();
    /// Gives the process back the environment it had before.
    ~Journey() override;

    /// Starts the IDE, takes the steps once its window shows, then closes it as a user would.
    void Run(const TStrings& arguments, const std::function<void()>& steps = {});
    /// The same for steps that end the IDE otherwise: it is to be killed by the signal, or with none, to exit with
    /// that code.
    void RunUntilEnded(const TStrings& arguments, const std::function<void()>& steps, int signal, int exitCode = 0);
    /// Starts the IDE and takes steps that leave it stuck; once `stuck` holds, as the test sees it from outside (a
    /// file the IDE wrote, say), ends the IDE with SIGKILL, as a user would kill a frozen program. An IDE that ends
    /// by itself, or is not stuck within the run's time, fails the test. With another signal, as the system ends a
    /// session, the IDE is to end by itself on it: with the status 128 + signal, which its guard of the session
    /// gives when the stuck main thread cannot take the signal up.
    void RunUntilStuck(const TStrings& arguments, const std::function<void()>& steps,
                       const std::function<bool()>& stuck, int signal = SIGKILL);

    /// The longest time that the main thread of the test's runs so far served no event, in milliseconds; below zero
    /// until a run has measured it.
    double LongestStall() const { return FLongestStall; }
    /// The main thread's CPU time over that stall, in milliseconds.
    double LongestStallCpu() const { return FLongestStallCpu; }
    /// The time over that stall that the main thread was ready to run but waited for a processor, as it does on a
    /// busy machine, in milliseconds; 0 where the kernel does not count it.
    double LongestStallQueued() const { return FLongestStallQueued; }
    /// The step that it fell in, as the stall meter names it: "Menu(FileSaveItem)", "the wait at File.cpp:12".
    const std::string& LongestStallStep() const { return FLongestStallStep; }
    /// Where the main thread was over that stall, from samples taken while it lasted, once it had lasted 30 ms:
    /// "12 samples from 30 ms on: 11 in read, asleep in pipe_read, 1 running | the other threads were queued for a
    /// processor 3.1 ms meanwhile, "Parser Thread" 2.0 ms of it; at work beside it: "Parser Thread" running 4 |
    /// 11 of 12 in Wait() < Step() | ...": the kernel's side, the other threads, then the call stacks seen most,
    /// innermost function first ("3 of 12 without a call stack: ..." for samples of a thread that could not take
    /// the sampler's signal); empty if it was shorter.
    const std::string& LongestStallStack() const { return FLongestStallStack; }
    /// For a test of the stall meter itself, which holds the main thread on purpose: its stalls are the test's, not
    /// the IDE's, and stay out of the test's report, from which the journeys' figures are gathered.
    void KeepStallsOutOfTheReport() { FStallsReported = false; }

    /// The IDE's runs that follow see these screens in place of the one of 1400 by 900: a list of them as Qt's
    /// offscreen platform reads it, `{"name": "", "x": 0, "y": 0, "width": 1400, "height": 900}, ...`, the first the
    /// primary.
    void UseScreens(std::string_view screens) {
        Override("QT_QPA_PLATFORM",
                 "offscreen:configfile=" + Write(".screens.json", R"({"screens": [)" + std::string(screens) + "]}"));
    }
    /// The IDE's runs that follow show their windows on this X server, as on a user's desktop, in place of offscreen.
    void UseDisplay(std::string_view display) {
        Override("DISPLAY", std::string(display));
        Override("QT_QPA_PLATFORM", "xcb");
    }
    /// A run that takes longer is ended as stuck; 150 seconds unless a measurement of something large needs more.
    void LimitRunsTo(unsigned seconds) { FRunLimitSeconds = seconds; }

    // Files. Names are relative to the home folder.

    std::string Path(std::string_view name) const { return FHome / name; }
    /// Creates its folders too, and answers the full path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    /// Once what the IDE writes aside to it is on the disk.
    std::string Read(std::string_view name) const;
    /// Between runs, or once the IDE's writes aside to them have ended: the user's settings below the base key. What
    /// `use` changes is stored.
    void WithSettings(const std::function<void(TRegistryIniFile&)>& use, std::string_view product = "Orvo") const;

    // Dialogs. Announce each, in order, before the step that opens it; those of start-up before Run. One that is not
    // announced, does not come, or is left open by its answer fails the test.

    /// By the window's name or title.
    void ExpectDialog(std::string name, TAnswer answer);
    void ExpectMessage(std::string textPart, std::string button = "OKButton");
    /// Picks the files in the next open, save or folder dialog; `shown`, if given, first sees what holds as it shows.
    void ExpectFileDialog(TStrings names, std::function<void()> shown = {});
    /// The progress window of a reading or a conversion that the user cancels: the file to pick in the open dialog
    /// that comes first, if one is named; the text its label is to show, if one is given; what holds while it shows,
    /// before Cancel.
    void ExpectCancelledProgress(std::string pickedFile, std::string label, std::function<void()> shown = {});
    /// A modal window that needs no answer and goes by itself, such as one that shows progress.
    void Tolerate(std::string name) { FTolerated.push_back(std::move(name)); }
    void WaitForDialogs(TWhere where = TWhere::current());
    /// The IDE's question about a module whose file changed on the disk: the plain one, or the one for a module whose
    /// changes in memory the reload would drop.
    enum class TReloadQuestion { Plain, OverChangesInMemory };
    /// After the test wrote a file that the IDE has loaded anew behind its back, as another program would: the IDE
    /// looks at its files, as it does when the user comes back to it, and the user answers Yes to its question about
    /// the module, named by its file (a form file's module is its unit's), so that the IDE has read it again before
    /// the next step, and no question comes in the middle of one.
    void AnswerReload(std::string_view module, TReloadQuestion question = TReloadQuestion::Plain,
                      TWhere where = TWhere::current());

    // Steps.

    /// By name, or by captions: "File|Reopen|0 Unit1.pas". The last caption may be only the start of the item's.
    static QAction* FindItem(std::string_view item);
    static void Menu(std::string_view item);
    /// The same, with `atOnce` taken as soon as the command has returned, before the loop serves anything else: what
    /// it finds is what the command left, not what a worker has brought about since, and a step it takes comes as a
    /// user's next input could, before the loop's next turn.
    static void Menu(std::string_view item, const std::function<void()>& atOnce);
    /// Keys such as "Ctrl+S" or "Shift+Down End", to the control that has the focus.
    static void Press(std::string_view keys);
    /// The names of the controls of the front window that the key (Tab, Shift+Tab) gives the focus to, pressed until
    /// it comes back to where it was; the last is "(no way back)" if it never does.
    static TStrings TabRound(std::string_view key);
    static void Type(std::string_view text);
    /// A button, check box or radio button of the front window.
    static void Click(std::string_view name);
    /// Replaces what an edit or combo box of the front window holds.
    static void Fill(std::string_view name, std::string_view text);
    /// Whether the edit window in front shows a view tab of that caption, such as "Design" or "Code".
    static bool ShowsViewTab(std::string_view caption);
    /// Clicks that view tab of the edit window in front, once it shows: a unit made while saves are on their way to
    /// the disk comes once they are there.
    static void ClickViewTab(std::string_view caption);
    /// A call that a step makes into the IDE itself, with no menu, key or control of its own (`debugger.Run()`, a
    /// command of the debugger's), as a step named `what`: the stall meter charges what the call does to it, where it
    /// would otherwise fall in the step before, a wait that has long ended. Nothing is settled after it.
    static void Call(std::string_view what, const std::function<void()>& call, TWhere where = TWhere::current());
    static void WaitFor(const std::function<bool()>& condition, TWhere where = TWhere::current());
    /// Asks for a parse and serves the event loop, as a user who pauses does, until one that began after the call has
    /// ended; what it posted may still be on its way.
    static void WaitForParse(TWhere where = TWhere::current());
    /// Handles all that is waiting: events, the calls posted so far, idle work; waits for a step that goes on once the
    /// form designer's library is mapped, and for the forms that wait for the design library to open, unless
    /// WaitsForForms is cleared. What those calls post in turn comes in a later turn, as in the event loop: a step
    /// that needs work done in batches to have ended waits for that by a condition.
    static void Settle();
    /// Whether the steps wait for a form to open before they go on, as they do unless a test clears it.
    static inline bool WaitsForForms = true;

    static QWidget& MainWindow();
    /// The topmost dialog, else the active window.
    static QWidget& FrontWindow();
    /// The control of that name: in the front window if it has one, else in any window.
    template <class T = QWidget>
    static T& Get(std::string_view name) {
        return dynamic_cast<T&>(Locate(name, [](QObject* found) { return dynamic_cast<T*>(found) != nullptr; }));
    }

    /// Saves the front window as <name>.png in the folder that LINTERA_SHOTS names, if it names one.
    static void Screenshot(std::string_view name);

private:
    class TDialogWatcher;
    class TRunFailures;
    struct TExpectedDialog {
        std::string Name;
        TAnswer Answer;
    };

    static QObject& Locate(std::string_view name, bool (*accepts)(QObject*));
    /// Forks the IDE's run; whatever fails in it reaches the test through `failures`, however the run ends.
    pid_t Start(const TStrings& arguments, const std::function<void()>& steps, const TRunFailures& failures);
    [[noreturn]] void RunInThisProcess(const TStrings& arguments, const std::function<void()>& steps);
    void TakeStepsAndClose(const std::function<void()>& steps);
    void Answer(QWidget& dialog);
    /// Shows how long the main thread of the run that just ended went without serving its events, and keeps the
    /// longest of the test's runs as a property of the test.
    void ReportStall();

    /// Set for the IDE's runs: HOME, the screen and PATH. Each with what it was before, if it was set.
    void Override(const char* name, const std::string& value);

    TTempDirectory FHome;
    std::vector<std::pair<std::string, std::optional<std::string>>> FOverridden;
    std::deque<TExpectedDialog> FScript;
    TStrings FTolerated;
    double FLongestStall = -1, FLongestStallCpu = -1, FLongestStallQueued = -1;
    bool FStallsReported = true;
    std::string FLongestStallStep, FLongestStallStack;
    unsigned FRunLimitSeconds = 150;
};
