#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/Callbacks.h"
#include "compiler/CompResult.h"

namespace ormic {

/// The Pascal compiler. Options.h describes its command lines. It keeps a state for each project, with what that
/// project's last compile made and was made of. One thread at a time.
class TOrmic {
public:
    /// The callbacks must outlive it.
    explicit TOrmic(const TCallbacks& callbacks);
    ~TOrmic();

    /// Compiles what has changed. A failure is a message to the host, unless the host asked to stop, and answers
    /// nothing.
    std::optional<TCompResult> Compile(std::string_view options, std::string_view fileName, bool link);
    /// Whether compiling would make another output than the one that is there.
    bool ShouldCompile(std::string_view options, std::string_view fileName);
    /// Deletes the output and the compiled units.
    bool Clean(std::string_view options, std::string_view fileName);

    /// Each state forgets that it is up to date; for the second, each that uses packages.
    void ClearUnitCache();
    void ClearPackageCache();
    /// Lets go of what was read from the outputs.
    void FreeCompile();

    /// All that follows is about this state. Any number is one, which starts empty.
    void SetCompState(int state) { FCurrentState = state; }
    int CompState() const { return FCurrentState; }
    /// A state that knows nothing of its output reads what the last run of the IDE knew, if nothing that went into
    /// the output changed since. After the second, no state does so for as long as this compiler lives.
    void ClearCompState(int state);
    void ClearAllStates();
    /// A symbol file carries a state over to another run. These answer whether they succeeded.
    bool LoadCompState(const std::string& fileName);
    bool SaveCompState(const std::string& fileName);

    /// The run-time packages of the output that has this name, without directory and extension.
    TStrings GetPackagesUsed(std::string_view targetName) const;
    /// Where else to look for a source that is asked for by its bare name.
    void SetDebugDir(std::string_view directories) { FDebugDirectories = directories; }

    /// The sources count from 1, and 0 stands for none.
    int GetFileCount();
    int GetFileIndex(std::string_view fileName);
    std::string GetFileName(int index);
    /// The lines of a source that have code in the output, in order. On the main thread, with a host told of
    /// LinesRead, a line table not read yet is read aside: none are known until then.
    std::vector<int> GetSrcLines(int index);

private:
    struct TState;
    TState& State();
    /// The line table last read, kept while its file keeps its stamp: a Make that left the output as it was reads
    /// no debug information again.
    struct TReadLines;
    std::shared_ptr<const TReadLines> FLastLines;
    /// A line table on its way from another thread.
    struct TLinesAside;
    std::shared_ptr<TLinesAside> FLinesAside;
    /// The state's lines with code, from the line table of its output. With `aside`, a table that is not read yet is
    /// read on another thread, and this answers false until it is in.
    bool ReadLinesOf(TState& state, bool aside = false);
    void ReadLinesAside(const std::string& target, TFileStamp stamp);

    const TCallbacks& FCallbacks;
    std::map<int, std::shared_ptr<TState>> FStates;
    int FCurrentState = 0;
    bool FRecallsLastRun = true;
    std::string FDebugDirectories;
    /// Last, so that a read still running is waited for before what it reports to goes.
    std::vector<std::unique_ptr<TKeptJob>> FLineReads;
};

/// The file that compiling would make; empty for a unit. It reads the main source alone, and takes no compiler.
std::string TargetName(std::string_view options, std::string_view fileName, const TCallbacks& callbacks);

}  // namespace ormic
