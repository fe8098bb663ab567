#include "tests/journeys/Journey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <ranges>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "base/WritesAside.h"
#include "form-designer/FormDesigner.h"
#include "host/Documents.h"
#include "host/Host.h"
#include "host/SessionEnd.h"
#include "sarvik/DeclaredNames.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/JourneyParts.h"
#include "tests/journeys/StallMeter.h"
#include "tests/support/Gui.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/WidgetApplication.h"

using namespace journeys;

namespace {

/// When the run in this process reaches its limit: set with its alarm.
std::chrono::steady_clock::time_point RunEnds;
/// A wait that lasts to the run's end gives up this long before it, so that it tells why rather than the alarm.
constexpr std::chrono::seconds TellingBeforeRunEnds(10);
/// Where a run leaves the longest stall of its main thread for the test, in its home folder.
constexpr std::string_view StallFile = ".longest-stall";

/// A run that reaches its limit is stuck: before it ends, gdb tells on the error output where each of its threads
/// stands, so that the failure names what it waits for. All the handler needs is made before the alarm is set, as it
/// may not allocate.
namespace StuckRun {
std::string Debugger, Lister;
char Process[24];
/// The program as it runs, which still gives its symbols when a newer build has replaced its file.
char Executable[40];
const char* const Arguments[] = {"gdb",      "-batch", "-nx", "-p", Process, "-ex", "thread apply all bt",
                                 Executable, nullptr};
/// The programs that the run started and still waits for, such as a build's compiler, are told first.
const char* const ChildArguments[] = {"ps", "-o", "pid,etime,time,args", "--ppid", Process, nullptr};
/// gdb that cannot read the stacks in this time is stopped, and the run ends without them.
constexpr unsigned TellingLimitSeconds = 90;

void Tell(std::string_view text) {
    for (std::string_view rest = text; !rest.empty();) {
        const ssize_t written = TEMP_FAILURE_RETRY(write(STDERR_FILENO, rest.data(), rest.size()));
        if (written <= 0)
            break;
        rest.remove_prefix(written);
    }
}

/// Runs the program to its end, its output on the error output.
void RunTeller(const std::string& program, const char* const* arguments) {
    if (program.empty())
        return;
    // fork would take the allocator's locks, which the thread that the signal stopped may hold.
    if (const pid_t teller = _Fork(); teller == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // The alarm, held back in its handler, stays held back and set over exec unless let in.
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        alarm(TellingLimitSeconds);
        execv(program.c_str(), const_cast<char* const*>(arguments));
        _exit(127);
    } else if (teller > 0) {
        int status = 0;
        TEMP_FAILURE_RETRY(waitpid(teller, &status, 0));
    }
}

void OnAlarm(int) {
    Tell("\nThe IDE's run reached its limit and is ended as stuck; the programs it started:\n");
    RunTeller(Lister, ChildArguments);
    Tell("Where its threads stand:\n");
    RunTeller(Debugger, Arguments);
    // Held back while its handler runs, the signal ends the run as it returns.
    signal(SIGALRM, SIG_DFL);
    raise(SIGALRM);
}

void TellStacksOnAlarm() {
    Debugger = FindProgram("gdb");
    Lister = FindProgram("ps");
    std::snprintf(Process, sizeof Process, "%d", getpid());
    std::snprintf(Executable, sizeof Executable, "/proc/%d/exe", getpid());
    struct sigaction action{};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
}
}  // namespace StuckRun

/// Where the journeys of this build keep the declared names of the installed source trees, which the IDE of every
/// fresh home would otherwise read anew, for minutes on a busy machine.
std::string SharedDeclaredNames() {
    return JoinPath(ExtractFileDir(ExecutablePath()), ".journey-cache/declared-names");
}

/// Once per test program, a process of its own has the installed trees' declared names kept in the shared folder,
/// at the lowest priority: they are read where no copy of them is kept there yet, and no other test program's
/// process reads them already. Nobody waits for it, and it outlives the test program as it must; the IDEs that start
/// meanwhile read the trees themselves, as they would without it.
void KeepSharedDeclaredNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = SharedDeclaredNames();
        ForceDirectories(folder);
        std::fflush(nullptr);
        if (fork() != 0)
            return;
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(nothing, stream);
        setpriority(PRIO_PROCESS, 0, 19);
        const int lock = open(JoinPath(folder, ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0)
            _exit(EXIT_SUCCESS);
        // What was kept after the trees last changed is not read again to be checked.
        namespace fs = std::filesystem;
        const fs::path filled = JoinPath(folder, ".filled");
        std::error_code error;
        const auto keptAt = fs::last_write_time(filled, error);
        if (!error && std::ranges::all_of(TStrings{sarvik::InstalledSourceTree(), sarvik::ClassLibrarySourceTree()},
                                          [&](const std::string& tree) {
                                              std::error_code missing;
                                              const auto changed = fs::last_write_time(tree, missing);
                                              return missing || changed < keptAt;
                                          }))
            _exit(EXIT_SUCCESS);
        std::latch read(2);
        {
            const sarvik::TDeclaredNames installed(sarvik::InstalledSourceTree, folder, [&] { read.count_down(); });
            const sarvik::TDeclaredNames classes(
                sarvik::ClassLibrarySourceTree, folder, [&] { read.count_down(); },
                sarvik::TSourceLayout::ClassLibrary);
            read.wait();
        }
        WriteFile(filled.string(), "");
        _exit(EXIT_SUCCESS);
    });
}

