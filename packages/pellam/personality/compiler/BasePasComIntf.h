#pragma once

#include <array>
#include <atomic>

#include "compiler/Ormic.h"
#include "pellam/personality/compiler/ComTypes.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/SymbolBrowser.h"

namespace pellam {

/// The compiler under its lock, with the outcome of its last compile. Any thread may call.
class TCompiler {
public:
    TCompiler(std::string personality, std::string platform);

    const std::string& GetPersonality() const { return FPersonality; }
    const std::string& GetPlatform() const { return FPlatform; }

    /// Holds the lock for one call: `compiler.Library()->ClearUnitCache();`
    struct TLockedLibrary {
        ormic::TOrmic* operator->() const { return &Library; }

        TCompilerLock Lock;
        ormic::TOrmic& Library;
    };
    TLockedLibrary Library() { return {{}, FLibrary}; }
    TSymbolBrowser& Browser() { return FBrowser; }

    /// Runs a target of the project, whose task comes back to the three below.
    void Compile(TProjectBuildInfo& info, const TBuildControl& control);
    bool CompilerCompile(std::string_view options, std::string_view fileName, bool doLink);
    bool CompileSyntaxCheck(std::string_view options, std::string_view fileName);
    bool CompilerClean(std::string_view options, std::string_view fileName);
    TKibitzResult CompilerKibitz(const TKibitzRequest& request);

    /// Takes no lock, since the main thread may have to make a state for the thread that holds it.
    int CompilerNewCompState() { return ++FLastState; }
    /// These answer whether they succeeded. A state that the file has already is not written again.
    bool CompilerLoadCompState(const std::string& fileName);
    bool CompilerSaveCompState(const std::string& fileName);

    int GetErrorCount(TMsgKind kind) const { return FErrorCounts[static_cast<size_t>(kind)]; }
    void IncErrorCount(TMsgKind kind) { ++FErrorCounts[static_cast<size_t>(kind)]; }
    void ClearErrors();
    /// Hints and warnings count too.
    bool ErrorInLastCompile() const;

    TCompResult GetCompResult() const;
    void SetCompiledName(std::string_view fileName);
    void Clear();

private:
    void DoCompile(TProjectBuildInfo& info, const TBuildControl& control);
    void PostCompile(const TProjectBuildInfo& info);
    void SetCompResult(TCompResult result);

    const std::string FPersonality, FPlatform;
    /// The personality's own, with the messages counted on their way.
    ormic::TCallbacks FCallbacks;
    ormic::TOrmic FLibrary{FCallbacks};
    TSymbolBrowser FBrowser;

    std::atomic<int> FLastState = 0;
    /// For each state, the symbol file that is up to date with it.
    std::map<int, std::string> FSymbolFiles;
    std::array<std::atomic<int>, static_cast<size_t>(TMsgKind::Info) + 1> FErrorCounts{};
    mutable std::mutex FResultLock;
    TCompResult FCompResult;
};

/// The options that the project would now be compiled with.
/// The global properties of a build, each escaped, so that no name can add one.
std::string BuildProperties(std::string_view configuration, std::string_view platform, bool syntaxCheck = false);
std::string GetCompilerCommandLine(const Ref<ICustomProject>& project);

}  // namespace pellam
