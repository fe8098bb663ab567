#include "drossel/engine/ProgramConsole.h"

#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "debug-interface/Terminal.h"
#include "tavrin/services/IDEServices.h"

namespace drossel {
namespace {

tavrin::TOTAExtensionSlot ConsoleSlot;

constexpr TMilliseconds ReadSlice{100};
constexpr size_t PieceSize = 1 << 20;

}  // namespace

TProgramConsole::TProgramConsole() = default;

TProgramConsole::~TProgramConsole() {
    StopReader();
}

void TProgramConsole::StopReader() {
    if (!FReader)
        return;
    // Woken at once rather than at the end of its read, so that the next run starts without waiting for it.
    FReader->Terminate();
    FTerminal->Interrupt();
    FReader.reset();
}

std::string TProgramConsole::Begin() {
    StopReader();
    FTerminal = std::make_unique<vorn::TPseudoTerminal>();
    FPieces.clear();
    FSize = 0;
    FFirst = 0;
    {
        // The earlier run's reader has ended: what it left is not this run's.
        std::lock_guard lock(FPendingLock);
        FPending.clear();
        FPendingSkipped = 0;
        FEndLine.clear();
        ++FRun;
    }
    FReader =
        std::make_unique<TWorkerThread>("program console", [this, terminal = FTerminal.get()](TWorkerThread& self) {
            bool atLineStart = true;
            while (!self.Terminated()) {
                auto output = terminal->Read(ReadSlice);
                if (!output || output->empty()) {
                    // Nothing more to read: the program's last words are in, so the line on its end may follow.
                    std::lock_guard lock(FPendingLock);
                    if (!FEndLine.empty()) {
                        FPending += (atLineStart ? "" : "\n") + std::exchange(FEndLine, {});
                        atLineStart = true;
                        if (!std::exchange(FPosted, true))
                            Post(this, [this] { TakePending(); });
                    }
                }
                if (!output)
                    return;
                // The terminal ends lines with CR LF; the console shows plain lines.
                std::erase(*output, '\r');
                if (output->empty())
                    continue;
                atLineStart = output->back() == '\n';
                std::lock_guard lock(FPendingLock);
                FPending += *output;
                // While the main thread is busy, a program that prints without pause would fill the memory here:
                // what the console would not keep anyway goes at once. Cut once it holds twice the bound, each byte
                // is moved once more at most.
                if (FPending.size() > 2 * KeptBytes) {
                    const size_t skipped = FPending.size() - KeptBytes;
                    FPendingSkipped += skipped;
                    FLastSkipped = FPending[skipped - 1];
                    FPending.erase(0, skipped);
                }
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

void TProgramConsole::SendInterrupt() {
    if (!FTerminal)
        return;
    try {
        FTerminal->Write("\x03");
    } catch (const EOSError&) {
        // No program holds the terminal any more: there is nothing to interrupt.
    }
}

void TProgramConsole::Ended(unsigned run, std::string_view program, const TProgramEnd& end) {
    std::lock_guard lock(FPendingLock);
    if (run == FRun)
        FEndLine = Format("%s %s\n", ExtractFileName(program), DescribeEnd(end));
}

std::function<void(TProgramEnd)> TProgramConsole::EndTeller(std::string program) {
    // Made here, on the main thread: the watching thread must not reach the console itself, which may have been
    // freed by then, and only the main thread, which frees it, can tell whether it still is there.
    return [console = TWeak<TProgramConsole>(this), run = CurrentRun(), program = std::move(program)](TProgramEnd end) {
        Post(nullptr, [console, run, program, end] {
            if (TProgramConsole* alive = console.Get())
                alive->Ended(run, program, end);
        });
    };
}

void TProgramConsole::TakePending() {
    std::string text;
    size_t skipped = 0;
    // The last byte that goes, if any: what is kept then begins at the first whole line after it.
    std::optional<char> dropped;
    {
        std::lock_guard lock(FPendingLock);
        text = std::exchange(FPending, {});
        skipped = std::exchange(FPendingSkipped, 0);
        if (skipped > 0)
            dropped = FLastSkipped;
        FPosted = false;
    }
    if (text.empty() && skipped == 0)
        return;
    FSize += skipped + text.size();
    if (skipped > 0)
        FPieces.clear();
    std::string_view rest = text;
    if (rest.size() > KeptBytes) {
        FPieces.clear();
        dropped = rest[rest.size() - KeptBytes - 1];
        rest.remove_prefix(rest.size() - KeptBytes);
    }
    // A piece is filled before the next begins, also from output that gathered while the main thread was busy and
    // comes in one large chunk: no piece is larger than PieceSize, so the oldest going keeps what is kept within a
    // piece of the bound, and what came before is never copied again.
    while (!rest.empty()) {
        if (FPieces.empty() || FPieces.back().size() >= PieceSize)
            FPieces.emplace_back().reserve(PieceSize);
        const size_t taken = std::min(rest.size(), PieceSize - FPieces.back().size());
        FPieces.back() += rest.substr(0, taken);
        rest.remove_prefix(taken);
    }
    size_t kept = 0;
    for (const std::string& piece : FPieces)
        kept += piece.size();
    while (FPieces.size() > 1 && kept - FPieces.front().size() >= KeptBytes) {
        kept -= FPieces.front().size();
        if (!FPieces.front().empty())
            dropped = FPieces.front().back();
        FPieces.erase(FPieces.begin());
    }
    if (dropped && *dropped != '\n') {
        // Half a line, or half a character, is not kept: a line without end is kept from its first whole character.
        std::string& front = FPieces.front();
        size_t cut = front.find('\n');
        if (cut != std::string::npos) {
            ++cut;
        } else {
            cut = 0;
            while (cut < front.size() && (static_cast<unsigned char>(front[cut]) & 0xC0) == 0x80)
                ++cut;
        }
        front.erase(0, cut);
        kept -= cut;
        // A piece that ended with the line cut holds nothing more.
        if (front.empty() && FPieces.size() > 1)
            FPieces.erase(FPieces.begin());
    }
    FFirst = FSize - kept;
    EvChanged.Send();
}

std::string TProgramConsole::Text(size_t offset, size_t count) const {
    std::string text;
    size_t start = FFirst;
    for (const std::string& piece : FPieces) {
        if (count == 0)
            break;
        if (offset < start + piece.size()) {
            const size_t from = offset > start ? offset - start : 0;
            const size_t taken = std::min(count, piece.size() - from);
            text.append(piece, from, taken);
            count -= taken;
        }
        start += piece.size();
    }
    return text;
}

void InitProgramConsole() {
    ConsoleSlot.Add(New<TProgramConsole>());
}

void DoneProgramConsole() {
    ConsoleSlot.Remove();
}

}  // namespace drossel