/// The meter of the IDE's run in this process, if it is one.
TStallMeter* Meter = nullptr;

/// The last steps taken in the IDE's run, oldest first, for a failure to say what led to it.
std::deque<std::string> StepsTaken;

/// A wait or a run that took a good part of its limit is told, so that one that a busier machine would make run out is
/// seen before it does.
void TellIfNearItsLimit(std::string_view what, std::chrono::steady_clock::duration took, TMilliseconds limit) {
    if (took < limit / 3)
        return;
    std::printf("[ NEAR END ] %s took %.1f s of its %lld\n", std::string(what).c_str(),
                std::chrono::duration<double>(took).count(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    std::fflush(stdout);
}

/// What is left of the run for a wait that may last to its end, such as the design library's build on a busy machine.
TMilliseconds LeftOfTheRun() {
    return std::max(TMilliseconds(0), std::chrono::duration_cast<TMilliseconds>(RunEnds - TellingBeforeRunEnds -
                                                                                std::chrono::steady_clock::now()));
}

/// The programs that the run started and still runs, such as a build's fpc: a line each, its process and command.
std::string ProgramsRunning() {
    std::string programs;
    std::error_code failed;
    for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task", failed))
        try {
            for (const std::string& child : Split(Trim(ReadFile((thread.path() / "children").string())), " ")) {
                if (child.empty())
                    continue;
                std::string command = ReadFile(Format("/proc/%s/cmdline", child));
                std::ranges::replace(command, '\0', ' ');
                programs += Format("\n  %s %s", child, Trim(command));
            }
        } catch (const Exception&) {
            // The thread or the program ended meanwhile.
        }
    return programs;
}

/// Why a wait that lasted to the run's end gave up, and what the run still ran then.
[[noreturn]] void GiveUpAtTheRunsEnd(const std::string& reason) {
    const std::string programs = ProgramsRunning();
    throw Exception(Format("%s, %d s before the run's limit; %s", reason,
                           static_cast<int>(TellingBeforeRunEnds.count()),
                           programs.empty() ? std::string("no program of the run runs")
                                            : "the programs that the run still runs:" + programs));
}

}  // namespace

namespace journeys {

void Took(std::string step) {
    StepsTaken.push_back(std::move(step));
    if (StepsTaken.size() > 12)
        StepsTaken.pop_front();
}

void Doing(std::string step) {
    Took(step);
    if (Meter)
        Meter->Doing(std::move(step));
}

std::string LastSteps() {
    return StepsTaken.empty() ? "no step" : Join(TStrings(StepsTaken.begin(), StepsTaken.end()), ", ");
}

void Served() {
    if (Meter)
        Meter->Served();
}

[[noreturn]] void GiveUp(const std::string& reason) {
    ADD_FAILURE() << reason;
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
}

void OrGiveUp(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        GiveUp(CurrentExceptionMessage());
    }
}

}  // namespace journeys

class Journey::TDialogWatcher : public QObject {
public:
    explicit TDialogWatcher(Journey& journey) : FJourney(journey) {
        qApp->installEventFilter(this);
        SetModalsAnswered(true);
    }
    ~TDialogWatcher() override { SetModalsAnswered(false); }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* window =
            event->type() == QEvent::Show && !event->spontaneous() ? qobject_cast<QWidget*>(object) : nullptr;
        if (window && window->isWindow() && window->isModal())
            QTimer::singleShot(0, window, [this, window] { FJourney.Answer(*window); });
        return false;
    }

