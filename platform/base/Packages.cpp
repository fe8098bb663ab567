#include "base/Packages.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "base/ElfSections.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {

TElfSections ReadElfSections(TFileStream& file) {
    const auto header = file.ReadValue<Elf64_Ehdr>();
    if (!std::ranges::equal(std::span(header.e_ident, SELFMAG), std::string_view(ELFMAG)) ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shstrndx >= header.e_shnum)
        throw EStreamError("");
    TElfSections table;
    table.Sections.resize(header.e_shnum);
    file.Seek(static_cast<int64_t>(header.e_shoff));
    file.ReadBuffer(table.Sections.data(), table.Sections.size() * sizeof(Elf64_Shdr));
    const Elf64_Shdr& names = table.Sections[header.e_shstrndx];
    file.Seek(static_cast<int64_t>(names.sh_offset));
    table.Names = file.ReadBytes(names.sh_size);
    return table;
}

namespace {

constexpr std::string_view InformationSection = ".package_info", PackageExtension = ".qpl";

[[noreturn]] void CannotLoad(std::string_view fileName, std::string_view reason) {
    throw EPackageError(Format("Can't load package %s.\r\n%s", ExtractFileName(fileName), reason));
}

/// Empty when the library has no such section. Reading the section table, which ends the file, also catches a
/// truncated library: the system's loader would crash on one.
std::string ReadElfSection(std::string_view fileName, std::string_view name) try {
    TFileStream file(fileName);
    const TElfSections table = ReadElfSections(file);
    for (const auto& section : table.Sections)
        if (table.NameOf(section) == name) {
            file.Seek(static_cast<int64_t>(section.sh_offset));
            return file.ReadBytes(section.sh_size);
        }
    return {};
} catch (const EStreamError&) {
    CannotLoad(fileName, "The file is not a library for this machine, or it is damaged");
} catch (const EOSError& error) {
    CannotLoad(fileName, SysErrorMessage(error.ErrorCode()));
}

std::string BinDirectory() {
    return JoinPath(InstallDirectory(), "bin");
}

std::string LocatePackage(std::string_view fileName) {
    const bool bare = ExtractFilePath(fileName).empty();
    return FindPathIgnoringCase(ExpandFileName(fileName, bare ? BinDirectory() : ""));
}

/// The library's own exported symbol, looked up in its dynamic symbol table as it lies in memory: the system's own
/// look-up takes the loader's lock, which a thread that maps another library holds meanwhile. Null where it has no
/// such symbol, or no hash table of the kind that linkers write by default.
void* OwnSymbol(void* handle, std::string_view name) {
    link_map* library = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library)
        return nullptr;
    const auto absolute = [&](uintptr_t address) {
        return address && address < library->l_addr ? address + library->l_addr : address;
    };
    const Elf64_Sym* symbols = nullptr;
    const char* names = nullptr;
    const uint32_t* hash = nullptr;
    for (const Elf64_Dyn* entry = library->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_SYMTAB)
            symbols = reinterpret_cast<const Elf64_Sym*>(absolute(entry->d_un.d_ptr));
        else if (entry->d_tag == DT_STRTAB)
            names = reinterpret_cast<const char*>(absolute(entry->d_un.d_ptr));
        else if (entry->d_tag == DT_GNU_HASH)
            hash = reinterpret_cast<const uint32_t*>(absolute(entry->d_un.d_ptr));
    if (!symbols || !names || !hash || hash[0] == 0 || hash[2] == 0)
        return nullptr;
    uint32_t code = 5381;
    for (const char c : name)
        code = code * 33 + static_cast<unsigned char>(c);
    const uint32_t buckets = hash[0], offset = hash[1], bloomWords = hash[2], shift = hash[3];
    const auto* bloom = reinterpret_cast<const uint64_t*>(hash + 4);
    const auto* bucket = reinterpret_cast<const uint32_t*>(bloom + bloomWords);
    const uint32_t* chain = bucket + buckets;
    const uint64_t word = bloom[(code / 64) % bloomWords];
    const uint64_t mask = (uint64_t(1) << (code % 64)) | (uint64_t(1) << ((code >> shift) % 64));
    if ((word & mask) != mask)
        return nullptr;
    for (uint32_t index = bucket[code % buckets]; index >= offset; ++index) {
        const Elf64_Sym& symbol = symbols[index];
        const uint32_t chained = chain[index - offset];
        if ((chained | 1) == (code | 1) && symbol.st_shndx != SHN_UNDEF && names + symbol.st_name == name &&
            ELF64_ST_TYPE(symbol.st_info) != STT_TLS) {
            void* address = reinterpret_cast<void*>(library->l_addr + symbol.st_value);
            if (ELF64_ST_TYPE(symbol.st_info) == STT_GNU_IFUNC)
                address = reinterpret_cast<void* (*)()>(address)();
            return address;
        }
        if (chained & 1)
            break;
    }
    return nullptr;
}

