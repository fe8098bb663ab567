#include "base/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <tuple>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"

inline namespace tessel {
namespace {

constexpr TMilliseconds PollSlice(20);
constexpr int SignalExitBase = 128, CannotRunExit = 127;

std::vector<char*> CStrings(const TStrings& strings) {
    std::vector<char*> pointers;
    for (const auto& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

/// All that the child needs, prepared beforehand: between vfork and exec it may only make system calls.
struct TLaunch {
    explicit TLaunch(const TProcessOptions& options)
        : Options(options),
          Program(options.Arguments.empty() ? "" : FindProgram(options.Arguments.front())),
          Environment(options.Environment ? *options.Environment : EnvironmentBlock()) {}

    const TProcessOptions& Options;
    const std::string Program;
    const TStrings Environment;
    const std::vector<char*> ArgumentPointers = CStrings(Options.Arguments);
    const std::vector<char*> EnvironmentPointers = CStrings(Environment);
    int Input = -1;
    int Output = -1;
    bool Detached = false;
    volatile int Error = 0;
};

/// The same file under a number above those of the standard streams. Where this process has a standard stream closed,
/// the child's pipe or /dev/null can have that very number: a dup2 onto itself does nothing, and leaves the stream to
/// be closed as the program starts, and a dup2 onto it before its own loses it.
int AboveStandardStreams(int handle) {
    return handle <= STDERR_FILENO ? fcntl(handle, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : handle;
}

[[noreturn]] void BecomeProgram(TLaunch& launch) {
    setsid();
    // A program starts with every signal as its default has it, as from a terminal: an IDE started in the background
    // ignores Ctrl+C and its workers may block signals, and an ignored signal or the mask would pass on through exec.
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
        sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!launch.Detached)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto& options = launch.Options;
    if (!options.CoreDumps) {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &core);
    }
    const bool onTerminal = !options.Terminal.empty();
    const int device = open(onTerminal ? options.Terminal.c_str() : "/dev/null", O_RDWR | O_CLOEXEC);
    const int input = AboveStandardStreams(onTerminal || launch.Input < 0 ? device : launch.Input);
    const int output = AboveStandardStreams(onTerminal || launch.Output < 0 ? device : launch.Output);
    if (dup2(input, STDIN_FILENO) >= 0 && dup2(output, STDOUT_FILENO) >= 0 && dup2(output, STDERR_FILENO) >= 0 &&
        (options.Directory.empty() || chdir(options.Directory.c_str()) == 0))
        execve(launch.Program.c_str(), launch.ArgumentPointers.data(), launch.EnvironmentPointers.data());
    launch.Error = errno;
    _exit(CannotRunExit);
}

/// Held shared while a child is between vfork and its program, exclusively while a program file is written.
std::shared_mutex& SpawnLock() {
    static std::shared_mutex lock;
    return lock;
}

pid_t Spawn(TLaunch& launch) {
    std::shared_lock spawning(SpawnLock());
    const pid_t child = vfork();
    if (child == 0)
        BecomeProgram(launch);
    const int error = child < 0 ? errno : launch.Error;
    if (error == 0)
        return child;
    if (child > 0)
        waitpid(child, nullptr, 0);
    const auto& arguments = launch.Options.Arguments;
    throw EOSError(Format("Cannot run \"%s\"", arguments.empty() ? "" : arguments.front()), error);
}

bool WaitReadable(int handle, TMilliseconds timeout) {
    pollfd request{handle, POLLIN};
    const int milliseconds = timeout == Forever ? -1 : static_cast<int>(std::min<int64_t>(timeout.count(), INT_MAX));
    return TEMP_FAILURE_RETRY(poll(&request, 1, milliseconds)) > 0;
}

void Close(int& handle) {
    if (handle >= 0)
        close(std::exchange(handle, -1));
}

/// Hands over the complete lines at the start of the text and removes them.
void EmitLines(std::string& text, const std::function<void(std::string_view)>& onLine) {
    size_t done = 0;
    for (size_t end; (end = text.find('\n', done)) != text.npos; done = end + 1) {
        const auto line = std::string_view(text).substr(done, end - done);
        onLine(line.substr(0, line.size() - line.ends_with('\r')));
    }
    text.erase(0, done);
}

/// Reads up to ProgramChunk bytes at `at` into `chunk`; false at the end of the file.
bool ReadChunk(int handle, const std::string& fileName, std::string& chunk, off_t at) {
    chunk.resize(ProgramChunk);
    size_t count = 0;
    while (count < chunk.size()) {
        const ssize_t read = TEMP_FAILURE_RETRY(pread(handle, &chunk[count], chunk.size() - count, at + off_t(count)));
        if (read < 0)
            throw EOSError(Format("Cannot read '%s'", fileName), errno);
        if (read == 0)
            break;
        count += size_t(read);
    }
    chunk.resize(count);
    return count > 0;
}

/// Makes `change` to the program open as `handle`, a chunk at a time, each after the bytes that the change may look
/// back at, as changed already, and writes back only the bytes that it changed.
void ChangeProgramInPlace(int handle, const std::string& built, const std::string& fileName,
                          const std::function<void(std::string& image)>& change) {
    std::string piece, chunk, before;
    for (off_t at = 0; ReadChunk(handle, built, chunk, at); at += off_t(chunk.size())) {
        const off_t start = at - off_t(piece.size());
        piece += chunk;
        before = piece;
        change(piece);
        if (piece.size() != before.size())
            throw Exception(Format("The program '%s' changed its size", fileName));
        for (size_t from = 0; from < piece.size();) {
            from = size_t(
                std::mismatch(before.begin() + ptrdiff_t(from), before.end(), piece.begin() + ptrdiff_t(from)).first -
                before.begin());
            const size_t end = from == piece.size()
                                   ? from
                                   : size_t(std::mismatch(piece.begin() + ptrdiff_t(from), piece.end(),
                                                          before.begin() + ptrdiff_t(from), std::not_equal_to<>())
                                                .first -
                                            piece.begin());
            // A write may take fewer bytes than it was given, or be interrupted before it took any.
            for (; from < end;) {
                const ssize_t written =
                    TEMP_FAILURE_RETRY(pwrite(handle, &piece[from], end - from, start + off_t(from)));
                if (written <= 0)
                    throw EOSError(Format("Cannot write '%s'", built), written < 0 ? errno : EIO);
                from += size_t(written);
            }
        }
        piece.erase(0, piece.size() - std::min(piece.size(), ProgramChangeReach));
    }
}

}  // namespace

void WriteProgramFile(const std::string& fileName, std::string_view image) {
    std::unique_lock writing(SpawnLock());
    // No child may start meanwhile, so nothing here waits for the disk.
    TSafeFileStream file(fileName);
    file.Write(image);
    close(file.CommitWithoutWaiting());
}

void MoveProgramFile(const std::string& built, const std::string& fileName,
                     const std::function<void(std::string& image)>& change) {
    // A rename would replace a program that a save may not, such as a read-only one: what a save refuses is refused.
    TSafeFileStream::CheckSavable(fileName);
    struct stat target{};
    const bool exists = lstat(fileName.c_str(), &target) == 0;
    {
        std::unique_lock writing(SpawnLock());
        // No child may start while the file is open for writing, as WriteProgramFile has it.
        const int handle = open(built.c_str(), O_RDWR | O_CLOEXEC);
        if (handle < 0)
            throw EOSError(Format("Cannot open '%s'", built), errno);
        TFinally closing([handle] { close(handle); });
        ChangeProgramInPlace(handle, built, fileName, change);
        if (!exists || !S_ISLNK(target.st_mode)) {
            // The program keeps the owner, where it may, and the mode of the one it replaces, as a save does.
            if (exists) {
                std::ignore = fchown(handle, target.st_uid, target.st_gid);  // Only root may give a file away.
                fchmod(handle, target.st_mode & 07777);
            }
            if (rename(built.c_str(), fileName.c_str()) == 0)
                return;
            if (errno != EXDEV)
                throw EOSError(Format("Cannot replace '%s'", fileName), errno);
        }
        // Written out as WriteProgramFile does, a chunk at a time.
        TSafeFileStream file(fileName);
        std::string chunk;
        for (off_t at = 0; ReadChunk(handle, built, chunk, at); at += off_t(chunk.size()))
            file.Write(chunk);
        close(file.CommitWithoutWaiting());
    }
    DeleteFile(built);
}

TChildProcess::TChildProcess(const TProcessOptions& options) {
    // The input is a socket, because writing to a pipe that nobody reads would raise a signal.
    int input[] = {-1, -1}, output[] = {-1, -1};
    TFinally closeUnused([&] {
        for (int* handle : {&input[0], &input[1], &output[0], &output[1]})
            Close(*handle);
    });
    if (pipe2(output, O_CLOEXEC) != 0 ||
        (options.PipeInput && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0))
        throw EOSError("Cannot create a pipe", errno);

    TLaunch launch(options);
    launch.Input = input[0];
    launch.Output = output[1];
    FId = Spawn(launch);
    FInput = std::exchange(input[1], -1);
    FOutput = std::exchange(output[0], -1);
}

struct TChildProcess::TEndWatch {
    explicit TEndWatch(pid_t child)
        : Thread([this, child] {
              NameCurrentThread("child end watch");
              siginfo_t info{};
              TEMP_FAILURE_RETRY(waitid(P_PID, child, &info, WEXITED | WNOWAIT));
              Ended.Set();
          }) {}
    ~TEndWatch() { Thread.join(); }

    TSignal Ended;
    std::thread Thread;
};

TChildProcess::~TChildProcess() {
    Kill();
    // The watch waits for the child without reaping it, so that its id stays ours until the child is reaped here.
    FEndWatch.reset();
    TEMP_FAILURE_RETRY(waitpid(FId, nullptr, 0));
    Close(FInput);
    Close(FOutput);
}

std::optional<std::string> TChildProcess::Read(TMilliseconds timeout) {
    if (!WaitReadable(FOutput, timeout))
        return "";
    char buffer[1 << 16];
    const ssize_t count = TEMP_FAILURE_RETRY(read(FOutput, buffer, sizeof buffer));
    return count > 0 ? std::optional(std::string(buffer, count)) : std::nullopt;
}

void TChildProcess::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(send(FInput, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (written < 0)
            throw EOSError("Cannot write to the program", errno);
        bytes.remove_prefix(written);
    }
}

void TChildProcess::CloseInput() {
    Close(FInput);
}

void TChildProcess::SendSignal(int signal) {
    kill(FId, signal);
}

void TChildProcess::Kill() {
    kill(-FId, SIGKILL);
}

bool TChildProcess::WaitForEnd(TMilliseconds timeout) {
    if (int watch = static_cast<int>(syscall(SYS_pidfd_open, FId, 0)); watch >= 0) {
        const bool ended = WaitReadable(watch, timeout);
        Close(watch);
        return ended;
    }
    // Old kernels and some containers refuse to watch a process through a file, where the poll of none slept the
    // whole time however soon the child ended.
    TEndWatch* endWatch = nullptr;
    {
        const std::scoped_lock lock(FEndWatchMutex);
        if (!FEndWatch)
            FEndWatch = std::make_unique<TEndWatch>(FId);
        endWatch = FEndWatch.get();
    }
    return endWatch->Ended.Wait(timeout);
}

std::optional<int> TChildProcess::Wait(TMilliseconds timeout) {
    if (timeout != Forever && timeout > TMilliseconds::zero())
        WaitForEnd(timeout);
    // Only the destructor reaps the child, so that its id cannot pass to another process while we may still signal it.
    siginfo_t info{};
    TEMP_FAILURE_RETRY(waitid(P_PID, FId, &info, WEXITED | WNOWAIT | (timeout == Forever ? 0 : WNOHANG)));
    if (info.si_pid == 0)
        return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : SignalExitBase + info.si_status;
}

TProcessResult RunProcess(const TProcessOptions& options, const std::function<void(std::string_view)>& onLine,
                          const std::function<bool()>& cancelled) {
    TChildProcess child(options);
    TProcessResult result;
    std::optional<int> exitCode;
    // Something that the program left running may hold the pipe open, so the program's end counts, not the output's.
    for (bool drained = false; !(exitCode && drained);) {
        CheckSynchronize();
        if (!result.Cancelled && cancelled && cancelled()) {
            result.Cancelled = true;
            child.Kill();
        }
        exitCode = child.Wait(TMilliseconds(0));
        const auto output = child.Read(exitCode ? TMilliseconds(0) : PollSlice);
        drained = !output || output->empty();
        if (!output)
            exitCode = child.Wait(PollSlice);
        result.Output += output.value_or("");
        if (onLine)
            EmitLines(result.Output, onLine);
    }
    if (onLine && !result.Output.empty())
        onLine(std::exchange(result.Output, {}));
    result.ExitCode = *exitCode;
    return result;
}

namespace {

/// The programs run in the background; the threads of those that have ended are let go when the next one starts.
/// What still runs when the process ends is cancelled, which kills the program.
struct TBackgroundRuns {
    std::mutex Mutex;
    std::list<TWorkerThread> Threads;
};

TBackgroundRuns& BackgroundRuns() {
    static TBackgroundRuns runs;
    return runs;
}

}  // namespace

void RunProcessInBackground(const TObject* receiver, TProcessOptions options,
                            std::function<void(const TProcessResult* result, int errorCode)> ended) {
    auto& runs = BackgroundRuns();
    const std::lock_guard lock(runs.Mutex);
    runs.Threads.remove_if([](const TWorkerThread& thread) { return thread.Finished(); });
    runs.Threads.emplace_back(
        "background run", [receiver, options = std::move(options), ended = std::move(ended)](TWorkerThread& thread) {
            std::optional<TProcessResult> result;
            int errorCode = 0;
            try {
                result = RunProcess(options, {}, [&thread] { return thread.Terminated(); });
            } catch (const EOSError& error) {
                errorCode = error.ErrorCode();
            }
            if (thread.Terminated() || !ended)
                return;
            Post(receiver,
                 [ended, result = std::move(result), errorCode] { ended(result ? &*result : nullptr, errorCode); });
        });
}

std::string DescribeEnd(const TProgramEnd& end) {
    if (end.Signal == UnknownSignal)
        return "ended";
    return end.Signal ? Format("killed by signal %d", end.Signal) : Format("exited with code %d", end.ExitCode);
}

int SignalNumber(std::string_view name) {
    for (int signal = 1; signal < NSIG; ++signal)
        if (const char* abbreviation = sigabbrev_np(signal); abbreviation && Concat({"SIG", abbreviation}) == name)
            return signal;
    return 0;
}

void StartDetached(const TProcessOptions& options, std::function<void(TProgramEnd)> ended) {
    TLaunch launch(options);
    launch.Detached = true;
    std::thread([child = Spawn(launch), ended = std::move(ended)] {
        int status = 0;
        if (TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) != child || !ended)
            return;
        ended(WIFSIGNALED(status) ? TProgramEnd{.Signal = WTERMSIG(status)}
                                  : TProgramEnd{.ExitCode = WEXITSTATUS(status)});
    }).detach();
}

std::string FindProgram(std::string_view name) {
    if (ContainsStr(name, "/"))
        return FileExists(name) ? ExpandFileName(name) : "";
    for (const auto& directory : SplitList(GetEnvironmentVariable("PATH"), ':'))
        if (auto path = ExpandFileName(name, directory); FileExists(path) && access(path.c_str(), X_OK) == 0)
            return path;
    return {};
}

TStrings SplitCommandLine(std::string_view commandLine) {
    TStrings arguments;
    enum class TQuote { None, Single, Double } quote = TQuote::None;
    bool inArgument = false;
    const auto append = [&](char c) {
        if (!std::exchange(inArgument, true))
            arguments.emplace_back();
        if (c)
            arguments.back() += c;
    };
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        const bool hasNext = i + 1 < commandLine.size();
        switch (quote) {
            case TQuote::Single:
                if (c == '\'')
                    quote = TQuote::None;
                else
                    append(c);
                break;
            case TQuote::Double:
                if (c == '"')
                    quote = TQuote::None;
                else if (c == '\\' && hasNext &&
                         std::string_view("$`\"\\").find(commandLine[i + 1]) != std::string_view::npos)
                    append(commandLine[++i]);
                else
                    append(c);
                break;
            case TQuote::None:
                if (IsBlank(c)) {
                    inArgument = false;
                } else if (c == '\'' || c == '"') {
                    append(0);  // '' is an empty argument
                    quote = c == '"' ? TQuote::Double : TQuote::Single;
                } else if (c == '\\' && hasNext) {
                    append(commandLine[++i]);
                } else {
                    append(c);
                }
                break;
        }
    }
    return arguments;
}

}  // namespace tessel
