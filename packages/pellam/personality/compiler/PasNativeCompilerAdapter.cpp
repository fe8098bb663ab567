/*
 * Presents the Pascal compiler to the IDE through its general compiler interface. Most calls pass
 * straight to the owned TCompiler or its library. The adapter adds the decisions around them: when
 * caches must be emptied before a compile, which calls are ignored or answered with nothing while
 * a background compile runs, and who is told that a cache was cleared. Project data is gathered on
 * the main thread where a compile may run on another.
 */
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"

#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/personality/compiler/BasePasComIntf.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"

namespace pellam {
namespace {

// True for any thread but the compile thread itself, which must still see the files of its own
// compile.
bool TakenByBackgroundCompile() {
    return CompileThreadActive() && !IsCompileThread();
}

/// Code insight may have left packages in the cache that such a project must not be built with.
bool NeedsFreshPackages(const Ref<ICustomProject>& project) {
    bool result = false;
    Synchronize([&] {
        const auto source = Supports<IProject>(project);
        // All three must hold: code insight has run since the last compile, the target is not a
        // package, and the project does not use runtime packages. A project without IProject never
        // asks for fresh packages.
        result = project->GetProjectState().Has(TProjectState::KibbitzedSinceCompile) && source &&
                 source->GetModuleTarget() != TModuleTarget::Package &&
                 !project->GetOptions()->GetOption("UsePackages").AsBoolean();
    });
    return result;
}

void AnnounceCacheCleared() {
    const auto announce = [] {
        SendServiceEvent(&ICompileEvents::EvCacheCleared);
    };
    // Posted, because a handler may want the lock that this thread holds.
    if (IsMainThread())
        announce();
    else
        Post(nullptr, announce);
}

}  // namespace

TCompilerAdapter::TCompilerAdapter(std::string personality, std::string platform)
    : FCompiler(std::make_unique<TCompiler>(std::move(personality), std::move(platform))) {}
TCompilerAdapter::~TCompilerAdapter() = default;

// The platform it hands on is cLinux64Platform.
TWin32CompilerAdapter::TWin32CompilerAdapter() : TCompilerAdapter(sSarvikPersonality, cLinux64Platform) {}

void TCompilerAdapter::Compile(TProjectBuildInfo& info, const TBuildControl& control, std::string_view) {
    TCompilerLock lock;
    // Reads and resets the flag in one step, so the caches are emptied for just the first compile
    // after a package.
    const bool afterPackage = FLastWasPackage.exchange(false);
    // After a package both caches go; after code insight only the package cache does. The library
    // is called directly, so no EvCacheCleared is sent from here.
    if (afterPackage)
        FCompiler->Library()->ClearUnitCache();
    if (afterPackage || NeedsFreshPackages(info.Project))
        FCompiler->Library()->ClearPackageCache();
    FCompiler->Compile(info, control);
}

void TCompilerAdapter::CompilePackage(TProjectBuildInfo& info, const TBuildControl& control) {
    // Reset first, so that Compile does not empty the caches between packages built in a row. It
    // is set again only on success: after packages A and B, the next plain compile clears once,
    // and after a failed B it does not clear on this account.
    FLastWasPackage = false;
    Compile(info, control, {});
    FLastWasPackage = info.Success;
}

bool TCompilerAdapter::ShouldCompile(const TProjectBuildInfo& info, std::string_view) {
    int state = 0;
    std::string mainSource;
    // The project is read on the main thread, and its state and main source are copied out for the
    // check below. Without IProject the main source stays empty.
    Synchronize([&] {
        state = info.Project->GetCompState();
        if (const auto project = Supports<IProject>(info.Project))
            mainSource = ExpandFileName(project->GetMainSourceName(), info.Project->GetProjectDirectory());
    });
    const std::string options = GetCompilerCommandLine(info.Project);

    const auto library = FCompiler->Library();
    // The previous state is captured here, before the next line changes it, and is put back on
    // every way out, exceptions included. The check thus leaves the library's current state as it
    // was.
    TFinally restore([&, previous = library->CompState()] { library->SetCompState(previous); });
    library->SetCompState(state);
    return library->ShouldCompile(options, mainSource);
}

void TCompilerAdapter::Lock() {
    // Qualified because the bare name would find this method and call it again.
    pellam::Lock();
}
void TCompilerAdapter::UnLock() {
    pellam::UnLock();
}

int TCompilerAdapter::GetErrorCount(TMsgKind kind) {
    return FCompiler->GetErrorCount(kind);
}
void TCompilerAdapter::IncErrorCount(TMsgKind kind) {
    FCompiler->IncErrorCount(kind);
}
void TCompilerAdapter::ClearErrors() {
    FCompiler->ClearErrors();
}

void TCompilerAdapter::Clear() {
    FCompiler->Clear();
}

void TCompilerAdapter::ClearUnitCache() {
    FCompiler->Library()->ClearUnitCache();
    AnnounceCacheCleared();
}

void TCompilerAdapter::ClearPackageCache() {
    FCompiler->Library()->ClearPackageCache();
    AnnounceCacheCleared();
}

int TCompilerAdapter::NewCompState() {
    return FCompiler->CompilerNewCompState();
}

void TCompilerAdapter::SetCompState(int state) {
    // Ignored during a background compile, whichever thread asks, since switching would pull the
    // state from under that compile.
    if (!CompileThreadActive())
        FCompiler->Library()->SetCompState(state);
}

void TCompilerAdapter::ClearCompState(int state) {
    FCompiler->Library()->ClearCompState(state);
}
void TCompilerAdapter::ClearAllStates() {
    FCompiler->Library()->ClearAllStates();
}

void TCompilerAdapter::LoadCompState(std::string_view symbolFile, std::string_view execName) {
    // A failed load throws before the compiled name, SymbolsUpToDate and the build status are
    // touched.
    if (!FCompiler->CompilerLoadCompState(std::string(symbolFile)))
        throw EReadingSymbols("Error reading symbol file");
    FCompiler->SetCompiledName(execName);
    SymbolsUpToDate = true;
    SetBuildStatus(BuiltStatus);
}

void TCompilerAdapter::SaveCompState(std::string_view symbolFile) {
    if (!FCompiler->CompilerSaveCompState(std::string(symbolFile)))
        throw Exception("Error writing symbol file");
    SymbolsUpToDate = true;
}

int TCompilerAdapter::GetFileCount() {
    return TakenByBackgroundCompile() ? 0 : FCompiler->Library()->GetFileCount();
}

int TCompilerAdapter::GetFileIndex(std::string_view fileName) {
    // Valid indexes start at 1. A file that is not known, or a call during someone else's compile,
    // gives 0 or less and is returned as -1.
    const int index = TakenByBackgroundCompile() ? 0 : FCompiler->Library()->GetFileIndex(fileName);
    return index > 0 ? index : -1;
}

std::string TCompilerAdapter::GetFileName(int index) {
    return TakenByBackgroundCompile() ? std::string() : FCompiler->Library()->GetFileName(index);
}

std::vector<int> TCompilerAdapter::GetSrcLines(const TSourcePos& start) {
    if (TakenByBackgroundCompile())
        return {};
    std::vector<int> lines = FCompiler->Library()->GetSrcLines(start.FileIndex);
    // Keeps the lines from the start position on, that line included: with 3, 7 and 12 and a start
    // at 7, the result is 7 and 12.
    std::erase_if(lines, [&](int line) { return line < start.LineNo; });
    return lines;
}

TStrings TCompilerAdapter::GetPackagesUsed(std::string_view targetName) {
    // The library is asked by the target's stem and answers with bare package names, to which the
    // platform's library extension is added.
    TStrings packages = FCompiler->Library()->GetPackagesUsed(ExtractFileStem(targetName));
    for (auto& package : packages)
        package += PackageLibraryExt(FCompiler->GetPlatform());
    return packages;
}

bool TCompilerAdapter::CompilerCompile(std::string_view options, std::string_view fileName, bool doLink) {
    return FCompiler->CompilerCompile(options, fileName, doLink) && !ProgressMonitor().HasErrors();
}

bool TCompilerAdapter::CompilerSyntaxCheck(std::string_view options, std::string_view fileName) {
    return FCompiler->CompileSyntaxCheck(options, fileName) && !ProgressMonitor().HasErrors();
}

bool TCompilerAdapter::CompilerClean(std::string_view options, std::string_view fileName) {
    return FCompiler->CompilerClean(options, fileName);
}

TCompResult TCompilerAdapter::GetCompResult() {
    return FCompiler->GetCompResult();
}
TKibitzResult TCompilerAdapter::CompilerKibitz(const TKibitzRequest& request) {
    return FCompiler->CompilerKibitz(request);
}
TSymbolBrowser& TCompilerAdapter::Browser() {
    return FCompiler->Browser();
}

}  // namespace pellam
