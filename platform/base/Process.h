#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {

struct TProcessOptions {
    /// The program, looked up in PATH unless it holds a "/", and its arguments. No shell reads them.
    TStrings Arguments;
    std::string Directory;
    /// "NAME=value" entries. The IDE's variables (`EnvironmentBlock`) when left out.
    std::optional<TStrings> Environment;
    /// Without it the child's standard input is empty.
    bool PipeInput = false;
    /// A terminal device to become the child's controlling terminal and its three standard streams.
    std::string Terminal;
    /// Whether the child, and what it starts, may write a core file when it crashes.
    bool CoreDumps = true;
};

/// A child in a process group of its own, with standard output and error in one pipe. The group is killed when the
/// object is destroyed, and the child also when the thread that started it ends. One thread may read while another
/// writes or kills.
class TChildProcess {
public:
    /// Throws EOSError when the program cannot be started.
    explicit TChildProcess(const TProcessOptions& options);
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    int Id() const { return FId; }

    /// The next output: empty when the time ran out, nothing when the output has ended.
    std::optional<std::string> Read(TMilliseconds timeout = Forever);
    /// Throws EOSError when the child no longer reads.
    void Write(std::string_view bytes);
    void CloseInput();

    void SendSignal(int signal);
    /// Ends the child and all that it started.
    void Kill();
    /// The exit code (128 + the signal that ended it), or nothing when the time ran out. A timed wait ends as the
    /// child does, also where the system cannot watch a process through a file (`pidfd_open`); it is for workers.
    std::optional<int> Wait(TMilliseconds timeout = Forever);

private:
    /// Set when the child has ended, by a thread that waits for it: where `pidfd_open` is refused, a timed wait waits
    /// on this. Made at the first such wait, and joined before the child is reaped.
    struct TEndWatch;

    bool WaitForEnd(TMilliseconds timeout);

    int FId = -1;
    int FInput = -1;
    int FOutput = -1;
    std::mutex FEndWatchMutex;
    std::unique_ptr<TEndWatch> FEndWatch;
};

struct TProcessResult {
    int ExitCode = 0;
    bool Cancelled = false;
    /// Empty when the lines went to a handler.
    std::string Output;
};

/// Runs a program to its end, handing over each line of output as it comes. `cancelled` is asked every 20 ms, and
/// kills the program by answering true. On the main thread it keeps serving Synchronize.
TProcessResult RunProcess(const TProcessOptions& options, const std::function<void(std::string_view)>& onLine = {},
                          const std::function<bool()>& cancelled = {});

/// Runs a program to its end on a thread of its own, then hands its result to `ended` on the main thread, or nothing
/// and the error code when it could not be started. The call is dropped if the receiver has died by then. A program
/// that still runs when this process ends is killed.
void RunProcessInBackground(const TObject* receiver, TProcessOptions options,
                            std::function<void(const TProcessResult* result, int errorCode)> ended);

/// How a program ended: with an exit code, or killed by a signal.
struct TProgramEnd {
    int ExitCode = 0;
    /// 0 when it exited.
    int Signal = 0;
};
/// The signal of a program that was ended by one that nobody named.
inline constexpr int UnknownSignal = -1;
/// "exited with code 0", "killed by signal 11", "ended".
std::string DescribeEnd(const TProgramEnd& end);
/// The number of a signal by its name ("SIGSEGV"), or 0.
int SignalNumber(std::string_view name);

/// Starts a program that may outlive this one, such as a viewer that the user asked for. `ended` is called on a
/// thread of its own when the program has ended.
void StartDetached(const TProcessOptions& options, std::function<void(TProgramEnd)> ended = {});

/// Writes a program file that may be run as soon as it is written. No child is being started meanwhile: a child
/// started while the file is open for writing holds it open until its own program runs, and a run of the file in
/// that moment would fail as "Text file busy". The file takes its name whole, at once, without waiting for its bytes
/// to reach the disk: it is a build's output, which a build makes again.
void WriteProgramFile(const std::string& fileName, std::string_view image);
/// How many bytes of a program MoveProgramFile reads and changes at a time, and how many bytes before them a change
/// may look back at.
constexpr size_t ProgramChunk = size_t(1) << 20;
constexpr size_t ProgramChangeReach = size_t(64) << 10;
/// Puts the program that a tool has just written at `built` in place as `fileName`, with `change` made to its bytes
/// first: in `built` itself, writing back only the bytes that changed, then by a rename where both lie on one file
/// system and `fileName` is no symbolic link; else by writing it out as WriteProgramFile does. `built` is gone after.
/// The change is made a chunk of ProgramChunk bytes at a time, each given after the ProgramChangeReach bytes before
/// it as changed already; it keeps their number, and finds nothing more to change in what it changed. A change that
/// fails leaves `built` with the chunks changed before.
void MoveProgramFile(const std::string& built, const std::string& fileName,
                     const std::function<void(std::string& image)>& change);

/// The full path of a program, or nothing.
std::string FindProgram(std::string_view name);
/// Splits into words as a shell would, without expanding anything: blanks part words outside quotes, single quotes
/// keep all they hold, double quotes keep all but a backslash before $ ` " or \, and outside quotes a backslash
/// keeps the next character.
TStrings SplitCommandLine(std::string_view commandLine);

}  // namespace tessel