private:
    Journey& FJourney;
};

/// The failures of a run, told to the test as they happen: the IDE may be killed, crash or end on its own before it
/// can give its status, and what failed until then is not to be lost with it. The run's process appends each failure
/// to a file that only the two processes hold; the test adds them to itself once the run has ended, however it ended.
class Journey::TRunFailures {
public:
    TRunFailures() : FFile(memfd_create("journey-failures", MFD_CLOEXEC)) {
        if (FFile < 0)
            throw Exception(Format("No file for the run's failures: %s", std::strerror(errno)));
    }
    ~TRunFailures() { close(FFile); }
    TRunFailures(const TRunFailures&) = delete;
    TRunFailures& operator=(const TRunFailures&) = delete;

    /// In the run's process, from now on.
    void TellFromThisProcess() const { testing::UnitTest::GetInstance()->listeners().Append(new TTeller(FFile)); }

    /// In the test's, once the run has ended: whether it told any.
    bool AddToTest() const {
        std::string told;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = TEMP_FAILURE_RETRY(pread(FFile, buffer, sizeof buffer, at));
            if (got <= 0)
                break;
            told.append(buffer, got);
            at += got;
        }
        bool any = false;
        for (std::string_view rest = told; !rest.empty(); any = true) {
            // Each failure: "<length of the file name> <line> <length of the message>\n", the name, the message.
            const size_t header = rest.find('\n');
            size_t fileLength = 0, messageLength = 0;
            int line = 0;
            if (header == rest.npos ||
                std::sscanf(std::string(rest.substr(0, header)).c_str(), "%zu %d %zu", &fileLength, &line,
                            &messageLength) != 3 ||
                rest.size() - header - 1 < fileLength + messageLength) {
                ADD_FAILURE() << "The run's failures were told in a broken form: " << rest;
                return true;
            }
            rest.remove_prefix(header + 1);
            const std::string file(rest.substr(0, fileLength));
            const std::string_view message = rest.substr(fileLength, messageLength);
            rest.remove_prefix(fileLength + messageLength);
            ADD_FAILURE_AT(file.empty() ? nullptr : file.c_str(), line) << "In the IDE's run:\n" << message;
        }
        return any;
    }

private:
    class TTeller : public testing::EmptyTestEventListener {
    public:
        explicit TTeller(int file) : FFile(file) {}

        void OnTestPartResult(const testing::TestPartResult& result) override {
            if (!result.failed())
                return;
            const std::string_view file = result.file_name() ? result.file_name() : "";
            const std::string_view message = result.message();
            std::string record = std::to_string(file.size()) + ' ' + std::to_string(result.line_number()) + ' ' +
                                 std::to_string(message.size()) + '\n';
            record.append(file).append(message);
            // Straight to the file, which the process's end by a signal leaves as it is.
            for (std::string_view rest = record; !rest.empty();) {
                const ssize_t written = TEMP_FAILURE_RETRY(write(FFile, rest.data(), rest.size()));
                if (written <= 0)
                    break;
                rest.remove_prefix(written);
            }
        }

    private:
        int FFile;
    };

    int FFile;
};

