#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Threads.h"

namespace {

/// Where the sections of a library in this process lie, by name.
struct TLoadedSections {
    std::string FileName;
    uintptr_t Base = 0;
    std::map<std::string, std::pair<uintptr_t, size_t>> Sections;
};

TLoadedSections Loaded(const std::string& part) {
    TLoadedSections found;
    auto visit = [](dl_phdr_info* library, size_t, void* context) {
        auto& wanted = *static_cast<TLoadedSections*>(context);
        if (std::string(library->dlpi_name).find(wanted.FileName) == std::string::npos)
            return 0;
        wanted.FileName = library->dlpi_name;
        wanted.Base = library->dlpi_addr;
        return 1;
    };
    found.FileName = part;
    if (!dl_iterate_phdr(visit, &found))
        return {};
    std::ifstream file(found.FileName, std::ios::binary);
    Elf64_Ehdr header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    file.seekg(std::streamoff(header.e_shoff));
    file.read(reinterpret_cast<char*>(sections.data()), std::streamsize(sections.size() * sizeof(Elf64_Shdr)));
    std::string names(sections[header.e_shstrndx].sh_size, '\0');
    file.seekg(std::streamoff(sections[header.e_shstrndx].sh_offset));
    file.read(names.data(), std::streamsize(names.size()));
    for (const Elf64_Shdr& section : sections)
        if (section.sh_addr)
            found.Sections[names.c_str() + section.sh_name] = {found.Base + section.sh_addr, section.sh_size};
    return found;
}

/// How many of the whole pages inside the range are resident in this process.
size_t ResidentPages(uintptr_t start, size_t size, size_t& pages) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE)), first = (start + page - 1) / page,
                    last = (start + size) / page;
    const int map = open("/proc/self/pagemap", O_RDONLY);
    size_t resident = 0;
    for (uintptr_t each = first; each < last; ++each) {
        uint64_t entry = 0;
        if (pread(map, &entry, sizeof entry, off_t(each * sizeof entry)) == sizeof entry && entry >> 63)
            ++resident;
    }
    close(map);
    pages = last > first ? last - first : 0;
    return resident;
}

/// Reads a byte of each page, as the loader and a symbol's lookup do.
void Touch(uintptr_t start, size_t size) {
    volatile char sink = 0;
    for (uintptr_t at = start; at < start + size; at += 512)
        sink = sink + *reinterpret_cast<const volatile char*>(at);
}

TEST(Packages, GivesBackTheRelocationsOfLoadedLibrariesButNotWhatIsStillRead) {
    (void)QString::number(1);  // Qt Core is loaded, and relocated, with this program.
    const TLoadedSections core = Loaded("libQt6Core.so");
    ASSERT_FALSE(core.FileName.empty());
    ASSERT_TRUE(core.Sections.contains(".rela.dyn") && core.Sections.contains(".dynstr"));
    const auto [relocations, relocationSize] = core.Sections.at(".rela.dyn");
    const auto [names, namesSize] = core.Sections.at(".dynstr");
    Touch(relocations, relocationSize);
    Touch(names, namesSize);
    size_t pages = 0, namePages = 0;
    ASSERT_EQ(ResidentPages(relocations, relocationSize, pages), pages);
    ASSERT_GT(pages, 4u);
    ASSERT_EQ(ResidentPages(names, namesSize, namePages), namePages);

    ReleaseRelocationPages();
    EXPECT_EQ(ResidentPages(relocations, relocationSize, pages), 0u);
    // The names of the symbols are still looked up, by each library that loads later.
    EXPECT_EQ(ResidentPages(names, namesSize, namePages), namePages);
    // A page given back reads as it did, from its file.
    const auto* first = reinterpret_cast<const Elf64_Rela*>(relocations);
    EXPECT_NE(first->r_info, 0u);
}

