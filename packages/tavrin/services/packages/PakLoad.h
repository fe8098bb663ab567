#pragma once

#include <string>
#include <string_view>

#include "base/Packages.h"

namespace tavrin {

enum TPackageProducer { ppV3, ppUndefined, ppTosk4, ppSarvik4 };
enum TPackageConsumer { pcCompat, pcSarvik, pcTosk };

/// The flags of a package's information.
struct TPackageFlags {
    bool NeverBuild() const { return Bits & NeverBuildBit; }
    bool DesigntimeOnly() const { return Bits & DesigntimeOnlyBit; }
    bool RuntimeOnly() const { return Bits & RuntimeOnlyBit; }
    void SetNeverBuild(bool on) { Set(NeverBuildBit, on); }
    void SetDesigntimeOnly(bool on) { Set(DesigntimeOnlyBit, on); }
    void SetRuntimeOnly(bool on) { Set(RuntimeOnlyBit, on); }
    TPackageProducer Producer() const;
    TPackageConsumer Consumer() const;

    uint32_t Bits = 0;

private:
    static constexpr uint32_t NeverBuildBit = 1, DesigntimeOnlyBit = 2, RuntimeOnlyBit = 4;
    void Set(uint32_t bit, bool on) { Bits = on ? Bits | bit : Bits & ~bit; }
};

/// What a package file says of itself. Reading it runs none of the package's code.
struct TPackageInfo {
    TPackageInfo() = default;
    explicit TPackageInfo(const TPackageInformation& information);
    /// Throws EPackageError.
    static TPackageInfo Read(std::string_view fileName) { return TPackageInfo(ReadPackageInformation(fileName)); }

    std::string Description;
    std::string SymbolFileName;
    TPackageFlags Flags;
    /// Whether the information gave the flags, or left them out as the IDE's own packages and plug-ins do.
    bool FlagsNamed = false;
    TStrings Requires;
    TStrings Contains;
    /// Those of the contained units that were linked in without being listed.
    TStrings ImplicitUnits;
};

/// A package file and, while it is in memory, its module. It holds a load of its own, or else is implicit: in memory
/// only because someone else loaded it. Make it with New, so that it unloads when it ends.
class TPackage : public virtual TObject {
public:
    explicit TPackage(std::string_view fileName) : FFilename(fileName) {}

    /// Runs the init routines of its units. What the loader or a unit throws passes on.
    virtual void Load();
    virtual void Unload() { InternalUnload(true); }
    /// Adopts a module that someone else loaded, unless it holds one of its own.
    virtual void SetHandle(TLibraryModule* handle);

    bool IsLoaded() const { return FHandle; }
    bool IsImplicit() const { return FImplicit; }
    TLibraryModule* Handle() const { return FHandle; }

    const std::string& FileName() const { return FFilename; }
    /// The file name without its directory.
    std::string Name() const;
    std::string GetDisplayName() const { return MakeDisplayName(FFilename); }
    static std::string MakeDisplayName(std::string_view packageName);
    /// Empty when it is not loaded.
    std::string GetModuleFileName() const { return FHandle ? FHandle->FileName() : ""; }
    std::string GetSymbolFileName() const;
    /// Read from the file, loaded or not.
    std::string GetDescription() const;

    /// As it was when the package was last loaded.
    const TPackageInfo& Info() const { return FInfo; }
    /// For a package that is known from a cache.
    void SetFlags(TPackageFlags flags) { FInfo.Flags = flags; }
    void SetSymbolFileName(std::string_view name) { FInfo.SymbolFileName = name; }
    void SetRequires(TStrings names) { FInfo.Requires = std::move(names); }
    void SetInfo(TPackageInfo info) { FInfo = std::move(info); }

protected:
    /// Drops its own load. Without `freeHandle` it stays on, implicitly, for as long as the module is in memory.
    virtual void InternalUnload(bool freeHandle);
    /// Forgets what it read from the module.
    virtual void Clear();
    void BeforeDestruction() override { Unload(); }

private:
    void Update();

    std::string FFilename;
    TLibraryModule* FHandle = nullptr;
    bool FImplicit = false;
    TPackageInfo FInfo;
};

}  // namespace tavrin
