#include "drossel/engine/ProgramConsole.h"

#include <algorithm>

#include "base/Errors.h"
#include "debug-kernel/Terminal.h"

namespace drossel {
namespace {

std::unique_ptr<TProgramConsole> Console;

constexpr TMilliseconds ReadSlice{100};

}  // namespace

TProgramConsole::TProgramConsole() = default;

TProgramConsole::~TProgramConsole() {
    FReader.reset();
}

std::string TProgramConsole::Begin() {
    FReader.reset();
    FTerminal = std::make_unique<vorn::TPseudoTerminal>();
    FText.clear();
    {
        // The earlier run's reader has ended: what it left is not this run's.
        std::lock_guard lock(FPendingLock);
        FPending.clear();
    }
    FReader = std::make_unique<TWorkerThread>(
        "program console", [this, terminal = FTerminal.get()](TWorkerThread& self) {
            while (!self.Terminated()) {
                const auto output = terminal->Read(ReadSlice);
                if (!output)
                    return;
                if (output->empty())
                    continue;
                std::lock_guard lock(FPendingLock);
                FPending += *output;
                if (!std::exchange(FPosted, true))
                    Post(this, [this] { TakePending(); });
            }
        });
    EvStarted.Send();
    return FTerminal->SlaveName();
}

void TProgramConsole::SendLine(std::string_view line) {
    if (!FTerminal)
        throw Exception("No program has been started");
    FTerminal->Write(std::string(line) + "\n");
}

void TProgramConsole::TakePending() {
    std::string text;
    {
        std::lock_guard lock(FPendingLock);
        text = std::exchange(FPending, {});
        FPosted = false;
    }
    if (text.empty())
        return;
    // The terminal ends lines with CR LF; the console shows plain lines.
    std::erase(text, '\r');
    FText += text;
    EvChanged.Send();
}

TProgramConsole* ProgramConsole() {
    return Console.get();
}

void InitProgramConsole() {
    Console = std::make_unique<TProgramConsole>();
}

void DoneProgramConsole() {
    Console.reset();
}

}  // namespace drossel
