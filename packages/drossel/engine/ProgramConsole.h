#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Object.h"
#include "base/Threads.h"

namespace vorn {
class TPseudoTerminal;
}

namespace drossel {

/// The console of the user's program, with and without the debugger: each run gets a pseudo-terminal of its own,
/// read in the background. Text holds what the current run printed, with "\n" for its line ends.
class TProgramConsole : public TObject {
public:
    TProgramConsole();
    ~TProgramConsole();

    /// A fresh terminal for a program that is about to start, and an empty text. Answers the device's name.
    /// Throws EOSError when the system has no terminal to give.
    std::string Begin();
    /// Types a line into the program's input. Throws when no program was started or the terminal refuses it.
    void SendLine(std::string_view line);

    const std::string& Text() const { return FText; }
    bool Started() const { return FTerminal != nullptr; }

    /// A run began: the text was cleared.
    TEvent<> EvStarted;
    /// The program printed something.
    TEvent<> EvChanged;

private:
    /// On the main thread: what the reader gathered since it last posted.
    void TakePending();

    /// The reader gathers what the program prints while the main thread is busy, and posts once for all of it,
    /// so that a program that prints without pause never floods the main thread with calls.
    std::mutex FPendingLock;
    std::string FPending;
    bool FPosted = false;

    std::unique_ptr<vorn::TPseudoTerminal> FTerminal;
    std::unique_ptr<TWorkerThread> FReader;  // reads FTerminal, so it goes first
    std::string FText;
};

/// The IDE's program console; none before the package is initialized, so that programs run without one.
TProgramConsole* ProgramConsole();
void InitProgramConsole();
void DoneProgramConsole();

}  // namespace drossel