/// The library's table of units, as its PackageUnits answers; empty for a library that is no package.
std::span<const TUnit> UnitsOf(void* handle) {
    const auto units = reinterpret_cast<const TUnit* (*)(size_t*)>(OwnSymbol(handle, "PackageUnits"));
    if (!units)
        return {};
    size_t count = 0;
    const TUnit* first = units(&count);
    return {first, count};
}

/// What MapLibraryAhead found of a library, so that the load that follows asks the loader nothing.
struct TMappedLibrary {
    void* Handle = nullptr;
    std::span<const TUnit> Units;
};

/// The files that MapLibraryAhead mapped and LoadPackage has not loaded since, by the names they were given. Asking
/// the loader instead would have it open each file that a load maps, to compare it with those it holds, and wait for
/// its lock.
std::map<std::string, TMappedLibrary, std::less<>>& MappedAheadFiles() {
    static auto& files = *new std::map<std::string, TMappedLibrary, std::less<>>;
    return files;
}

std::mutex& MappedAheadMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

/// What was found of the file as it was mapped ahead, if it was; it is not, the next time it is asked.
std::optional<TMappedLibrary> TakeMappedAhead(std::string_view fileName) {
    const std::lock_guard lock(MappedAheadMutex());
    const auto found = MappedAheadFiles().find(fileName);
    if (found == MappedAheadFiles().end())
        return std::nullopt;
    const TMappedLibrary library = found->second;
    MappedAheadFiles().erase(found);
    return library;
}

/// The file of a package that another requires, as LoadPackage looks for it: beside that one, or in bin/.
std::string RequiredFile(std::string_view requiring, std::string_view name) {
    const std::string fileName =
        HasExtension(name, PackageExtension) ? std::string(name) : Concat({name, PackageExtension});
    return FileSearch(fileName, ExtractFileDir(requiring) + ";" + BinDirectory());
}

/// The name to open the library under, so that it is the copy that the process holds already, if it holds one. The
/// system's loader knows a library that it holds by its name there or by its file's identity, which a build that writes
/// the file anew changes: a library that the program was linked with, held under the name its link found
/// ("bin/../bin/Name.qpl"), would be mapped a second time after such a build, with statics of its own beside those that
/// the program runs on. So one held under another name of the same file is opened under that name.
std::string NameToOpen(const std::string& fileName) {
    struct TSearch {
        std::string FileName;
        TStrings Names;
    } search{ExtractFileName(fileName), {}};
    // Only those of the same file name are looked at closer, after the loader's walk, which no exception crosses.
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* context) {
            auto& wanted = *static_cast<TSearch*>(context);
            try {
                if (const std::string_view name = library->dlpi_name ? library->dlpi_name : "";
                    ExtractFileName(name) == wanted.FileName)
                    wanted.Names.emplace_back(name);
            } catch (const std::exception&) {
            }
            return 0;
        },
        &search);
    const std::string real = search.Names.empty() ? std::string() : RealPath(fileName);
    const auto held =
        std::ranges::find_if(search.Names, [&](const std::string& name) { return RealPath(name) == real; });
    return held == search.Names.end() ? fileName : *held;
}

std::list<TLibraryModule>& Modules() {
    static auto& modules = *new std::list<TLibraryModule>;
    return modules;
}

