#include "compiler/LinkedFile.h"

#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include "base/Paths.h"
#include "compiler/Stage.h"

namespace ormic {
namespace {

class TElfFile {
public:
    explicit TElfFile(const std::string& fileName) : FHandle(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        elf_version(EV_CURRENT);
        if (FHandle >= 0)
            FElf = elf_begin(FHandle, ELF_C_READ_MMAP, nullptr);
    }
    TElfFile(const TElfFile&) = delete;
    ~TElfFile() {
        elf_end(FElf);
        if (FHandle >= 0)
            close(FHandle);
    }

    /// Null when it cannot be read, which the library's functions take for an empty file.
    Elf* Get() const { return FElf; }

private:
    int FHandle;
    Elf* FElf = nullptr;
};

void AddLines(Dwarf_Die& unit, TLineTable& table) {
    Dwarf_Lines* lines = nullptr;
    size_t count = 0;
    Dwarf_Files* files = nullptr;
    const char* const* directories = nullptr;
    size_t directoryCount = 0;
    if (dwarf_getsrclines(&unit, &lines, &count) != 0 || dwarf_getsrcfiles(&unit, &files, nullptr) != 0 ||
        dwarf_getsrcdirs(files, &directories, &directoryCount) != 0 || !directories[0])
        return;

    std::map<const char*, std::set<int>> byName;
    for (size_t i = 0; i < count; ++i) {
        Dwarf_Line* line = dwarf_onesrcline(lines, i);
        const char* name = dwarf_linesrc(line, nullptr, nullptr);
        int number = 0;
        bool ends = false;
        if (name && dwarf_lineno(line, &number) == 0 && dwarf_lineendsequence(line, &ends) == 0 && number > 0 && !ends)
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
    for (Elf_Scn* section = nullptr; (section = elf_nextscn(file.Get(), section));)
        if (GElf_Shdr header; gelf_getshdr(section, &header) && (header.sh_flags & SHF_ALLOC))
            (header.sh_flags & SHF_EXECINSTR ? result.CodeSize : result.DataSize) += header.sh_size;
}

TLineTable ReadLineTable(const std::string& fileName) {
    const TElfFile file(fileName);
    const std::unique_ptr<Dwarf, decltype(&dwarf_end)> dwarf(
        file.Get() ? dwarf_begin_elf(file.Get(), DWARF_C_READ, nullptr) : nullptr, dwarf_end);
    TLineTable table;
    Dwarf_Die entry;
    for (Dwarf_CU* unit = nullptr; dwarf_get_units(dwarf.get(), unit, &unit, nullptr, nullptr, &entry, nullptr) == 0;)
        AddLines(entry, table);
    return table;
}

}  // namespace ormic
