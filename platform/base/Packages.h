#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Event.h"
#include "base/Text.h"

inline namespace tessel {

struct EPackageError : Exception {
    using Exception::Exception;
};

/// One line of a package's start-up table. Any routine may be left out.
struct TUnit {
    const char* Name;
    void (*Init)() = nullptr;
    void (*Done)() = nullptr;
    /// Called by the IDE after it has loaded the package as one of its own, from "Known IDE Packages". A design-time
    /// package that the user installs runs no IDERegister: what it adds to the IDE, wizards included, it registers
    /// in Register.
    void (*IDERegister)() = nullptr;
    /// Called as a design-time package is installed, and when the IDE loads it on demand.
    void (*Register)() = nullptr;
};

/// The names that a Flags line may give its bits by, joined by "|": "Flags=DesigntimeOnly|ppSarvik4" is what a design
/// package that the IDE installs says. The producer and the consumer are fields of two bits and of four: a line names
/// one value of each at most.
struct TPackageFlagName {
    const char* Name;
    uint32_t Bits;
};
inline constexpr TPackageFlagName PackageFlagNames[] = {
    {"NeverBuild", 0x00000001},  {"DesigntimeOnly", 0x00000002}, {"RuntimeOnly", 0x00000004},
    {"ppUndefined", 0x04000000}, {"ppTosk4", 0x08000000},        {"ppSarvik4", 0x0C000000},
    {"pcSarvik", 0x00100000},    {"pcTosk", 0x00200000},
};

/// Makes the library a package. `units` is its array of TUnit in start-up order. `information` is a string literal of
/// "name=value" lines, stored in an ELF section:
///     Description=text    Flags=names or number    Symbols=base name    Requires=package    Contains=unit[,flags]
/// The last two may be repeated. A loaded package also contains the units of its table. A Flags line that names a
/// flag not among PackageFlagNames makes the file unreadable as a package.
#define LINTERA_PACKAGE(units, information)                                                 \
    [[gnu::section(".package_info"), gnu::used, gnu::retain,                                \
      clang::no_sanitize("address")]] static const char PackageInformation[] = information; \
    extern "C" const tessel::TUnit* PackageUnits(size_t* count) {                           \
        *count = std::size(units);                                                          \
        return units;                                                                       \
    }

struct TPackageInformation {
    struct TContainedUnit {
        std::string Name;
        uint32_t Flags = 0;
    };

    std::string Description;
    std::string SymbolFileName;
    uint32_t Flags = 0;
    /// Whether a Flags line gave them: the IDE's own packages and plug-ins give none.
    bool FlagsNamed = false;
    TStrings Requires;
    std::vector<TContainedUnit> Contains;
};

/// Reads it from the file, running none of its code. Throws EPackageError.
TPackageInformation ReadPackageInformation(std::string_view fileName);
/// Whether the library exports a start-up table (see LINTERA_PACKAGE), read from the file without loading it. A
/// package written in Pascal has none: its code runs only in the design library. Throws EPackageError.
bool HasPackageTable(std::string_view fileName);

/// The libraries that the system's loader maps with it, by the names it records, read from the file without
/// loading it. Throws EPackageError.
TStrings NeededLibraries(std::string_view fileName);
/// The folders that the library asks the loader to look in for those, in order, with "$ORIGIN" made its own folder;
/// read from the file without loading it. Throws EPackageError.
TStrings LibraryRunPath(std::string_view fileName);

/// A library in memory. It is never unmapped, so the object and the library's code stay valid after unloading.
class TLibraryModule {
public:
    const std::string& FileName() const { return FFileName; }
    /// Whether its units are initialized.
    bool IsLoaded() const { return FLoadCount > 0; }
    /// What its file said as it was loaded, with the units of its table.
    TPackageInformation Information() const;
    std::span<const TUnit> Units() const { return FUnits; }

    /// An exported symbol of this library itself, or null.
    void* FindSymbol(std::string_view name) const;
    /// Whether code or static data at the address belongs to this library.
    bool Owns(const void* address) const;

private:
    friend class TModuleLoader;

    std::string FFileName;
    /// As the file said when the library was last loaded: the file may have been replaced since.
    TPackageInformation FInformation;
    void* FHandle = nullptr;
    std::span<const TUnit> FUnits;
    std::vector<TLibraryModule*> FRequired;
    size_t FInitializedUnits = 0;
    int FLoadCount = 0;
};

/// Loads the packages that it requires, which lie beside it or in bin/, then initializes its units in order.
/// Loads are counted. A name without a directory means bin/. If a unit fails, those before it are
/// finalized and its exception passes on; a file that cannot be loaded throws EPackageError. A library that is no
/// package loads with no units.
TLibraryModule& LoadPackage(std::string_view fileName);
/// Maps the library and binds its symbols, as LoadPackage would, but initializes none of its units: for a worker
/// thread, so that the LoadPackage that follows on the main thread finds it mapped and only starts its units. The
/// libraries it needs are mapped with it. A file that cannot be mapped is left for LoadPackage to report.
void MapLibraryAhead(std::string_view fileName);
/// Whether the library was mapped ahead and has not been loaded since: LoadPackage then asks the system's loader
/// nothing for it.
bool MappedAhead(std::string_view fileName);
/// The last unload finalizes the units in reverse order, reporting what they throw.
void UnloadPackage(TLibraryModule& module);

/// By full path, or by bare file name ignoring case. Null when it is not loaded.
TLibraryModule* FindLoadedPackage(std::string_view fileName);
std::vector<TLibraryModule*> LoadedPackages();
/// The loaded package whose code or static data holds the address, such as the type of an object that it made; null
/// for the program's own and for libraries that are no loaded package.
TLibraryModule* PackageHolding(const void* address);
/// Sent before a package's units are finalized, so that whoever holds objects of it can let go.
TEvent<TLibraryModule&>& PackageUnloading();

/// Gives back the memory that holds the relocations of every library in the process, which the loader reads once, as
/// it maps a library, and never again: some 6 MB with the IDE's packages and Qt, resident for the whole session
/// otherwise. They are read-only pages of the files, so a page that is read again comes back from its file; those of
/// the functions that are bound on their first call are kept. LoadPackage has this done aside once it has mapped
/// what it loads.
void ReleaseRelocationPages();

/// Gives back the memory that holds the dynamic symbol tables of every library in the process: the symbols, their
/// names, hash tables and versions, some 8 MB with the IDE's packages and Qt. The loader reads them to look a symbol
/// up: as each library is mapped, at the first call of a function bound lazily, in dlsym. A start makes them all
/// resident, and what a session looks up later reads a few pages of them again. They are read-only pages of the
/// files, which a lookup reads again from its file. LoadPackage has this done aside once it has mapped what it loads.
void ReleaseSymbolTablePages();

/// Gives back the memory that holds the exception tables of every library in the process (the unwinder's index, the
/// frames it walks and the handlers' tables), which only a thrown exception reads: start-up makes parts of them
/// resident, some 0.4 MB of Tavrin alone. They are read-only pages of the files: an exception thrown later reads
/// what it needs from the file again. Reading the libraries' section tables costs a few milliseconds the first time,
/// so the IDE does this once its window is up and idle, not as it loads each package.
void ReleaseExceptionTablePages();

/// Which tables of the libraries ReleaseLoaderPagesAside gives back.
enum class TLoaderPages { RelocationsAndSymbols, WithExceptionTables };

/// Gives back the pages of ReleaseRelocationPages and ReleaseSymbolTablePages, and of ReleaseExceptionTablePages where
/// asked, on a kept worker, then runs `then` there; the caller goes on at once. What is asked while the worker gives
/// pages back is given back again by it once it has done, as the asking thread may have read them meanwhile.
void ReleaseLoaderPagesAside(TLoaderPages pages = TLoaderPages::RelocationsAndSymbols, std::function<void()> then = {});

/// The libraries that the installation brings, loaded or not: its packages and the libraries beside them.
TStrings InstalledLibraryFiles();

/// Has the system read the files into its file cache, so that the first call into code of theirs that has not run
/// yet finds its pages in memory instead of waiting for the disk on the thread that makes it: the loader maps a
/// library's code, and the kernel reads a page of it in at its first use. The reads are started here and end on
/// their own a moment later; for a worker thread, as opening the files may wait for the disk. Nothing is mapped, so
/// the process's memory stays as it is. A file that cannot be read is left out; `stopped` is asked between files.
void ReadFilesAhead(const TStrings& fileNames, const std::function<bool()>& stopped);

}  // namespace tessel
