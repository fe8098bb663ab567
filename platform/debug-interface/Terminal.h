#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Threads.h"

namespace vorn {

/// A pseudo-terminal for a program of the user's: the program gets the device (SlaveName) as its controlling
/// terminal and standard streams, the IDE reads what it prints and types what the user types. Used with and without
/// the debugger (TProcessStart::Terminal, TProcessOptions::Terminal).
class TPseudoTerminal {
public:
    /// Throws EOSError.
    TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
    ~TPseudoTerminal();

    const std::string& SlaveName() const { return FSlaveName; }
    /// What the program printed: empty when the time ran out or after Interrupt, nothing when no program holds the
    /// terminal any more and all was read.
    std::optional<std::string> Read(TMilliseconds timeout);
    /// Ends the Read under way on another thread, and every later one, at once. For a reader that is to stop.
    void Interrupt();
    /// Throws EOSError.
    void Write(std::string_view bytes);

private:
    int FMaster = -1;
    /// Held open so that the terminal outlives a program that ends before the IDE has read all it printed.
    int FSlave = -1;
    std::string FSlaveName;
    /// Readable once Interrupt has been called.
    int FInterrupt = -1;
};

}  // namespace vorn
