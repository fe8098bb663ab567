#include "base/Packages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ElfSections.h"
#include "base/Errors.h"
#include "base/Streams.h"
#include "base/Threads.h"

/// The pages of the loaded libraries that only the system's loader reads, and only as it maps a library or as an
/// exception is thrown, given back to their files so that they cost no memory until they are read again.
inline namespace tessel {
namespace {

/// The library's dynamic section, ended by its DT_NULL entry; none where it has none.
const Elf64_Dyn* DynamicSection(const dl_phdr_info& library) {
    for (const Elf64_Phdr& header : std::span(library.dlpi_phdr, library.dlpi_phnum))
        if (header.p_type == PT_DYNAMIC)
            return reinterpret_cast<const Elf64_Dyn*>(library.dlpi_addr + header.p_vaddr);
    return nullptr;
}

/// An address that the library's dynamic section holds, made absolute: the loader has made them so, but where that
/// section is read-only.
uintptr_t Absolute(const dl_phdr_info& library, uintptr_t address) {
    return address && address < library.dlpi_addr ? address + library.dlpi_addr : address;
}

/// The whole pages from `start` to `end` where they lie in one read-only segment of the library; empty elsewhere.
std::pair<uintptr_t, uintptr_t> ReadOnlyPages(const dl_phdr_info& library, uintptr_t start, uintptr_t end) {
    const bool readOnly =
        std::ranges::any_of(std::span(library.dlpi_phdr, library.dlpi_phnum), [&](const auto& header) {
            const uintptr_t segment = library.dlpi_addr + header.p_vaddr;
            return header.p_type == PT_LOAD && !(header.p_flags & PF_W) && segment <= start &&
                   end <= segment + header.p_memsz;
        });
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    start = (start + page - 1) / page * page;
    end = end / page * page;
    return readOnly && start < end ? std::pair(start, end) : std::pair<uintptr_t, uintptr_t>();
}

/// The part of the library's memory that holds the relocations that the loader applies as it maps the library,
/// cut to whole pages of a read-only segment; empty where it has none.
std::pair<uintptr_t, uintptr_t> RelocationPages(const dl_phdr_info& library) {
    const Elf64_Dyn* dynamic = DynamicSection(library);
    if (!dynamic)
        return {};
    uintptr_t start = 0, size = 0, lazyStart = 0;
    for (const Elf64_Dyn* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA)
            start = entry->d_un.d_ptr;
        else if (entry->d_tag == DT_RELASZ)
            size = entry->d_un.d_val;
        else if (entry->d_tag == DT_JMPREL)
            lazyStart = entry->d_un.d_ptr;
    }
    if (!start || !size)
        return {};
    start = Absolute(library, start);
    uintptr_t end = start + size;
    // Some linkers count the relocations of lazily bound functions in, which are read again at each first call.
    if (const uintptr_t lazy = Absolute(library, lazyStart); lazy > start && lazy < end)
        end = lazy;
    return ReadOnlyPages(library, start, end);
}

/// The number of symbols in the library's dynamic symbol table, as its GNU hash table tells: the table's chains end
/// with its last symbol. None where it has no such table.
size_t DynamicSymbolCount(const uint32_t* hash) {
    const uint32_t buckets = hash[0], offset = hash[1], bloomWords = hash[2];
    const uint32_t* bucket = hash + 4 + bloomWords * (sizeof(uintptr_t) / 4);
    const uint32_t* chain = bucket + buckets - offset;
    uint32_t last = 0;
    for (uint32_t each = 0; each < buckets; ++each)
        last = std::max(last, bucket[each]);
    if (last < offset)
        return offset;
    while (!(chain[last] & 1))
        ++last;
    return last + 1;
}

/// The whole pages of the library's dynamic symbol table, its names, its hash table and the versions of its symbols,
/// which linkers lay side by side in a read-only segment; empty where they lie elsewhere.
std::pair<uintptr_t, uintptr_t> SymbolTablePages(const dl_phdr_info& library) {
    const Elf64_Dyn* dynamic = DynamicSection(library);
    if (!dynamic)
        return {};
    uintptr_t symbols = 0, names = 0, namesSize = 0, hash = 0, versions = 0;
    for (const Elf64_Dyn* entry = dynamic; entry->d_tag != DT_NULL; ++entry)
        switch (entry->d_tag) {
            case DT_SYMTAB: symbols = entry->d_un.d_ptr; break;
            case DT_STRTAB: names = entry->d_un.d_ptr; break;
            case DT_STRSZ: namesSize = entry->d_un.d_val; break;
            case DT_GNU_HASH: hash = entry->d_un.d_ptr; break;
            case DT_VERSYM: versions = entry->d_un.d_ptr; break;
        }
    if (!symbols || !names || !hash)
        return {};
    symbols = Absolute(library, symbols), names = Absolute(library, names), hash = Absolute(library, hash),
    versions = Absolute(library, versions);
    const auto* hashWords = reinterpret_cast<const uint32_t*>(hash);
    const size_t count = DynamicSymbolCount(hashWords);
    const uintptr_t hashEnd = hash + (4 + hashWords[2] * (sizeof(uintptr_t) / 4) + hashWords[0]) * 4 +
                              (count - std::min<size_t>(count, hashWords[1])) * 4;
    uintptr_t start = std::min({symbols, names, hash}),
              end = std::max({symbols + count * sizeof(Elf64_Sym), names + namesSize, hashEnd});
    if (versions)
        start = std::min(start, versions), end = std::max(end, versions + count * sizeof(Elf64_Half));
    return ReadOnlyPages(library, start, end);
}

/// The whole pages of the exception tables of the library loaded from the file at `base`, which lie in read-only
/// segments; none where its file can't be read.
std::vector<std::pair<uintptr_t, uintptr_t>> ExceptionTablePages(const std::string& fileName, uintptr_t base) try {
    TFileStream file(fileName);
    const TElfSections table = ReadElfSections(file);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<std::pair<uintptr_t, uintptr_t>> pages;
    for (const Elf64_Shdr& section : table.Sections) {
        const std::string_view name = table.NameOf(section);
        // A page that the library wrote to is its own copy, and would be lost.
        if (!(section.sh_flags & SHF_ALLOC) || (section.sh_flags & SHF_WRITE) || section.sh_type != SHT_PROGBITS ||
            (name != ".eh_frame" && name != ".eh_frame_hdr" && name != ".gcc_except_table"))
            continue;
        const uintptr_t start = (base + section.sh_addr + page - 1) / page * page,
                        end = (base + section.sh_addr + section.sh_size) / page * page;
        if (start < end)
            pages.emplace_back(start, end);
    }
    return pages;
} catch (const EStreamError&) {
    return {};
} catch (const EOSError&) {
    return {};
}

}  // namespace

