#pragma once

#include <elf.h>

#include <string>
#include <string_view>
#include <vector>

/// A library's table of sections as its file has them, shared by the package loader (Packages.cpp), which reads a
/// package's own sections, and by the giving back of the loader's pages (LoaderPages.cpp), which finds the tables
/// that exceptions read.
inline namespace tessel {

class TFileStream;

struct TElfSections {
    std::vector<Elf64_Shdr> Sections;
    std::string Names;

    std::string_view NameOf(const Elf64_Shdr& section) const {
        return section.sh_name < Names.size() ? std::string_view(Names.c_str() + section.sh_name) : "";
    }
};

/// Throws EStreamError where the file is no 64-bit ELF file or ends early.
TElfSections ReadElfSections(TFileStream& file);

}  // namespace tessel
