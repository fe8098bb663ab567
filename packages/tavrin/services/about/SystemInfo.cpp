/*
 * Collects the operating system, the memory size and the loaded modules for display. LoadedModules
 * drives the private helpers: one lists the file paths, the other derives a version from each.
 * Nothing is cached, so each call looks at the process anew.
 */
#include "tavrin/services/about/SystemInfo.h"

#include <link.h>
#include <unistd.h>

#include <QLocale>
#include <QSysInfo>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

TStrings ModuleFileNames() {
    TStrings fileNames = {ExecutablePath()};
    dl_iterate_phdr(
        [](dl_phdr_info* module, size_t, void* names) {
            // The loader also reports entries without a path, such as the main program, whose name
            // is empty; that one is already in the list from ExecutablePath.
            if (IsAbsolutePath(module->dlpi_name))
                static_cast<TStrings*>(names)->push_back(module->dlpi_name);
            return 0;
        },
        &fileNames);
    return fileNames;
}

std::string ModuleVersion(const std::string& fileName) {
    constexpr std::string_view Marker = ".so.";
    const std::string realPath = RealPath(fileName), realName = ExtractFileName(realPath);
    // Resolving links first gives the full number: libfoo.so.6 linked to libfoo.so.6.4.2 yields
    // "6.4.2".
    if (const size_t marker = realName.find(Marker); marker != std::string::npos)
        return realName.substr(marker + Marker.size());
    return IsInDirectory(realPath, RealPath(fnBinDir())) ? IDEVersionValue("FileVersion") : "";
}

}  // namespace

std::string OperatingSystemText() {
    return Format("%s, Linux %s", FromQt(QSysInfo::prettyProductName()), FromQt(QSysInfo::kernelVersion()));
}

uint64_t PhysicalMemory() {
    return static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
}

// Whole kilobytes, rounded down: 2047 bytes give "1 KB".
std::string MemoryText(uint64_t bytes) {
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // The "C" locale would leave out the separators.
    return FromQt(locale.toString(qulonglong{bytes / 1024})) + " KB";
}

std::vector<TLoadedModule> LoadedModules() {
    std::vector<TLoadedModule> modules;
    for (const std::string& fileName : ModuleFileNames())
        modules.push_back(
            {ExtractFileName(fileName), ModuleVersion(fileName), ExtractFilePath(NormalizePath(fileName))});
    std::ranges::sort(modules, TLessText(), &TLoadedModule::Name);
    return modules;
}

}  // namespace tavrin