void ReleaseExceptionTablePages() {
    // Each library's file is read once, the first time it is seen; its tables are given back at each call, as
    // exceptions thrown since may have read them again. The files of the libraries new here are read outside the
    // loader's lock, which a load on another thread waits for; the pages are given back under it, so that none is
    // of a library unloaded meanwhile, whose addresses another mapping may have taken.
    using TRanges = std::vector<std::pair<uintptr_t, uintptr_t>>;
    using TLibraries = std::map<std::pair<std::string, uintptr_t>, TRanges>;
    static std::mutex lock;
    static auto& known = *new TLibraries;
    std::lock_guard guard(lock);
    TLibraries added;
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* found) {
            // The program itself has no name here, and the kernel's own library ("linux-vdso.so.1") no file behind
            // its name.
            if (*library->dlpi_name == '/' && !known.contains({library->dlpi_name, library->dlpi_addr}))
                static_cast<TLibraries*>(found)->try_emplace({library->dlpi_name, library->dlpi_addr});
            return 0;
        },
        &added);
    for (auto& [library, ranges] : added)
        ranges = ExceptionTablePages(library.first, library.second);
    known.merge(added);
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void*) {
            if (const auto entry = known.find({library->dlpi_name, library->dlpi_addr}); entry != known.end())
                for (const auto [start, end] : entry->second)
                    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            return 0;
        },
        nullptr);
}

void ReleaseRelocationPages() {
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void*) {
            if (const auto [start, end] = RelocationPages(*library); start < end)
                madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            return 0;
        },
        nullptr);
}

void ReleaseSymbolTablePages() {
    // Where a library's tables lie is found once: the size of its symbol table takes a walk through its hash table.
    static std::mutex lock;
    static auto& known = *new std::map<std::pair<std::string, uintptr_t>, std::pair<uintptr_t, uintptr_t>>;
    std::lock_guard guard(lock);
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void*) {
            // Only the pages of files: the kernel's own library has none.
            if (*library->dlpi_name != '/')
                return 0;
            const auto [entry, added] = known.try_emplace({library->dlpi_name, library->dlpi_addr});
            if (added)
                entry->second = SymbolTablePages(*library);
            if (const auto [start, end] = entry->second; start < end)
                madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            return 0;
        },
        nullptr);
}

namespace {

/// The pages asked to be given back aside, and whether a kept worker gives them back now. A request that comes
/// while it works is served by the same piece once it has done, together with any others that came meanwhile.
struct TPagesAside {
    std::mutex Mutex;
    bool Asked = false, ExceptionTables = false, Running = false;
    std::vector<std::function<void()>> Then;
    std::unique_ptr<TKeptJob> Job;
};

TPagesAside& PagesAside() {
    static auto& pages = *new TPagesAside;
    return pages;
}

void GiveBackAskedPages() {
    TPagesAside& aside = PagesAside();
    for (;;) {
        bool exceptionTables = false;
        std::vector<std::function<void()>> then;
        {
            const std::lock_guard lock(aside.Mutex);
            if (!std::exchange(aside.Asked, false)) {
                aside.Running = false;
                return;
            }
            exceptionTables = std::exchange(aside.ExceptionTables, false);
            then = std::exchange(aside.Then, {});
        }
        if (exceptionTables)
            ReleaseExceptionTablePages();
        ReleaseRelocationPages();
        ReleaseSymbolTablePages();
        for (const auto& call : then)
            Guarded(call);
    }
}

}  // namespace

void ReleaseLoaderPagesAside(TLoaderPages pages, std::function<void()> then) {
    TPagesAside& aside = PagesAside();
    std::unique_ptr<TKeptJob> ended;
    const std::lock_guard lock(aside.Mutex);
    aside.Asked = true;
    aside.ExceptionTables = aside.ExceptionTables || pages == TLoaderPages::WithExceptionTables;
    if (then)
        aside.Then.push_back(std::move(then));
    if (std::exchange(aside.Running, true))
        return;
    // The piece before has let go of the lock for good: its handle waits for no more than its return.
    ended =
        std::exchange(aside.Job, SharedWorkers().Run("loader pages", [](const TKeptJob&) { GiveBackAskedPages(); }));
}

}  // namespace tessel
