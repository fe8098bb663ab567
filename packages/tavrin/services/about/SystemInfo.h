#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What the about box tells of the machine and the process.
namespace tavrin {

/// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0"
std::string OperatingSystemText();
uint64_t PhysicalMemory();
/// "8,388,608 KB"
std::string MemoryText(uint64_t bytes);

struct TLoadedModule {
    std::string Name;
    /// Ours for a module of the installation, else what follows ".so." in the name of its file; may be empty.
    std::string Version;
    /// With a trailing delimiter.
    std::string Path;
};

/// The executable and every library in memory, sorted by name.
std::vector<TLoadedModule> LoadedModules();

}  // namespace tavrin
