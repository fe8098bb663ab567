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
    const uint64_t run = ++FRun;
    FReader = std::make_unique<TWorkerThread>(
        "program console", [this, run, terminal = FTerminal.get()](TWorkerThread& self) {
            while (!self.Terminated()) {
                const auto output = terminal->Read(ReadSlice);
                if (!output)
                    return;
                if (!output->empty())
                    Post(this, [this, run, text = *output] { Append(run, text); });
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

void TProgramConsole::Append(uint64_t run, std::string_view output) {
    if (run != FRun)
        return;  // printed by a program of an earlier run
    // The terminal ends lines with CR LF; the console shows plain lines.
    std::string text(output);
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
