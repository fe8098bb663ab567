#include "compiler/LinkedFile.h"

#include <dlfcn.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include "base/Paths.h"
#include "compiler/Stage.h"

namespace ormic {
namespace {

/// The functions of libdw (and of libelf, which it brings) that reading a linked file calls. The library is loaded at
/// the first read, so that a start of the IDE, which reads no program, maps neither it nor the decompressors that
/// libelf brings. It is the one copy that the debug kernel's library links.
struct TDwarfLibrary {
    decltype(&elf_version) ElfVersion;
    decltype(&elf_begin) ElfBegin;
    decltype(&elf_end) ElfEnd;
    decltype(&elf_nextscn) ElfNextScn;
    decltype(&gelf_getshdr) GelfGetShdr;
    decltype(&dwarf_begin_elf) DwarfBeginElf;
    decltype(&dwarf_end) DwarfEnd;
    decltype(&dwarf_get_units) DwarfGetUnits;
    decltype(&dwarf_getsrclines) DwarfGetSrcLines;
    decltype(&dwarf_getsrcfiles) DwarfGetSrcFiles;
    decltype(&dwarf_getsrcdirs) DwarfGetSrcDirs;
    decltype(&dwarf_onesrcline) DwarfOneSrcLine;
    decltype(&dwarf_linesrc) DwarfLineSrc;
    decltype(&dwarf_lineno) DwarfLineNo;
    decltype(&dwarf_lineendsequence) DwarfLineEndSequence;
};

/// Null where the library or one of its functions is missing, which reads every file as one without sections.
const TDwarfLibrary* DwarfLibrary() {
    static const std::optional<TDwarfLibrary> library = []() -> std::optional<TDwarfLibrary> {
        // Never closed: what it read may be read again at any time.
        void* handle = dlopen("libdw.so.1", RTLD_NOW | RTLD_NODELETE);
        if (!handle)
            return std::nullopt;
        bool complete = true;
        const auto find = [&]<typename F>(F& function, const char* name) {
            function = reinterpret_cast<F>(dlsym(handle, name));
            complete = complete && function;
        };
        TDwarfLibrary found{};
        find(found.ElfVersion, "elf_version");
        find(found.ElfBegin, "elf_begin");
        find(found.ElfEnd, "elf_end");
        find(found.ElfNextScn, "elf_nextscn");
        find(found.GelfGetShdr, "gelf_getshdr");
        find(found.DwarfBeginElf, "dwarf_begin_elf");
        find(found.DwarfEnd, "dwarf_end");
        find(found.DwarfGetUnits, "dwarf_get_units");
        find(found.DwarfGetSrcLines, "dwarf_getsrclines");
        find(found.DwarfGetSrcFiles, "dwarf_getsrcfiles");
        find(found.DwarfGetSrcDirs, "dwarf_getsrcdirs");
        find(found.DwarfOneSrcLine, "dwarf_onesrcline");
        find(found.DwarfLineSrc, "dwarf_linesrc");
        find(found.DwarfLineNo, "dwarf_lineno");
        find(found.DwarfLineEndSequence, "dwarf_lineendsequence");
        if (!complete)
            return std::nullopt;
        found.ElfVersion(EV_CURRENT);
        return found;
    }();
    return library ? &*library : nullptr;
}

class TElfFile {
public:
    explicit TElfFile(const std::string& fileName) : FLibrary(DwarfLibrary()) {
        if (!FLibrary)
            return;
        FHandle = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (FHandle >= 0)
            FElf = FLibrary->ElfBegin(FHandle, ELF_C_READ_MMAP, nullptr);
    }
    TElfFile(const TElfFile&) = delete;
    ~TElfFile() {
        if (FElf)
            FLibrary->ElfEnd(FElf);
        if (FHandle >= 0)
            close(FHandle);
    }

    /// Null when it cannot be read.
    const TDwarfLibrary* Library() const { return FElf ? FLibrary : nullptr; }

    Elf* Get() const { return FElf; }

private:
    const TDwarfLibrary* FLibrary;
    int FHandle = -1;
    Elf* FElf = nullptr;
};

void AddLines(const TDwarfLibrary& dw, Dwarf_Die& unit, TLineTable& table) {
    Dwarf_Lines* lines = nullptr;
    size_t count = 0;
    Dwarf_Files* files = nullptr;
    const char* const* directories = nullptr;
    size_t directoryCount = 0;
    if (dw.DwarfGetSrcLines(&unit, &lines, &count) != 0 || dw.DwarfGetSrcFiles(&unit, &files, nullptr) != 0 ||
        dw.DwarfGetSrcDirs(files, &directories, &directoryCount) != 0 || !directories[0])
        return;

    std::map<const char*, std::set<int>> byName;
    for (size_t i = 0; i < count; ++i) {
        Dwarf_Line* line = dw.DwarfOneSrcLine(lines, i);
        const char* name = dw.DwarfLineSrc(line, nullptr, nullptr);
        int number = 0;
        bool ends = false;
        if (name && dw.DwarfLineNo(line, &number) == 0 && dw.DwarfLineEndSequence(line, &ends) == 0 && number > 0 &&
            !ends)
            byName[name].insert(number);
    }
    for (auto& [name, numbers] : byName)
        table[ExpandFileName(name, directories[0])].merge(numbers);
}

}  // namespace

// A unit's entry has the compiler's name and then the directory, each ending in a zero. The name takes up in blanks
// what the directory loses.
void NameRealDirectories(std::string& image) {
    constexpr std::string_view Producer = "Free Pascal";
    const std::string root = Concat({StageRootName, "/"});
    for (size_t found = 0; (found = image.find(root, found)) != image.npos; found += StageRootName.size()) {
        const size_t producerEnd = image.rfind('\0', found);
        if (producerEnd == image.npos || producerEnd == 0)
            continue;
        if (image.compare(image.rfind('\0', producerEnd - 1) + 1, Producer.size(), Producer) != 0)
            continue;
        const size_t realStart = found + StageRootName.size();
        std::fill(&image[producerEnd], &image[realStart], ' ');
        image[realStart - 1] = '\0';
    }
}

void ReadSizes(const std::string& fileName, TCompResult& result) {
    const TElfFile file(fileName);
    result.CodeSize = result.DataSize = 0;
    const TDwarfLibrary* dw = file.Library();
    if (!dw)
        return;
    for (Elf_Scn* section = nullptr; (section = dw->ElfNextScn(file.Get(), section));)
        if (GElf_Shdr header; dw->GelfGetShdr(section, &header) && (header.sh_flags & SHF_ALLOC))
            (header.sh_flags & SHF_EXECINSTR ? result.CodeSize : result.DataSize) += header.sh_size;
}

TLineTable ReadLineTable(const std::string& fileName) {
    const TElfFile file(fileName);
    TLineTable table;
    const TDwarfLibrary* dw = file.Library();
    if (!dw)
        return table;
    const std::unique_ptr<Dwarf, decltype(&dwarf_end)> dwarf(dw->DwarfBeginElf(file.Get(), DWARF_C_READ, nullptr),
                                                             dw->DwarfEnd);
    if (!dwarf)
        return table;
    Dwarf_Die entry;
    for (Dwarf_CU* unit = nullptr; dw->DwarfGetUnits(dwarf.get(), unit, &unit, nullptr, nullptr, &entry, nullptr) == 0;)
        AddLines(*dw, entry, table);
    return table;
}

}  // namespace ormic
