/*
 * Reads ELF files straight from disk through their headers. ReadHeaders checks the kind of file
 * and finds the entry and the lowest load address; ReadElfFirstLoad stops there, while
 * ReadElfImage goes on to the section headers and collects functions from the symbol tables. Once
 * ReadHeaders has succeeded, a failed read further on costs functions alone: the image is returned
 * with those found so far.
 */
#include "debug-kernel/ElfImage.h"

#include <elf.h>
#include <algorithm>
#include <cstring>
#include <fstream>

namespace vorn {
namespace {

// A short read gives false and leaves the stream failed, so that later reads fail too; callers
// stop at the first false.
template <class T>
bool ReadAt(std::ifstream& file, uint64_t offset, T& value) {
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(&value), sizeof value));
}

/// Reads the file header and the program headers, which give the image's start and where it is loaded.
std::optional<TElfImage> ReadHeaders(std::ifstream& file, Elf64_Ehdr& header) {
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
        // FirstLoad starts at 0, which no address is below, so loadSeen lets the first loaded part
        // set it: parts at 0x401000 and 0x400000 give 0x400000.
        if (program.p_type == PT_LOAD && (!loadSeen || program.p_vaddr < image.FirstLoad)) {
            image.FirstLoad = program.p_vaddr;
            loadSeen = true;
        }
    }
    return image;
}

/// The bytes of a section, read at once: a symbol table read one symbol at a time costs a system call each. A
/// section that would reach past the file's end is not read.
bool ReadSection(std::ifstream& file, uint64_t fileSize, const Elf64_Shdr& section, std::string& bytes) {
    // Written as a subtraction so that no sum can overflow. In a 1000-byte file a section at 900
    // may take 100 bytes; 200 are refused before any memory is asked for.
    if (section.sh_offset > fileSize || section.sh_size > fileSize - section.sh_offset)
        return false;
    bytes.resize(section.sh_size);
    file.seekg(static_cast<std::streamoff>(section.sh_offset));
    return static_cast<bool>(file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

std::optional<TElfImage> ReadElfImage(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    Elf64_Ehdr header;
    std::optional<TElfImage> image = ReadHeaders(file, header);
    if (!image)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (unsigned i = 0; i < header.e_shnum; ++i)
        if (!ReadAt(file, header.e_shoff + uint64_t(i) * header.e_shentsize, sections[i]))
            return image;
    file.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(std::max<std::streamoff>(file.tellg(), 0));
    std::string strings, symbols;
    for (const auto& section : sections) {
        // sh_link is the index of the section that holds the names. An entry size of zero would
        // keep the loop below from ever advancing.
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size() ||
            section.sh_entsize < sizeof(Elf64_Sym))
            continue;
        if (!ReadSection(file, fileSize, sections[section.sh_link], strings) ||
            !ReadSection(file, fileSize, section, symbols))
            return image;
        // 60 bytes of 24-byte symbols give those at 0 and 24; the cut-off rest is dropped.
        for (uint64_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.size(); offset += section.sh_entsize) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols.data() + offset, sizeof symbol);
            // Functions without an address, such as imported ones, are left out.
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || !symbol.st_value || symbol.st_name >= strings.size())
                continue;
            image->Functions.push_back(
                {std::string(strings.c_str() + symbol.st_name), symbol.st_value, symbol.st_size});
        }
    }
    return image;
}

std::optional<uint64_t> ReadElfFirstLoad(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    Elf64_Ehdr header;
    const std::optional<TElfImage> image = ReadHeaders(file, header);
    return image ? std::optional(image->FirstLoad) : std::nullopt;
}

}  // namespace vorn