/// The modules by the real paths of their files, each found once as its entry is made: the modules stay, unloaded or
/// not, for the life of the process.
std::map<std::string, TLibraryModule*>& ModulesByRealPath() {
    static auto& modules = *new std::map<std::string, TLibraryModule*>;
    return modules;
}

/// A load of a package and of those that load with it: the packages it requires, and those that its units load as
/// they start (the core loads the IDE's). Mapping reads the relocations of the library and the symbol tables of every
/// library before it; these pages go back to their files once the outermost load ends, not after each package, when
/// the next one read the same pages of every library again (a quarter of the time that the IDE's packages took), and
/// on a kept worker, so that the loading thread goes on with its units meanwhile.
class TLoadRound {
public:
    TLoadRound() { ++Depth; }
    ~TLoadRound() {
        if (--Depth == 0 && std::exchange(Mapped, false))
            ReleaseLoaderPagesAside();
    }
    TLoadRound(const TLoadRound&) = delete;
    TLoadRound& operator=(const TLoadRound&) = delete;

    static void MappedOne() { Mapped = true; }

private:
    static inline thread_local int Depth = 0;
    static inline thread_local bool Mapped = false;
};

}  // namespace

class TModuleLoader {
public:
    static TLibraryModule& Load(const std::string& fileName) {
        TLibraryModule& module = Entry(fileName);
        if (module.FLoadCount++ > 0)
            return module;
        const TLoadRound round;
        TFinally undo([&] { Unload(module); });
        module.FInformation = ReadPackageInformation(fileName);
        for (const auto& name : module.FInformation.Requires)
            LoadRequired(module, name);
        // One mapped ahead gave its pages back then.
        if (Map(module))
            TLoadRound::MappedOne();
        for (const TUnit& unit : module.FUnits) {
            if (unit.Init)
                unit.Init();
            ++module.FInitializedUnits;
        }
        undo.Dismiss();
        return module;
    }

    static void Unload(TLibraryModule& module) {
        if (module.FLoadCount == 0 || --module.FLoadCount > 0)
            return;
        if (module.FHandle)
            Guarded([&] { PackageUnloading().Send(module); });
        while (module.FInitializedUnits > 0)
            if (const auto done = module.FUnits[--module.FInitializedUnits].Done)
                Guarded(done);
        for (; !module.FRequired.empty(); module.FRequired.pop_back())
            Unload(*module.FRequired.back());
    }

private:
    static TLibraryModule& Entry(const std::string& fileName) {
        std::string real = RealPath(fileName);
        if (const auto known = ModulesByRealPath().find(real); known != ModulesByRealPath().end())
            return *known->second;
        TLibraryModule& module = Modules().emplace_back();
        module.FFileName = fileName;
        ModulesByRealPath().emplace(std::move(real), &module);
        return module;
    }

    static void LoadRequired(TLibraryModule& module, const std::string& name) {
        const std::string fileName = HasExtension(name, PackageExtension) ? name : Concat({name, PackageExtension});
        const TLibraryModule* loaded = FindLoadedPackage(fileName);
        const std::string path = loaded ? loaded->FFileName : RequiredFile(module.FFileName, fileName);
        if (path.empty())
            CannotLoad(module.FFileName, Format("It requires %s, which was not found", fileName));
        // A package that is loaded while the one it requires is still starting belongs to that one. Counting the
        // load would make a ring, and neither would ever be finalized.
        if (!loaded || loaded->FInitializedUnits == loaded->FUnits.size())
            module.FRequired.push_back(&Load(path));
    }

    /// Answers whether the library was new to the system's loader. One that was loaded before, or mapped ahead, is
    /// taken as it was found, asking the loader nothing: a thread that maps another library holds its lock.
    static bool Map(TLibraryModule& module) {
        if (auto ahead = TakeMappedAhead(module.FFileName); ahead && !module.FHandle) {
            module.FHandle = ahead->Handle;
            module.FUnits = ahead->Units;
            return false;
        }
        if (module.FHandle)
            return false;
        module.FHandle = dlopen(NameToOpen(module.FFileName).c_str(), RTLD_NOW | RTLD_NODELETE);
        if (!module.FHandle)
            CannotLoad(module.FFileName, dlerror());
        module.FUnits = UnitsOf(module.FHandle);
        return true;
    }
};

