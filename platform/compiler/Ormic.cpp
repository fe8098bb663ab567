#include "compiler/Ormic.h"

#include <unistd.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "compiler/Compilation.h"
#include "compiler/LinkedFile.h"
#include "compiler/Stage.h"

namespace ormic {
namespace {

constexpr char SymbolFileSignature[] = "Orvo symbols 1";

/// What a successful compile left.
struct TOutput {
    std::string Target;
    /// That of the compilation, with the time of the target and of the other sources. 0 when it is not to be trusted.
    THash Hash = 0;
    TStrings Sources, OtherSources, Packages;
    /// The options of the sources, and their summary, so that the next run tells without reading them whether they
    /// changed.
    TStrings Gathered;

    THash HashWith(const TCompilation& compilation) const {
        THash hash = compilation.Hash() + FileAge(Target);
        for (const auto& source : OtherSources)
            hash += FileAge(source);
        return hash;
    }
    bool IsUpToDate(const TCompilation& compilation) const {
        return Hash != 0 && compilation.Sources().Errors.empty() && Hash == HashWith(compilation);
    }
};

constexpr std::pair<char, TStrings TOutput::*> SavedLists[] = {
    {'S', &TOutput::Sources}, {'O', &TOutput::OtherSources}, {'P', &TOutput::Packages}, {'G', &TOutput::Gathered}};

// The signature, the target, the hash, a line for each item of the lists with the list's letter in front, and a dot.
std::string TextOf(const TOutput& output) {
    std::string text = Format("%s\n%s\n$%x\n", SymbolFileSignature, output.Target, output.Hash);
    for (const auto& [letter, list] : SavedLists)
        for (const auto& item : output.*list)
            text += letter + item + "\n";
    return text + ".\n";
}

std::optional<TOutput> OutputOf(std::string_view text) {
    const TStrings lines = SplitLines(text);
    if (lines.size() < 4 || lines[0] != SymbolFileSignature || lines.back() != ".")
        return std::nullopt;
    TOutput output{lines[1], std::strtoull(lines[2].c_str() + lines[2].starts_with('$'), nullptr, 16)};
    for (const auto& line : std::span(lines).subspan(3))
        for (const auto& [letter, list] : SavedLists)
            if (line.starts_with(letter))
                (output.*list).push_back(line.substr(1));
    return output;
}

TStrings SummaryOf(const TCompilation::TGathered& gathered) {
    TStrings summary = gathered.Sources->Summary();
    if (summary.empty() || gathered.Options.find_first_of("\r\n") != gathered.Options.npos)
        return {};
    summary.insert(summary.begin(), gathered.Options);
    return summary;
}

TCompilation::TGathered GatheredOf(const TStrings& summary) {
    if (summary.empty())
        return {};
    auto sources = TSourceSet::Recall({summary.begin() + 1, summary.end()});
    if (!sources)
        return {};
    return {summary.front(), std::make_shared<const TSourceSet>(std::move(*sources))};
}

/// Whatever the work throws becomes a fatal message.
template <class F>
auto Reporting(const TCallbacks& callbacks, F work) -> decltype(work()) {
    try {
        return work();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        callbacks.Msg({TMessageKind::Fatal, 0, error.what()});
    }
    return {};
}

/// What each source was when the output was built, so that lines of an older output are taken only for a source
/// that has not changed since.
using TSourceHashes = std::map<std::string, THash>;

THash HashOf(const std::shared_ptr<const TSourceHashes>& hashes, const std::string& fileName) {
    if (!hashes)
        return 0;
    const auto found = hashes->find(fileName);
    return found == hashes->end() ? 0 : found->second;
}

}  // namespace

struct TOrmic::TReadLines {
    std::string FileName;
    TFileStamp Stamp;
    std::shared_ptr<const TLineTable> Table;
    /// Null when they are not known.
    std::shared_ptr<const TSourceHashes> Hashes;
};

struct TOrmic::TLinesAside {
    const std::string FileName;
    const TFileStamp Stamp;
    std::mutex Mutex;
    /// Null until it is read.
    std::shared_ptr<const TLineTable> Table;

