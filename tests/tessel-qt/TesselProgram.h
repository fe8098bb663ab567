#pragma once

#include <chrono>

#include "tests/compiler/Workshop.h"

namespace ormic {

/// A program on Tessel, compiled by the IDE's compiler layer against the installed units and run offscreen.
class TesselProgram : public Workshop {
protected:
    /// What the program printed, then "still running" or its exit code where it did not end well.
    std::string RunProgram(std::string_view source) {
        Write("Program1.spr", source);
        const auto result = Compile("Program1.spr", "-FUunits -Facthreads");
        if (!result)
            return "not compiled:\n" + Join(Messages, "\n");
        // Standard error shares the pipe: the offscreen platform's remark on window sizes is none of the program's.
        // A program that went wrong would wait in its message box: it gets a while, not forever.
        TStrings lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto run = RunProcess(
            {{result->ExeFileName}},
            [&](std::string_view line) {
                if (!line.starts_with("This plugin does not support"))
                    lines.emplace_back(line);
            },
            [&] { return std::chrono::steady_clock::now() > deadline; });
        return Trim(Join(lines, "\n")) + (run.Cancelled       ? "\nstill running"
                                          : run.ExitCode == 0 ? ""
                                                              : Format("\nexit code %d", run.ExitCode));
    }
};

}  // namespace ormic