namespace {

/// The libraries that the process holds, by file name, and the folders they lie in.
struct THeldLibraries {
    std::set<std::string> Names;
    TStrings Folders;
};

THeldLibraries HeldLibraries() {
    THeldLibraries held;
    // Gathered in the loader's walk, which no exception crosses.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* found) {
            try {
                if (library->dlpi_name && *library->dlpi_name == '/')
                    static_cast<std::vector<std::string>*>(found)->emplace_back(library->dlpi_name);
            } catch (const std::exception&) {
            }
            return 0;
        },
        &paths);
    for (const std::string& path : paths) {
        held.Names.insert(ExtractFileName(path));
        if (std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
            std::ranges::find(held.Folders, folder) == held.Folders.end())
            held.Folders.push_back(std::move(folder));
    }
    return held;
}

/// Maps the libraries that the file needs and the process does not hold yet one at a time, each after those it needs
/// in turn: the loader holds its lock over a whole mapping, and a load, or the first touch of a thread's variable, on
/// another thread waits for it. A package that brings a dozen libraries held it for all of them in one stretch. Those
/// of its run path are mapped from there, as the loader would; the others by their names, where the loader looks for
/// them as it would for the file, and their own needs are read where the libraries held already lie.
void MapNeededApart(const std::string& fileName, THeldLibraries& held) {
    TStrings needed, folders;
    try {
        needed = NeededLibraries(fileName);
        folders = LibraryRunPath(fileName);
    } catch (const EPackageError&) {
        // The file's own load reports it.
        return;
    }
    const auto lying = [](const TStrings& in, const std::string& name) {
        const auto found =
            std::ranges::find_if(in, [&](const auto& folder) { return FileExists(JoinPath(folder, name)); });
        return found == in.end() ? std::string() : JoinPath(*found, name);
    };
    for (const std::string& name : needed) {
        if (!held.Names.insert(name).second)
            continue;
        const std::string ownFile = lying(folders, name);
        if (const std::string file = ownFile.empty() ? lying(held.Folders, name) : ownFile; !file.empty())
            MapNeededApart(file, held);
        // Never closed, as the library that needs it is not.
        dlopen(ownFile.empty() ? name.c_str() : ownFile.c_str(), RTLD_NOW | RTLD_NODELETE);
    }
}

/// Maps the file, and the packages it requires before it, as their loads will; answers whether it mapped any.
bool MapWithRequired(const std::string& fileName, std::set<std::string>& seen, THeldLibraries& held) {
    if (!seen.insert(fileName).second)
        return false;
    {
        const std::lock_guard lock(MappedAheadMutex());
        if (MappedAheadFiles().contains(fileName))
            return false;
    }
    // The system's loader would crash on a truncated library, one that a build is still writing for instance, where
    // LoadPackage reads the section table that ends the file first and reports it.
    TPackageInformation information;
    try {
        information = ReadPackageInformation(fileName);
    } catch (const EPackageError&) {
        return false;
    }
    bool mapped = false;
    for (const std::string& name : information.Requires)
        if (const std::string required = RequiredFile(fileName, name); !required.empty())
            mapped = MapWithRequired(required, seen, held) || mapped;
    MapNeededApart(fileName, held);
    // Never closed, as LoadPackage's own mapping is not: the loader keeps one copy, which LoadPackage then finds.
    void* handle = dlopen(NameToOpen(fileName).c_str(), RTLD_NOW | RTLD_NODELETE);
    held.Names.insert(ExtractFileName(fileName));
    if (!handle)
        return mapped;
    const TMappedLibrary library{handle, UnitsOf(handle)};
    const std::lock_guard lock(MappedAheadMutex());
    MappedAheadFiles().emplace(fileName, library);
    return true;
}

}  // namespace

bool MappedAhead(std::string_view fileName) {
    const std::lock_guard lock(MappedAheadMutex());
    return MappedAheadFiles().contains(fileName);
}