    std::shared_ptr<const TLineTable> Read() {
        const std::lock_guard lock(Mutex);
        return Table;
    }
};

struct TOrmic::TState : std::enable_shared_from_this<TState> {
    TOutput Output;
    /// Where the output is known to be up to date across runs; empty until a compilation names it.
    std::string MadeFile;
    /// The sources of the last compilation, which the next one takes if none of them changed.
    TCompilation::TGathered Gathered;
    /// Both are made on first use.
    std::optional<TStage> Stage;
    std::shared_ptr<const TLineTable> Lines;
    /// Of the sources of the output, where this run built it.
    std::shared_ptr<const TSourceHashes> Hashes;

    void Record(const TCompilation& compilation, const TStrings& otherSources) {
        Output.Target = compilation.Target();
        Output.Packages = compilation.Sources().Packages;
        Output.Sources.clear();
        auto hashes = std::make_shared<TSourceHashes>();
        for (const auto& [name, file] : compilation.Sources().Files)
            if (file.Lines > 0) {
                Output.Sources.push_back(name);
                hashes->emplace(name, file.Hash);
            }
        Hashes = std::move(hashes);
        for (const auto& source : otherSources)
            if (std::ranges::count(Output.OtherSources, source) == 0)
                Output.OtherSources.push_back(source);
        Output.Hash = Output.HashWith(compilation);
        Output.Gathered = SummaryOf(compilation.Gathered());
        Lines.reset();
        // The next run of the IDE starts from here. Without the file it compiles once more, which is harmless; so
        // the build does not wait for the disk. The file takes its name after the output has taken its own, an order
        // that the file system keeps, so it never claims an output that a power cut lost.
        try {
            if (!MadeFile.empty()) {
                TSafeFileStream made(MadeFile);
                made.Write(TextOf(Output));
                close(made.CommitWithoutWaiting());
            }
        } catch (const Exception&) {
        }
    }

    /// What an earlier run knew of the output, if this run knows nothing of it yet and may ask. The hash decides
    /// whether it still holds: a changed source, option, target or compiler makes it another.
    void Recall(const TCompilation& compilation, bool fromLastRun) {
        const std::string made = compilation.MadeFile();
        if (made.empty() || made == MadeFile)
            return;
        MadeFile = made;
        if (!fromLastRun || Output.Hash != 0 || !FileExists(made))
            return;
        try {
            if (auto known = OutputOf(ReadFile(made)); known && known->Target == compilation.Target()) {
                Output = std::move(*known);
                Lines.reset();
                Hashes.reset();
            }
        } catch (const Exception&) {
        }
    }

    /// What the last run knew of the sources, if this run has not gathered them yet and may ask: a Make that finds
    /// nothing changed reads none of them.
    void RecallSources(std::string_view options, std::string_view fileName, const TCallbacks& callbacks,
                       bool fromLastRun) {
        if (!fromLastRun || Gathered.Sources || Output.Hash != 0)
            return;
        try {
            const std::string mainSource = ExpandFileName(fileName);
            const TOptions parsed(options, ExtractFileDir(mainSource));
            const std::string target =
                FindTarget(TSourceSet(mainSource, parsed, callbacks, TSourceSet::TDepth::MainSource), parsed);
            const std::string made = MadeFileOf(target, parsed);
            if (made.empty() || !FileExists(made))
                return;
            if (auto known = OutputOf(ReadFile(made)); known && known->Target == target)
                Gathered = GatheredOf(known->Gathered);
        } catch (const Exception&) {
        }
    }

