#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Process.h"
#include "base/Threads.h"

namespace vorn {
class TPseudoTerminal;
}

namespace drossel {

/// The console of the user's program, with and without the debugger: each run gets a pseudo-terminal of its own,
/// read in the background. Text is what the current run printed, with "\n" for its line ends. The IDE's console is
/// offered as `Service<TProgramConsole>()` from InitProgramConsole to DoneProgramConsole; a program run while it is
/// not offered runs without one.
class TProgramConsole : public virtual IInterface {
public:
    TProgramConsole();
    ~TProgramConsole();

    /// A fresh terminal for a program that is about to start, and an empty text. Answers the device's name.
    /// Throws EOSError when the system has no terminal to give.
    std::string Begin();
    /// Types a line into the program's input. Throws when no program was started or the terminal refuses it.
    void SendLine(std::string_view line);
    /// Types the terminal's interrupt character, which interrupts the program as Ctrl+C does in a terminal. Nothing
    /// happens once the program's terminal is gone.
    void SendInterrupt();
    /// The program of that run ended: if the run is still the current one, a line that says how follows all that the
    /// program printed. Any thread.
    void Ended(unsigned run, std::string_view program, const TProgramEnd& end);
    /// For a program of the current run that the IDE does not debug: tells its end from the thread that watches it.
    /// The console may be gone by the time the program ends, even while the IDE is closing: the end is let go then.
    std::function<void(TProgramEnd)> EndTeller(std::string program);
    /// Counts the runs, so that news of an earlier one can be told from the current one's.
    unsigned CurrentRun() const { return FRun; }

    /// How many bytes the current run printed.
    size_t Size() const { return FSize; }
    /// Where the text that is kept begins: as a terminal's scrollback, only the newest `KeptBytes` or so of what
    /// a run printed are kept, so that a program that prints without end does not fill the memory. The text kept
    /// begins with a whole line, or with a whole character where no line ends in the oldest megabyte kept.
    size_t First() const { return FFirst; }
    /// Up to `count` bytes of what the current run printed, from `offset` on, or from `First()` where the offset lies
    /// before it.
    std::string Text(size_t offset = 0, size_t count = std::string::npos) const;

    static constexpr size_t KeptBytes = 4 << 20;
    bool Started() const { return FTerminal != nullptr; }

    /// A run began: the text was cleared.
    TEvent<> EvStarted;
    /// The program printed something.
    TEvent<> EvChanged;

private:
    /// On the main thread: what the reader gathered since it last posted.
    void TakePending();
    void StopReader();

    /// The reader gathers what the program prints while the main thread is busy, and posts once for all of it,
    /// so that a program that prints without pause never floods the main thread with calls.
    std::mutex FPendingLock;
    std::string FPending;
    /// How many bytes before FPending went unseen, as more than the console keeps came meanwhile, and the last of them.
    size_t FPendingSkipped = 0;
    char FLastSkipped = 0;
    /// How the program ended, told once all that it printed was read.
    std::string FEndLine;
    bool FPosted = false;
    std::atomic<unsigned> FRun = 0;

    std::unique_ptr<vorn::TPseudoTerminal> FTerminal;
    std::unique_ptr<TWorkerThread> FReader;  // reads FTerminal, so it goes first
    /// What the run printed from FFirst on, in pieces of about a megabyte: however much a program prints, what came
    /// before is never copied again, and the oldest piece goes once the rest hold `KeptBytes`.
    std::vector<std::string> FPieces;
    size_t FSize = 0;
    size_t FFirst = 0;
};

void InitProgramConsole();
void DoneProgramConsole();

}  // namespace drossel
