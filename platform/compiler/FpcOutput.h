#pragma once

#include <set>

#include "base/Text.h"
#include "compiler/Callbacks.h"

namespace ormic {

class TStage;
struct TSourceSet;

/// Turns what fpc prints into messages and progress for the host.
class TFpcOutput {
public:
    /// What fpc must be told for its output to be read.
    static constexpr const char* Switches[] = {"-l-", "-veiqb"};

    TFpcOutput(const TSourceSet& sources, const TStage& stage, const TCallbacks& callbacks)
        : FSources(sources), FStage(stage), FCallbacks(callbacks) {}

    void ReadLine(std::string_view line);
    /// Whether the host wants the compile stopped. Gives it a turn.
    bool Cancelled();
    /// Sees to it that a failure has a message, and answers whether all went well.
    bool Finish(int exitCode);

    /// The lines that fpc compiled: each source once while it runs, and at its end the count that it gives itself,
    /// which has the include files too.
    int TotalLines() const { return FProgress.TotalLines; }
    /// The sources that fpc compiled though they are not of the set.
    const TStrings& OtherSources() const { return FOtherSources; }

private:
    void ReadInformation(int code, std::string_view text);
    void Report(TMessage message);
    void ReportToolOutput();

    const TSourceSet& FSources;
    const TStage& FStage;
    const TCallbacks& FCallbacks;

    TProgress FProgress;
    bool FCancelled = false, FFailed = false;
    /// What the linker and its kin have said, which matters only if they fail.
    TStrings FToolOutput;
    TStrings FOtherSources;
    /// fpc compiles a unit again where a unit that it uses uses it in turn: the lines count once.
    std::set<std::string> FCompiled;
};

}  // namespace ormic
