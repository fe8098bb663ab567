#pragma once

#include <memory>

#include "pellam/personality/compiler/ComTypes.h"
#include "pellam/personality/compiler/SymbolBrowser.h"

namespace pellam {

class TCompiler;

struct EReadingSymbols : Exception {
    using Exception::Exception;
};

/// What the Pascal personality's own code may ask of its compiler. compiler/Options.h describes the options.
struct IPascalCompiler : virtual ICompiler {
    /// These answer false when the compile, or the build that it is a part of, had an error or was cancelled.
    virtual bool CompilerCompile(std::string_view options, std::string_view fileName, bool doLink) = 0;
    virtual bool CompilerSyntaxCheck(std::string_view options, std::string_view fileName) = 0;
    virtual bool CompilerClean(std::string_view options, std::string_view fileName) = 0;
    /// Of the last compile.
    virtual TCompResult GetCompResult() = 0;

    virtual TKibitzResult CompilerKibitz(const TKibitzRequest& request) = 0;
    virtual TSymbolBrowser& Browser() = 0;
};

/// The compiler as the IDE sees it. While a background compile runs, the current state is that compile's: nobody else
/// can choose another, and nobody else is told of its files.
class TCompilerAdapter : public IPascalCompiler {
public:
    TCompilerAdapter(std::string personality, std::string platform);
    ~TCompilerAdapter() override;

    void Compile(TProjectBuildInfo& info, const TBuildControl& control, std::string_view fileName) override;
    void CompilePackage(TProjectBuildInfo& info, const TBuildControl& control) override;
    bool ShouldCompile(const TProjectBuildInfo& info, std::string_view fileName) override;
    void Lock() override;
    void UnLock() override;

    int GetErrorCount(TMsgKind kind) override;
    void IncErrorCount(TMsgKind kind) override;
    void ClearErrors() override;

    void Clear() override;
    void ClearUnitCache() override;
    void ClearPackageCache() override;
    int NewCompState() override;
    void SetCompState(int state) override;
    void ClearCompState(int state) override;
    void ClearAllStates() override;
    /// Throws EReadingSymbols.
    void LoadCompState(std::string_view symbolFile, std::string_view execName) override;
    void SaveCompState(std::string_view symbolFile) override;

    int GetFileCount() override;
    int GetFileIndex(std::string_view fileName) override;
    std::string GetFileName(int index) override;
    std::vector<int> GetSrcLines(const TSourcePos& start) override;
    TStrings GetPackagesUsed(std::string_view targetName) override;

    bool CompilerCompile(std::string_view options, std::string_view fileName, bool doLink) override;
    bool CompilerSyntaxCheck(std::string_view options, std::string_view fileName) override;
    bool CompilerClean(std::string_view options, std::string_view fileName) override;
    TCompResult GetCompResult() override;
    TKibitzResult CompilerKibitz(const TKibitzRequest& request) override;
    TSymbolBrowser& Browser() override;

private:
    std::unique_ptr<TCompiler> FCompiler;
    /// Whether the last compile built a package.
    std::atomic<bool> FLastWasPackage = false;
};

class TWin32CompilerAdapter : public TCompilerAdapter {
public:
    TWin32CompilerAdapter();
};

}  // namespace pellam