    /// Not up to date any more, in this run or the next.
    void Forget() {
        Output.Hash = 0;
        Gathered = {};
        if (!MadeFile.empty())
            DeleteFile(MadeFile);
    }
};

TOrmic::TOrmic(const TCallbacks& callbacks) : FCallbacks(callbacks) {}
TOrmic::~TOrmic() = default;

TOrmic::TState& TOrmic::State() {
    auto& state = FStates[FCurrentState];
    if (!state)
        state = std::make_shared<TState>();
    return *state;
}

std::optional<TCompResult> TOrmic::Compile(std::string_view options, std::string_view fileName, bool link) {
    return Reporting(FCallbacks, [&]() -> std::optional<TCompResult> {
        // The host may clear states from its callbacks, or choose another.
        const auto state = State().shared_from_this();
        if (link)
            state->RecallSources(options, fileName, FCallbacks, FRecallsLastRun);
        std::optional<TCompilation> recalled(std::in_place, options, fileName, FCallbacks, &state->Gathered);
        TCompResult result = recalled->ExpectedResult();
        link = link && !recalled->Target().empty();
        if (link)
            state->Recall(*recalled, FRecallsLastRun);
        const bool upToDate = link && !recalled->ForcesBuild() && state->Output.IsUpToDate(*recalled);
        // What an earlier run kept holds no files: a compile gathers them.
        if (!upToDate && recalled->Sources().Recalled)
            recalled.emplace(options, fileName, FCallbacks);
        const TCompilation& compilation = *recalled;
        state->Gathered = compilation.Gathered();

        if (!upToDate) {
            const auto outcome = compilation.Run(state->Stage ? *state->Stage : state->Stage.emplace(), link);
            if (!outcome)
                return {};
            result.TotalLines = outcome->TotalLines;
            if (link)
                state->Record(compilation, outcome->OtherSources);
        }
        if (link) {
            ReadSizes(result.ExeFileName, result);
            // The editor's marks ask for the lines once the build has ended. A host that is told when they come has
            // them read aside, so that the build's end, and the debugger's start of the program after it, do not
            // wait for a table that grows with the units; another reads them here, on the compiling thread.
            ReadLinesOf(*state, static_cast<bool>(FCallbacks.LinesRead));
        }
        FCallbacks.Progress({TProgressKind::Done, std::string(fileName), 0, result.TotalLines});
        return result;
    });
}

bool TOrmic::ShouldCompile(std::string_view options, std::string_view fileName) {
    State().RecallSources(options, fileName, FCallbacks, FRecallsLastRun);
    const TCompilation compilation(options, fileName, FCallbacks, &State().Gathered);
    State().Gathered = compilation.Gathered();
    State().Recall(compilation, FRecallsLastRun);
    return !State().Output.IsUpToDate(compilation);
}

bool TOrmic::Clean(std::string_view options, std::string_view fileName) {
    return Reporting(FCallbacks, [&] {
        ClearCompState(FCurrentState);
        TCompilation(options, fileName, FCallbacks).Clean();
        return true;
    });
}

void TOrmic::ClearUnitCache() {
    for (auto& [number, state] : FStates)
        state->Forget();
}

void TOrmic::ClearPackageCache() {
    for (auto& [number, state] : FStates)
        if (!state->Output.Packages.empty())
            state->Forget();
}

void TOrmic::FreeCompile() {
    for (auto& [number, state] : FStates)
        state->Lines.reset();
    FLastLines.reset();
    FLinesAside.reset();
}

void TOrmic::ClearCompState(int state) {
    FStates.erase(state);
}
void TOrmic::ClearAllStates() {
    FStates.clear();
    FRecallsLastRun = false;
}

bool TOrmic::SaveCompState(const std::string& fileName) {
    try {
        FCallbacks.WriteFile(fileName, TextOf(State().Output));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TOrmic::LoadCompState(const std::string& fileName) {
    std::optional<TOutput> output;
    try {
        output = OutputOf(FCallbacks.ReadFile(fileName).value_or(""));
    } catch (const Exception&) {
        return false;
    }
    if (!output)
        return false;
    State().Output = std::move(*output);
    State().Lines.reset();
    State().Hashes.reset();
    return true;
}

TStrings TOrmic::GetPackagesUsed(std::string_view targetName) const {
    for (const auto& [number, state] : FStates)
        if (ExtractFileStem(state->Output.Target) == targetName)
            return state->Output.Packages;
    return {};
}

int TOrmic::GetFileCount() {
    return static_cast<int>(State().Output.Sources.size());
}

int TOrmic::GetFileIndex(std::string_view fileName) {
    const TStrings& sources = State().Output.Sources;
    const std::string name = IsAbsolutePath(fileName) ? std::string(fileName) : FileSearch(fileName, FDebugDirectories);
    const auto found = std::ranges::find_if(sources, [&](const std::string& source) {
        return name.empty() ? ExtractFileName(source) == fileName : source == name;
    });
    return found == sources.end() ? 0 : static_cast<int>(found - sources.begin()) + 1;
}

std::string TOrmic::GetFileName(int index) {
    return index < 1 || index > GetFileCount() ? std::string() : State().Output.Sources[index - 1];
}

bool TOrmic::ReadLinesOf(TState& state, bool aside) {
    if (state.Lines)
        return true;
    const std::string& target = state.Output.Target;
    const TFileStamp stamp = DiskStamp(target);
    if (!FLastLines || FLastLines->FileName != target || FLastLines->Stamp != stamp) {
        const bool onItsWay = FLinesAside && FLinesAside->FileName == target && FLinesAside->Stamp == stamp;
        auto table = onItsWay ? FLinesAside->Read() : nullptr;
        if (!table && aside) {
            if (!onItsWay)
                ReadLinesAside(target, stamp);
            return false;
        }
        if (!table)
            table = std::make_shared<const TLineTable>(ReadLineTable(target));
        FLastLines = std::make_shared<const TReadLines>(target, stamp, std::move(table), state.Hashes);
    }
    state.Lines = FLastLines->Table;
    return true;
}

void TOrmic::ReadLinesAside(const std::string& target, TFileStamp stamp) {
    FLinesAside = std::make_shared<TLinesAside>(target, stamp);
    std::erase_if(FLineReads, [](const auto& job) { return job->Finished(); });
    FLineReads.push_back(
        SharedWorkers().Run("line table", [aside = FLinesAside, told = FCallbacks.LinesRead](const TKeptJob&) {
            // The table of a program of many units takes long to read, and the first read maps the reader.
            auto table = std::make_shared<const TLineTable>(ReadLineTable(aside->FileName));
            {
                const std::lock_guard lock(aside->Mutex);
                aside->Table = std::move(table);
            }
            Post(nullptr, told);
        }));
}

std::vector<int> TOrmic::GetSrcLines(int index) {
    TState& state = State();
    // The editor asks for the lines as it paints: a table not read yet comes in a later turn. Until then the table of
    // the output before, if that is the one the editor's marks were made from, answers for a source that is as it was
    // built then, so that they stay; the lines of a changed source were numbered in a text that is gone.
    const std::string fileName = GetFileName(index);
    std::shared_ptr<const TLineTable> table;
    if (ReadLinesOf(state, FCallbacks.LinesRead && IsMainThread()))
        table = state.Lines;
    else if (const THash built =
                 FLastLines && FLastLines->FileName == state.Output.Target ? HashOf(FLastLines->Hashes, fileName) : 0;
             built != 0 && built == HashOf(state.Hashes, fileName))
        table = FLastLines->Table;
    else
        return {};
    const auto lines = table->find(fileName);
    return lines == table->end() ? std::vector<int>() : std::vector<int>(lines->second.begin(), lines->second.end());
}

std::string TargetName(std::string_view options, std::string_view fileName, const TCallbacks& callbacks) {
    const std::string mainSource = ExpandFileName(fileName);
    const TOptions parsed(options, ExtractFileDir(mainSource));
    return FindTarget(TSourceSet(mainSource, parsed, callbacks, TSourceSet::TDepth::MainSource), parsed);
}

}  // namespace ormic
