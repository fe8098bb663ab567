#include "debug-kernel/ElfImage.h"

#include <elf.h>
#include <cstring>
#include <fstream>

namespace vorn {
namespace {

template <class T>
bool ReadAt(std::ifstream& file, uint64_t offset, T& value) {
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(&value), sizeof value));
}

}  // namespace

std::optional<TElfImage> ReadElfImage(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    Elf64_Ehdr header;
    if (!file || !ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    TElfImage image;
    image.Entry = header.e_entry;
    image.Relocatable = header.e_type == ET_DYN;
    bool loadSeen = false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program;
        if (!ReadAt(file, header.e_phoff + uint64_t(i) * header.e_phentsize, program))
            return std::nullopt;
        if (program.p_type == PT_LOAD && (!loadSeen || program.p_vaddr < image.FirstLoad)) {
            image.FirstLoad = program.p_vaddr;
            loadSeen = true;
        }
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (unsigned i = 0; i < header.e_shnum; ++i)
        if (!ReadAt(file, header.e_shoff + uint64_t(i) * header.e_shentsize, sections[i]))
            return image;
    for (const auto& section : sections) {
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size() || !section.sh_entsize)
            continue;
        const Elf64_Shdr& names = sections[section.sh_link];
        std::string strings(names.sh_size, '\0');
        file.seekg(static_cast<std::streamoff>(names.sh_offset));
        if (!file.read(strings.data(), static_cast<std::streamsize>(strings.size())))
            return image;
        for (uint64_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += section.sh_entsize) {
            Elf64_Sym symbol;
            if (!ReadAt(file, section.sh_offset + offset, symbol))
                break;
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || !symbol.st_value || symbol.st_name >= strings.size())
                continue;
            image.Functions.push_back({std::string(strings.c_str() + symbol.st_name), symbol.st_value, symbol.st_size});
        }
    }
    return image;
}

}  // namespace vorn
