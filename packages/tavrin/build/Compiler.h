#pragma once

#include <atomic>
#include <functional>

#include "base/Errors.h"
#include "base/Text.h"
#include "plugin-api/Messages.h"
#include "tavrin/build/CompIntf.h"

/// How a personality plugs its compiler in.
namespace tavrin {

using TMsgKind = TOTAMessageKind;

// clang-format off
enum class TTypeCode {
    Unknown, Void, Bool, Char, WChar, Enum, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Pointer,
    Instance, ClassRef, Procedure, Single, Double, Extended, Comp, Real, Currency, TDateTime, Set, String, LString,
    WString, UString, Interface, Array, Record, Object, Variant, File, Text, Closure, DynArray, MemPtr, Reference,
    Helper, GenParam, GenInst
};
// clang-format on
enum class TGetValidSymbolsFlags { Normal, Scope, MetaToken };

struct TSourcePos {
    /// As ICompiler::GetFileIndex counts.
    int FileIndex = 0;
    int LineNo = 0;
    int SymTabNo = 0;
};

struct EModuleNotFound : Exception {
    explicit EModuleNotFound(std::string_view name);
};
struct EMissingExport : Exception {
    explicit EMissingExport(std::string_view name);
};

/// The compiler of one personality for one platform.
struct ICompiler : virtual IInterface {
    // Compiling. The first two report in `info.Success`.
    virtual void Compile(TProjectBuildInfo& info, const TBuildControl& control, std::string_view fileName) = 0;
    virtual void CompilePackage(TProjectBuildInfo& info, const TBuildControl& control) = 0;
    virtual bool ShouldCompile(const TProjectBuildInfo& info, std::string_view fileName) = 0;
    virtual bool IsCompileSource(std::string_view /*fileName*/) { return true; }
    /// The project that it is compiling, if it tells.
    virtual Ref<ICustomProject> GetProject() { return nullptr; }
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

    // The messages of the last compile
    virtual int GetErrorCount(TMsgKind kind) = 0;
    virtual void IncErrorCount(TMsgKind kind) = 0;
    virtual void ClearErrors() = 0;

    // What it remembers. Each project has a state of its own.
    virtual void Clear() = 0;
    virtual void ClearUnitCache() = 0;
    virtual void ClearPackageCache() = 0;
    virtual int NewCompState() = 0;
    virtual void SetCompState(int state) = 0;
    virtual void ClearCompState(int state) = 0;
    virtual void ClearAllStates() = 0;
    virtual void LoadCompState(std::string_view symbolFile, std::string_view execName) = 0;
    virtual void SaveCompState(std::string_view symbolFile) = 0;

    // What the current state was compiled from
    virtual int GetFileCount() = 0;
    /// Negative for a file that it does not know.
    virtual int GetFileIndex(std::string_view fileName) = 0;
    virtual std::string GetFileName(int index) = 0;
    /// The lines of that file which have code, from that line on.
    virtual std::vector<int> GetSrcLines(const TSourcePos& start) = 0;
    virtual TStrings GetPackagesUsed(std::string_view targetName) = 0;
};

/// A personality trait.
struct ICompilerTrait : virtual IInterface {
    virtual Ref<ICompiler> GetCompiler(std::string_view platform) = 0;
};

/// Where to say that there is no compiler.
enum class TNoCompilerWarning { None, MessageView, Dialog };
Ref<ICompiler> Compiler(std::string_view personality, std::string_view platform,
                        TNoCompilerWarning warning = TNoCompilerWarning::None);

/// Kept by the personality.
extern std::atomic<bool> SymbolsUpToDate;

/// What a personality that compiles ahead of the user offers, as `Service<ICompilesAhead>()`, for the two routines.
struct ICompilesAhead : virtual IInterface {
    virtual void CancelPendingCompiles() = 0;
    virtual void TerminatePrepareThread() = 0;
};
/// These do nothing without the service.
void CancelPendingCompiles();
void TerminatePrepareThread();

}  // namespace tavrin