Journey::Journey() {
    Override("HOME", FHome.Path());
    // The fresh home's IDE finds the declared names that the journeys share, where the cache folder is the home's.
    KeepSharedDeclaredNames();
    if (const std::string kept = sarvik::DeclaredNamesCacheFolder();
        kept.starts_with(IncludeTrailingPathDelimiter(FHome.Path())) && !DirectoryExists(kept)) {
        ForceDirectories(ExtractFileDir(kept));
        symlink(SharedDeclaredNames().c_str(), kept.c_str());
    }
    const std::string screen = Write(".screen.json", R"({"screens": [{"name": "", "width": 1400, "height": 900}]})");
    // The screen file goes with the home folder, so that no later test in this process is left naming it.
    Override("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
}

Journey::~Journey() {
    for (const auto& [name, before] : std::views::reverse(FOverridden))
        before ? SetEnvironmentVariable(name, *before) : DeleteEnvironmentVariable(name);
}

void Journey::Override(const char* name, const std::string& value) {
    FOverridden.emplace_back(name, FindEnvironmentVariable(name));
    SetEnvironmentVariable(name, value);
}

void Journey::Run(const TStrings& arguments, const std::function<void()>& steps) {
    RunUntilEnded(arguments, steps, 0, EXIT_SUCCESS);
}

void Journey::RunUntilEnded(const TStrings& arguments, const std::function<void()>& steps, int signal, int exitCode) {
    if (HasFailure())
        return;
    const TRunFailures failures;
    const auto began = std::chrono::steady_clock::now();
    const pid_t child = Start(arguments, steps, failures);
    ASSERT_GT(child, 0) << "The IDE could not be started: " << std::strerror(errno);
    int status = 0;
    const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, 0));
    TellIfNearItsLimit("The run", std::chrono::steady_clock::now() - began, std::chrono::seconds(FRunLimitSeconds));
    const bool told = failures.AddToTest();
    ASSERT_EQ(ended, child);
    if (signal) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "The IDE was to end with " << strsignal(signal) << ", status " << status;
        return;
    }
    ASSERT_FALSE(WIFSIGNALED(status)) << "The IDE ended with: " << strsignal(WTERMSIG(status));
    ReportStall();
    // A run that told its failures ends with the status that says it had some.
    if (!(told && WEXITSTATUS(status) == EXIT_FAILURE))
        ASSERT_EQ(WEXITSTATUS(status), exitCode);
}

pid_t Journey::Start(const TStrings& arguments, const std::function<void()>& steps, const TRunFailures& failures) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        failures.TellFromThisProcess();
        RunInThisProcess(arguments, steps);
    }
    FScript.clear();
    return child;
}

void Journey::ReportStall() {
    const std::string file = Path(StallFile);
    if (!FileExists(file))
        return;
    const std::string text = ReadFile(file);
    DeleteFile(file);
    const auto fields = Split(text, "\t");
    const auto longest = TryStrToFloat(fields.front());
    constexpr size_t StackField = 8, StepField = 9;
    if (!longest || fields.size() <= StepField)
        return;
    const std::string where = Join(TStrings(fields.begin() + StepField, fields.end()), "\t");
    // Shown for every run, with what the main thread spent over that stall; the properties hold the longest of the
    // test's runs.
    std::printf(
        "[ STALLED  ] The main thread served no event for %.1f ms at most, in %s; closing took %s ms; over the "
        "stall it spent %s ms of CPU and %s ms waiting for a processor, took %s major and %s minor page faults, "
        "waited %s times and was preempted %s times\n",
        *longest, where.c_str(), fields[1].c_str(), fields[2].c_str(), fields[7].c_str(), fields[3].c_str(),
        fields[4].c_str(), fields[5].c_str(), fields[6].c_str());
    const std::string& stack = fields[StackField];
    for (const std::string& part : stack.empty() ? TStrings{} : Split(stack, " | "))
        std::printf("[ STALLED  ] %s\n", part.c_str());
    std::fflush(stdout);
    if (*longest > FLongestStall) {
        FLongestStall = *longest;
        FLongestStallStack = stack;
        FLongestStallCpu = TryStrToFloat(fields[2]).value_or(-1);
        FLongestStallQueued = TryStrToFloat(fields[7]).value_or(-1);
        FLongestStallStep = where;
        if (!FStallsReported)
            return;
        RecordProperty("longest_stall_ms", Format("%.1f", *longest));
        RecordProperty("longest_stall_step", where);
        RecordProperty("longest_stall_cpu_ms", fields[2]);
        RecordProperty("longest_stall_major_faults", fields[3]);
        RecordProperty("longest_stall_minor_faults", fields[4]);
        RecordProperty("longest_stall_waits", fields[5]);
        RecordProperty("longest_stall_preemptions", fields[6]);
        RecordProperty("longest_stall_queued_ms", fields[7]);
        RecordProperty("longest_stall_stack", stack);
    }
}

void Journey::RunUntilStuck(const TStrings& arguments, const std::function<void()>& steps,
                            const std::function<bool()>& stuck, int signal) {
    if (HasFailure())
        return;
    const TRunFailures failures;
    const pid_t child = Start(arguments, steps, failures);
    ASSERT_GT(child, 0) << "The IDE could not be started: " << std::strerror(errno);
    // The IDE is frozen and can tell nothing: the test looks at what it left, a few times a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(FRunLimitSeconds);
    int status = 0;
    while (!stuck()) {
        if (const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, WNOHANG)); ended == child) {
            failures.AddToTest();
            ADD_FAILURE() << "The IDE ended by itself, with status " << status;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "The IDE did not get stuck";
            break;
        }
        usleep(50'000);
    }
    kill(child, signal);
    const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, 0));
    failures.AddToTest();
    ASSERT_EQ(ended, child);
    if (signal != SIGKILL)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << "The stuck IDE was to end on " << strsignal(signal) << ", status " << status;
}