TEST(Packages, GivesBackTheExceptionTablesOfLoadedLibrariesWhichAnExceptionReadsAgain) {
    // A library that nothing in this program has loaded yet, so that this is the first time its tables are seen.
    ASSERT_NE(dlopen("libQt6Gui.so.6", RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
    const TLoadedSections gui = Loaded("libQt6Gui.so");
    ASSERT_TRUE(gui.Sections.contains(".eh_frame") && gui.Sections.contains(".eh_frame_hdr"));
    ASSERT_TRUE(gui.Sections.contains(".rodata"));
    for (const char* name : {".eh_frame", ".eh_frame_hdr", ".rodata"})
        Touch(gui.Sections.at(name).first, gui.Sections.at(name).second);
    const auto [data, dataSize] = gui.Sections.at(".rodata");
    size_t pages = 0, dataPages = 0;
    ASSERT_EQ(ResidentPages(data, dataSize, dataPages), dataPages);

    ReleaseExceptionTablePages();
    for (const char* name : {".eh_frame", ".eh_frame_hdr"}) {
        const auto [start, size] = gui.Sections.at(name);
        EXPECT_EQ(ResidentPages(start, size, pages), 0u) << name;
        EXPECT_GT(pages, 2u) << name;
    }
    // What the code reads stays.
    EXPECT_EQ(ResidentPages(data, dataSize, dataPages), dataPages);
    // The unwinder's index reads as it did, from its file: its version byte.
    EXPECT_EQ(*reinterpret_cast<const unsigned char*>(gui.Sections.at(".eh_frame_hdr").first), 1);

    // The standard library's tables are given back too, and an exception that passes through it is still caught.
    const TLoadedSections library = Loaded("libstdc++.so");
    ASSERT_TRUE(library.Sections.contains(".gcc_except_table"));
    const auto [handlers, handlersSize] = library.Sections.at(".gcc_except_table");
    Touch(handlers, handlersSize);
    ReleaseExceptionTablePages();
    EXPECT_EQ(ResidentPages(handlers, handlersSize, pages), 0u);
    EXPECT_THROW((void)std::string("text").at(10), std::out_of_range);
    // What was read again since is given back again.
    Touch(handlers, handlersSize);
    ReleaseExceptionTablePages();
    EXPECT_EQ(ResidentPages(handlers, handlersSize, pages), 0u);
}

TEST(Packages, GivesTheLoadersPagesBackAsideAndThenRunsWhatWaitsForThem) {
    (void)QString::number(1);
    const TLoadedSections core = Loaded("libQt6Core.so");
    ASSERT_TRUE(core.Sections.contains(".rela.dyn") && core.Sections.contains(".eh_frame"));
    const auto [relocations, relocationSize] = core.Sections.at(".rela.dyn");
    const auto [frames, framesSize] = core.Sections.at(".eh_frame");
    size_t pages = 0;
    Touch(relocations, relocationSize);
    ASSERT_EQ(ResidentPages(relocations, relocationSize, pages), pages);
    // Asked again, perhaps while the worker gives back what was asked first: the second `then` comes after pages
    // given back once more, as its caller may have read them again in between.
    TSignal done;
    std::vector<std::thread::id> ranOn;
    for (const TLoaderPages asked : {TLoaderPages::RelocationsAndSymbols, TLoaderPages::WithExceptionTables}) {
        Touch(relocations, relocationSize);
        Touch(frames, framesSize);
        ReleaseLoaderPagesAside(asked, [&, asked] {
            ranOn.push_back(std::this_thread::get_id());
            if (asked == TLoaderPages::WithExceptionTables)
                done.Set();
        });
    }
    ASSERT_TRUE(done.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(ResidentPages(relocations, relocationSize, pages), 0u);
    EXPECT_EQ(ResidentPages(frames, framesSize, pages), 0u);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_NE(ranOn[0], std::this_thread::get_id());
}

}  // namespace

TEST(Packages, GivesBackTheSymbolTablesOfLoadedLibrariesWhichALookupReadsAgain) {
    (void)QString::number(1);
    // Linked by two linkers, which lay the tables out in different orders.
    for (const char* part : {"libQt6Core.so", "liborvo-base.so"}) {
        SCOPED_TRACE(part);
        const TLoadedSections library = Loaded(part);
        ASSERT_FALSE(library.FileName.empty());
        const char* tables[] = {".dynsym", ".dynstr", ".gnu.hash", ".gnu.version"};
        for (const char* name : tables) {
            ASSERT_TRUE(library.Sections.contains(name)) << name;
            const auto [start, size] = library.Sections.at(name);
            Touch(start, size);
            // Counting binds the functions it calls now: bound lazily after the release, they would be looked up in
            // these very tables, as the first call in a process of its own does.
            size_t pages = 0;
            EXPECT_EQ(ResidentPages(start, size, pages), pages) << name;
        }
        ReleaseSymbolTablePages();
        for (const char* name : tables) {
            const auto [start, size] = library.Sections.at(name);
            size_t pages = 0;
            EXPECT_EQ(ResidentPages(start, size, pages), 0u) << name;
        }
    }
    // A lookup reads them from the files again, and so does the loader as it binds a library mapped after.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "qVersion"), reinterpret_cast<void*>(&qVersion));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN6tessel23ReleaseSymbolTablePagesEv"),
              reinterpret_cast<void*>(&ReleaseSymbolTablePages));
    // A library that this process has not loaded yet: each run of the test in the process takes another, as the
    // one it loads stays.
    const char* later = nullptr;
    for (const char* name : {"libQt6Concurrent.so.6", "libQt6Sql.so.6", "libQt6Xml.so.6", "libQt6OpenGL.so.6",
                             "libQt6PrintSupport.so.6"})
        if (!later && !dlopen(name, RTLD_NOW | RTLD_NOLOAD))
            later = name;
    ASSERT_NE(later, nullptr) << "every library of the list is loaded already";
    EXPECT_NE(dlopen(later, RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
}

/// How many of the file's pages the system's file cache holds; the file is mapped to ask, but no page is read.
size_t CachedPages(const std::string& fileName, size_t size) {
    const int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
    close(file);
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = (size + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    size_t cached = 0;
    if (mapped != MAP_FAILED && mincore(mapped, size, resident.data()) == 0)
        cached = size_t(std::ranges::count_if(resident, [](unsigned char flags) { return flags & 1; }));
    if (mapped != MAP_FAILED)
        munmap(mapped, size);
    return cached;
}

/// Has the system's file cache let go of the file's pages, once they are on the disk.
void Evict(const std::string& fileName) {
    const int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    fsync(file);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    close(file);
}

TEST(Packages, ReadsFilesAheadIntoTheSystemsCacheWithoutMappingThemAndStopsWhenAsked) {
    const TTempDirectory folder;
    constexpr size_t Size = 256 * 1024;
    const std::string file = folder / "Code.qpl";
    WriteFile(file, std::string(Size, 'x'));
    Evict(file);
    if (CachedPages(file, Size) != 0)
        GTEST_SKIP() << "The file system of " << folder.Path() << " keeps its files in memory";
    ReadFilesAhead({folder / "Missing.qpl", file}, [] { return true; });
    EXPECT_EQ(CachedPages(file, Size), 0u);
    // A file that is not there is left out, and the others are read: the disk answers a moment later.
    ReadFilesAhead({folder / "Missing.qpl", file}, [] { return false; });
    const size_t pages = Size / size_t(sysconf(_SC_PAGESIZE));
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         CachedPages(file, Size) < pages && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(CachedPages(file, Size), pages);

    // The installation's own libraries, which the IDE reads ahead: those loaded and the packages beside them.
    const TLoadedSections base = Loaded("liborvo-base.so");
    ASSERT_FALSE(base.FileName.empty());
    const TStrings installed = InstalledLibraryFiles();
    EXPECT_TRUE(std::ranges::any_of(
        installed, [&](const std::string& name) { return RealPath(name) == RealPath(base.FileName); }));
    EXPECT_TRUE(std::ranges::all_of(installed, [](const std::string& name) {
        return SameText(ExtractFileExt(name), ".qpl") || SameText(ExtractFileExt(name), ".so");
    }));
}

/// A library file that holds one section only, with the bytes given, at the offset given.
static std::string LibraryWithSection(std::string_view name, uint32_t type, std::string_view bytes, size_t offset) {
    using namespace std::string_literals;
    const std::string sectionNames = "\0.shstrtab\0"s + std::string(name) + "\0"s;
    std::string file(offset, '\0');
    file += bytes;
    const size_t namesAt = file.size();
    file += sectionNames;
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_shoff = file.size();
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    std::memcpy(file.data(), &header, sizeof header);
    const Elf64_Shdr sections[3] = {
        {},
        {.sh_name = 1, .sh_type = SHT_STRTAB, .sh_offset = namesAt, .sh_size = sectionNames.size()},
        {.sh_name = 11, .sh_type = type, .sh_offset = offset, .sh_size = bytes.size()}};
    file.append(reinterpret_cast<const char*>(sections), sizeof sections);
    return file;
}

/// A library file that holds only a table of dynamic names: the names given, at the offset given.
static std::string LibraryWithNames(std::string_view names, size_t offset) {
    return LibraryWithSection(".dynstr", SHT_STRTAB, names, offset);
}

TEST(Packages, FindsThePackageTableOfALibraryByItsNameWhereverTheNameLies) {
    using namespace std::string_literals;
    const TTempDirectory folder;
    const std::string filler(16 * 1024 - 7, 'x');
    const struct {
        std::string Names;
        bool Has;
    } cases[] = {
        {"\0Other\0PackageUnits\0"s, true},
        // Across the blocks in which the names are read.
        {"\0"s + filler + "\0PackageUnits\0"s, true},
        // The last name, which the section's end cuts short.
        {"\0Other\0PackageUnits"s, true},
        {"\0MyPackageUnits\0PackageUnitsToo\0"s, false},
        {"\0"s + filler + "\0MyPackageUnits\0"s, false},
        {"", false},
    };
    for (const auto& [names, has] : cases) {
        const std::string file = folder / "Package.qpl";
        WriteFile(file, LibraryWithNames(names, 256));
        EXPECT_EQ(HasPackageTable(file), has) << names.size();
    }
    const TLoadedSections base = Loaded("liborvo-base.so");
    ASSERT_FALSE(base.FileName.empty());
    EXPECT_FALSE(HasPackageTable(base.FileName));
    WriteFile(folder / "Text.qpl", "not a library");
    EXPECT_THROW(HasPackageTable(folder / "Text.qpl"), EPackageError);
}

TEST(Packages, ReadsTheLibrariesThatALibraryNeedsFromItsFile) {
    const TLoadedSections base = Loaded("liborvo-base.so");
    ASSERT_FALSE(base.FileName.empty());
    const TStrings needed = NeededLibraries(base.FileName);
    EXPECT_NE(std::ranges::find(needed, "libc.so.6"), needed.end());
    // Its own name is no need of its own, though the same table records it.
    EXPECT_EQ(std::ranges::find(needed, "liborvo-base.so"), needed.end());
    // Where the loader looks for them: the folder the build names relative to the library's own, made absolute.
    EXPECT_EQ(LibraryRunPath(base.FileName), TStrings{ExtractFileDir(base.FileName) + "/../bin"});

    const TTempDirectory folder;
    for (const auto& [name, bytes] : {std::pair{"Text.qpl", "not a library"}, {"Empty.qpl", ""}}) {
        WriteFile(folder / name, bytes);
        EXPECT_THROW(NeededLibraries(folder / name), EPackageError) << name;
        EXPECT_THROW(LibraryRunPath(folder / name), EPackageError) << name;
    }
}

TEST(Packages, ReadsTheFlagsLineByNamesOrByNumberAndRefusesANameThatIsNoFlag) {
    const TTempDirectory folder;
    const std::string file = folder / "Flags.qpl";
    const auto information = [&](const std::string& flags) {
        WriteFile(file,
                  LibraryWithSection(".package_info", SHT_PROGBITS, "Description=Flags\nFlags=" + flags + "\n", 64));
        return ReadPackageInformation(file);
    };
    const struct {
        std::string Line;
        uint32_t Flags;
    } cases[] = {
        {"DesigntimeOnly|ppSarvik4", 0x0C000002},
        {" RuntimeOnly | NeverBuild |ppTosk4", 0x08000005},
        {"ppTosk4|pcSarvik", 0x08100000},
        // One value named twice is still that value.
        {"ppTosk4|DesigntimeOnly|ppTosk4", 0x08000002},
        // Numbers, in any form the line always took, alone or beside names.
        {"201326594", 0x0C000002},
        {"$0C000002", 0x0C000002},
        {"0x0C000002", 0x0C000002},
        {"DesigntimeOnly|$08000000", 0x08000002},
        {"", 0},
        {" ", 0},
    };
    for (const auto& [line, flags] : cases) {
        const TPackageInformation read = information(line);
        EXPECT_EQ(read.Flags, flags) << line;
        EXPECT_EQ(read.Description, "Flags") << line;
    }
    for (const std::string line : {"DesigntimeOnly|Designtime", "DesigntimeOnly ppSarvik4", "2x"}) {
        try {
            information(line);
            ADD_FAILURE() << line << " was read";
        } catch (const EPackageError& error) {
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("unknown flag"), std::string::npos) << error.what();
        }
    }
    // Two producers, or two consumers, would join into a third that the line does not name.
    for (const std::string line : {"ppTosk4|ppUndefined", "DesigntimeOnly|pcSarvik|pcTosk", "ppSarvik4|ppTosk4"}) {
        try {
            information(line);
            ADD_FAILURE() << line << " was read";
        } catch (const EPackageError& error) {
            EXPECT_NE(std::string(error.what()).find("names two flags of one kind"), std::string::npos) << error.what();
        }
    }
}