void MapLibraryAhead(std::string_view fileName) {
    std::set<std::string> seen;
    THeldLibraries held = HeldLibraries();
    if (!MapWithRequired(std::string(fileName), seen, held))
        return;
    ReleaseRelocationPages();
    ReleaseSymbolTablePages();
}

namespace {

constexpr uint32_t ProducerBits = 0x0C000000, ConsumerBits = 0x00F00000;

/// A Flags line's value: numbers and the names of PackageFlagNames, joined by "|".
uint32_t ParsePackageFlags(std::string_view value, std::string_view fileName) {
    uint32_t flags = 0;
    // The producer and the consumer named so far: two values of one field would join into a third.
    const TPackageFlagName* producer = nullptr;
    const TPackageFlagName* consumer = nullptr;
    for (const std::string& part : Split(value, "|")) {
        const std::string word = Trim(part);
        if (word.empty())
            continue;
        const auto named = std::ranges::find(PackageFlagNames, word, &TPackageFlagName::Name);
        if (named != std::end(PackageFlagNames)) {
            if (named->Bits & (ProducerBits | ConsumerBits)) {
                const TPackageFlagName*& earlier = named->Bits & ProducerBits ? producer : consumer;
                if (earlier && earlier != &*named)
                    throw EPackageError(Format("Package %s names two flags of one kind, \"%s\" and \"%s\"", fileName,
                                               earlier->Name, named->Name));
                earlier = &*named;
            }
            flags |= named->Bits;
        } else if (const auto number = TryStrToInt(word))  // any number the line took before, as it took it
            flags |= static_cast<uint32_t>(*number);
        else
            throw EPackageError(Format("Package %s names an unknown flag, \"%s\"", fileName, word));
    }
    return flags;
}

}  // namespace

TPackageInformation ReadPackageInformation(std::string_view fileName) {
    TPackageInformation information;
    for (const auto& line : SplitLines(ReadElfSection(fileName, InformationSection).c_str())) {
        const std::string name(NameOf(line)), value(ValueOf(line));
        information.FlagsNamed = information.FlagsNamed || name == "Flags";
        if (name == "Description")
            information.Description = value;
        else if (name == "Symbols")
            information.SymbolFileName = value;
        else if (name == "Flags")
            information.Flags = ParsePackageFlags(value, fileName);
        else if (name == "Requires")
            information.Requires.push_back(value);
        else if (const TStrings fields = Split(value + ",", ","); name == "Contains")
            information.Contains.emplace_back(fields[0], StrToIntDef(fields[1], 0));
    }
    return information;
}

TStrings NeededLibraries(std::string_view fileName) {
    const std::string dynamic = ReadElfSection(fileName, ".dynamic"), names = ReadElfSection(fileName, ".dynstr");
    TStrings needed;
    for (size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.size(); at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, dynamic.data() + at, sizeof entry);
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < names.size())
            needed.emplace_back(names.c_str() + entry.d_un.d_val);
    }
    return needed;
}

TStrings LibraryRunPath(std::string_view fileName) {
    const std::string dynamic = ReadElfSection(fileName, ".dynamic"), names = ReadElfSection(fileName, ".dynstr");
    std::string runPath, oldPath;
    for (size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.size(); at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, dynamic.data() + at, sizeof entry);
        if (entry.d_tag == DT_NULL)
            break;
        if ((entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH) && entry.d_un.d_val < names.size())
            (entry.d_tag == DT_RUNPATH ? runPath : oldPath) = names.c_str() + entry.d_un.d_val;
    }
    // The loader reads the older entry only when the newer is missing.
    TStrings folders;
    const std::string origin = ExcludeTrailingPathDelimiter(ExtractFilePath(fileName));
    for (const std::string& folder : SplitList(runPath.empty() ? oldPath : runPath, ':'))
        if (!folder.empty())
            folders.push_back(ReplaceStr(ReplaceStr(folder, "${ORIGIN}", origin), "$ORIGIN", origin));
    return folders;
}