void Journey::RunInThisProcess(const TStrings& arguments, const std::function<void()>& steps) {
    // The IDE's Qt reads the process's own environment: the run gives it the variables the test has set, while it
    // runs alone.
    ApplyEnvironmentVariablesToProcess();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    StuckRun::TellStacksOnAlarm();
    RunEnds = std::chrono::steady_clock::now() + std::chrono::seconds(FRunLimitSeconds);
    alarm(FRunLimitSeconds);
    SetCommandLine(arguments);
    {
        TWidgetApplication application;
        TDialogWatcher watcher(*this);
        TStallMeter meter;
        Meter = &meter;
        tavrin::MainFormShown().Add([&] {
            meter.Start(MainWindow().windowHandle());
            QTimer::singleShot(0, [&] { OrGiveUp([&] { TakeStepsAndClose(steps); }); });
        });
        EXPECT_EQ(host::RunIDE(), EXIT_SUCCESS);
        meter.Stop();
        Meter = nullptr;
        // The step goes last, as it may hold a tab of what was typed.
        const TThreadUsage& spent = meter.LongestUsage();
        WriteFile(Path(StallFile),
                  Format("%.1f\t%.1f\t%.1f\t%d\t%d\t%d\t%d\t%.1f\t%s\t%s", meter.Longest(), meter.Closing(),
                         spent.CpuMs, spent.MajorFaults, spent.MinorFaults, spent.Waits, spent.Preemptions,
                         spent.QueuedMs, meter.Stack(), meter.Where()));
    }
    for (const auto& missing : FScript)
        ADD_FAILURE() << "This dialog never came: " << missing.Name;
    std::exit(HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

void Journey::TakeStepsAndClose(const std::function<void()>& steps) {
    Doing("the steps' start");
    Settle();
    if (steps)
        steps();
    // Closing is measured on its own: the main thread is taken by it until the window goes.
    if (Meter)
        Meter->Stop();
    const auto closing = std::chrono::steady_clock::now();
    // The window may go on while what still runs ends (the programs being debugged, a build), and close once it has:
    // a build's fpc on a busy machine may take as long as any step's wait.
    if (MainWindow().isVisible() && !MainWindow().close() &&
        !WaitUntil([] { return !MainWindow().isVisible(); }, WaitLimit))
        throw Exception("The main window would not close");
    if (Meter)
        Meter->Closed(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count());
}

std::string Journey::Read(std::string_view name) const {
    const std::string path = Path(name);
    if (PendingWrite(path) || AwaitsItsBytes(path))
        WaitFor([&] { return !PendingWrite(path) && !AwaitsItsBytes(path); });
    std::string bytes;
    Aside([&] { bytes = ReadFile(path); });
    return bytes;
}

std::string Journey::Write(std::string_view name, std::string_view bytes) const {
    // The test's files are its own work beside the IDE, and so is the disk's sync of their save.
    Aside([&] {
        ForceDirectories(ExtractFileDir(Path(name)));
        WriteFile(Path(name), bytes);
    });
    return Path(name);
}

void Journey::WithSettings(const std::function<void(TRegistryIniFile&)>& use, std::string_view product) const {
    // In the IDE's run, its own writes aside reach the file first, or this would read it without them. Outside a run
    // the user's store is left alone: it takes its file's name when first used, and the runs forked later keep it.
    if (Meter && UserSettings().FlushingAside())
        WaitFor([] { return !UserSettings().FlushingAside(); });
    Aside([&] {
        TSettingsStore store(UserSettingsFileName());
        store.Load();
        TRegistryIniFile settings(Format("Software\\Olvanta\\%s\\8.0", product), store);
        use(settings);
        store.Flush();
    });
}

void Journey::Aside(const std::function<void()>& work) {
    // Another thread of the test's holds the main thread up in nothing.
    if (!Meter || !IsMainThread())
        return work();
    Meter->Pause();
    TFinally resume([] {
        if (Meter)
            Meter->Resume();
    });
    work();
}

TProcessResult Journey::RunProcess(const TProcessOptions& options, const std::function<void(std::string_view)>& onLine,
                                   const std::function<bool()>& cancelled) {
    TProcessResult result;
    Aside([&] { result = tessel::RunProcess(options, onLine, cancelled); });
    return result;
}

void Journey::Call(std::string_view what, const std::function<void()>& call, TWhere where) {
    Doing(Format("Call(%s) at %s:%d", what, ExtractFileName(where.file_name()), where.line()));
    call();
}

void Journey::WaitFor(const std::function<bool()>& condition, TWhere where) {
    Doing(Format("the wait at %s:%d", ExtractFileName(where.file_name()), where.line()));
    const auto began = std::chrono::steady_clock::now();
    if (!WaitUntil(condition, WaitLimit))
        throw Exception(Format("%s:%d: waited in vain", where.file_name(), where.line()));
    TellIfNearItsLimit(Format("The wait at %s:%d", ExtractFileName(where.file_name()), where.line()),
                       std::chrono::steady_clock::now() - began, WaitLimit);
}

void Journey::WaitForParse(TWhere where) {
    // The parser thread's own wait blocks its caller, so another thread does it while this one serves the loop.
    std::atomic<int> parsed = -1;
    std::jthread waiter([&parsed] { parsed = tavrin::ParseThread->WaitForParse(false, WaitLimit) ? 1 : 0; });
    WaitFor([&] { return parsed >= 0; }, where);
    waiter.join();
    if (!parsed)
        throw Exception(Format("%s:%d: the parser did not parse", where.file_name(), where.line()));
}

void Journey::Settle() {
    // The search's answer may come in any of the turns below, the last one too, and the offer's bar that it adds is
    // shown by a call that Qt queues for the next turn: a settle that saw the search pending goes on past its answer.
    const bool offerPending = host::RecoveryOfferPending();
    QApplication::processEvents();
    // The calls posted so far, and the idle work after them: the loop serves its timers between them, and between the
    // slices of the posted calls. Those that the calls post in turn wait for a later turn, as in the loop: work that
    // shows its results in batches, each posting the next, would otherwise be followed to its end.
    const auto reached = std::make_shared<bool>(false);
    Post(nullptr, [reached] { *reached = true; });
    while (!*reached && ProcessPostedCallsFor(PostedCallsSlice))
        Served();
    Served();
    UpdateVisibleActions();
    Application().Idle.Send();
    Served();
    QApplication::processEvents();
    // A step that makes or shows the first form goes on once the form designer's library is mapped, as the user sees;
    // what it does then is settled in turn.
    if (tavrin::FormDesignerMapping()) {
        if (!WaitUntil([] { return !tavrin::FormDesignerMapping(); }, LeftOfTheRun()))
            GiveUpAtTheRunsEnd("The form designer's library was still being mapped");
        return Settle();
    }
    // The files of the command line open once what they need is read or readied, a moment after the window: a first
    // step that runs or builds their project finds it open, as the user who waits for it to show does.
    if (host::StartupDesktopPending()) {
        if (!WaitUntil([] { return !host::StartupDesktopPending(); }, WaitLimit))
            throw Exception("The files of the command line never opened");
        return Settle();
    }
    // The offer of the edits that earlier sessions left shows once they are found, a moment after the window: the user
    // sees it before going on.
    if (offerPending || host::RecoveryOfferPending()) {
        if (!WaitUntil([] { return !host::RecoveryOfferPending(); }, WaitLimit))
            throw Exception("The edits that earlier sessions left were never looked for to the end");
        return Settle();
    }
    // A form opens once the design library is built, and the user waits to see it before going on with it.
    if (WaitsForForms &&
        std::ranges::any_of(designer::OpenDesigners(), [](const auto& open) { return open->Waiting(); }))
        if (!WaitUntil(
                [] {
                    return std::ranges::none_of(designer::OpenDesigners(),
                                                [](const auto& open) { return open->Waiting(); });
                },
                LeftOfTheRun())) {
            TStrings waiting;
            for (const auto& open : designer::OpenDesigners())
                if (open->Waiting())
                    waiting.push_back(ExtractFileName(open->GetFileName()));
            GiveUpAtTheRunsEnd(Format("The %s %s still waited for the design library, which was still being built",
                                      waiting.size() == 1 ? "form" : "forms", Join(waiting, ", ")));
        }
}