bool HasPackageTable(std::string_view fileName) try {
    // The names of a large library run to megabytes, and a start asks this of every design package: they are read
    // a block at a time, each block searched with the end of the one before, rather than copied whole.
    constexpr std::string_view Entry("\0PackageUnits\0", 14);
    constexpr size_t BlockSize = 16 * 1024;
    TFileStream file(fileName);
    const TElfSections table = ReadElfSections(file);
    const auto names = std::ranges::find(table.Sections, std::string_view(".dynstr"),
                                         [&](const Elf64_Shdr& section) { return table.NameOf(section); });
    if (names == table.Sections.end())
        return false;
    file.Seek(static_cast<int64_t>(names->sh_offset));
    // The table starts with the empty name, and a name that the section's end cuts short counts as ended there.
    std::string window(1, '\0');
    for (size_t left = names->sh_size; left > 0;) {
        const size_t count = std::min(left, BlockSize);
        left -= count;
        const size_t kept = window.size();
        window.resize(kept + count);
        file.ReadBuffer(window.data() + kept, count);
        if (left == 0)
            window.push_back('\0');
        if (window.find(Entry) != std::string::npos)
            return true;
        window.erase(0, window.size() - std::min(window.size(), Entry.size() - 1));
    }
    return false;
} catch (const EStreamError&) {
    CannotLoad(fileName, "The file is not a library for this machine, or it is damaged");
} catch (const EOSError& error) {
    CannotLoad(fileName, SysErrorMessage(error.ErrorCode()));
}

TPackageInformation TLibraryModule::Information() const {
    TPackageInformation information = FInformation;
    // A package's information names most of its units already; a look-up in a set keeps this linear in them.
    std::set<std::string_view, TLessText> known;
    for (const auto& unit : FInformation.Contains)
        known.insert(unit.Name);
    for (const TUnit& unit : FUnits)
        if (known.insert(unit.Name).second)
            information.Contains.emplace_back(unit.Name);
    return information;
}

void* TLibraryModule::FindSymbol(std::string_view name) const {
    return OwnSymbol(FHandle, name);
}

bool TLibraryModule::Owns(const void* address) const {
    void* own = nullptr;
    dl_find_object holder{};
    return FHandle && dlinfo(FHandle, RTLD_DI_LINKMAP, &own) == 0 &&
           _dl_find_object(const_cast<void*>(address), &holder) == 0 && holder.dlfo_link_map == own;
}

TLibraryModule& LoadPackage(std::string_view fileName) {
    return TModuleLoader::Load(LocatePackage(fileName));
}

void UnloadPackage(TLibraryModule& module) {
    TModuleLoader::Unload(module);
}

TLibraryModule* FindLoadedPackage(std::string_view fileName) {
    const bool bare = ExtractFilePath(fileName).empty();
    for (TLibraryModule* module : LoadedPackages())
        if (bare ? SameText(ExtractFileName(module->FileName()), fileName)
                 : RealPath(module->FileName()) == RealPath(fileName))
            return module;
    return nullptr;
}

std::vector<TLibraryModule*> LoadedPackages() {
    std::vector<TLibraryModule*> loaded;
    for (auto& module : Modules())
        if (module.IsLoaded())
            loaded.push_back(&module);
    return loaded;
}

TLibraryModule* PackageHolding(const void* address) {
    for (TLibraryModule* module : LoadedPackages())
        if (module->Owns(address))
            return module;
    return nullptr;
}

TEvent<TLibraryModule&>& PackageUnloading() {
    static auto& event = *new TEvent<TLibraryModule&>;
    return event;
}

TStrings InstalledLibraryFiles() {
    TStrings files;
    for (const std::string& folder : {BinDirectory(), JoinPath(InstallDirectory(), "lib")})
        for (const auto& file : ListDirectory(folder))
            if (file.IsRegular && (SameText(ExtractFileExt(file.Name), PackageExtension) ||
                                   SameText(ExtractFileExt(file.Name), ".so")))
                files.push_back(JoinPath(folder, file.Name));
    return files;
}

void ReadFilesAhead(const TStrings& fileNames, const std::function<bool()>& stopped) {
    for (const std::string& name : fileNames) {
        if (stopped && stopped())
            return;
        const int file = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat status {};
        if (fstat(file, &status) == 0 && status.st_size > 0)
            readahead(file, 0, static_cast<size_t>(status.st_size));
        close(file);
    }
}

}  // namespace tessel
