/*
 * Keeps ordered lists of page class names and a registry of custom page groups. A group is turned
 * by PagesOf into a set of TProjPage values, which IncludeGroup converts to names and appends. A
 * custom group must be registered before a TProjPageNames can be made from its name.
 */
#include "pellam/personality/options/ProjectPageNames.h"

#include "base/Errors.h"
#include "base/FlagSet.h"
#include "base/Format.h"

namespace pellam {
namespace {

// Indexed by TProjPage, so both must keep the same order: Version is 8, and entry 8 is
// "TVersionInfoPage".
constexpr std::string_view PageClassNames[] = {
    "TApplicationFormsPage",
    "TApplicationOptionsPage",
    "TCustomPackageDescription",
    "TPasCompilerOptionsPage",
    "TPasMessagesOptionsPage",
    "TPasWin32LinkerOptionsPage",
    "TDirectoriesConditionalsPage",
    "TPkgDirectoriesConditionalsPage",
    "TVersionInfoPage",
    "TPackageInstall",
    "TDebuggerLocalPage",
    "TDebuggerRemotePage",
    "TDebuggerSymbolTablePage",
    "TDebuggerEnvBlockPage",
    "TEditBuildEventsPage",
};

using TProjPages = TFlagSet<TProjPage>;

// Compiler, CompilerMsgs, Linker and the two directories pages are in no group; they get into a
// list only by Include or Add. Custom gives the empty set, as its pages come from elsewhere.
TProjPages PagesOf(TProjPageGroup group) {
    using enum TProjPage;
    constexpr TProjPages debugger{DebugParamsLocal, DebugParamsRemote, DebugSymbolTables, DebugParamsEnvBlock};
    switch (group) {
        case TProjPageGroup::AllPages: return debugger | TProjPages{Forms, Application, Version, Packages, BuildEvents};
        case TProjPageGroup::AllPackagePages: return debugger | TProjPages{Description, Version, Packages, BuildEvents};
        case TProjPageGroup::NoProjectPages: return debugger | TProjPages{Version, Packages};
        case TProjPageGroup::NoProjectPackagePages: return debugger | Version;
        case TProjPageGroup::PackagesPages: return Packages;
        case TProjPageGroup::DebugPages: return debugger;
        case TProjPageGroup::Custom: break;
    }
    return {};
}

TTextMap<std::shared_ptr<TCustomPageGroup>> CustomGroups;

std::shared_ptr<TCustomPageGroup> GetCustomGroup(std::string_view name) {
    const auto found = CustomGroups.find(name);
    if (found == CustomGroups.end())
        throw Exception(Format("Unknown custom page group name: %s", name));
    return found->second;
}

}  // namespace

std::string_view PageClassName(TProjPage page) {
    return PageClassNames[static_cast<size_t>(page)];
}

int TBaseProjPageNames::Add(std::string_view name, std::string_view before) {
    if (name.empty())
        return -1;
    // With "A" and "C" listed, adding "B" before "C" finds 1, inserts there and answers 1.
    // Duplicates are not checked, so adding a name twice lists it twice.
    const int found = IndexText(before, FNames);
    const int index = found < 0 ? static_cast<int>(FNames.size()) : found;
    FNames.emplace(FNames.begin() + index, name);
    return index;
}

void TBaseProjPageNames::IncludeGroup(TProjPageGroup group) {
    // Goes by the order of TProjPage, not that of the sets above: NoProjectPages puts Version and
    // Packages ahead of the debugger pages.
    for (size_t index = 0; index < std::size(PageClassNames); ++index)
        if (const auto page = static_cast<TProjPage>(index); PagesOf(group).Has(page))
            Include(page);
}

void TBaseProjPageNames::Exclude(std::string_view name) {
    std::erase_if(FNames, [name](const std::string& listed) { return SameText(listed, name); });
}

TProjPageNames::TProjPageNames(std::string_view customGroup)
    : Group(TProjPageGroup::Custom), CustomGroup(GetCustomGroup(customGroup)) {}

void RegisterCustomPageGroup(std::shared_ptr<TCustomPageGroup> group) {
    // On a duplicate name the map keeps the earlier group, and the exception reports the clash.
    if (!CustomGroups.try_emplace(group->Name, group).second)
        throw Exception(Format("Duplicate custom page group name: %s", group->Name));
}

void UnregisterCustomPageGroup(const TCustomPageGroup& group) {
    // The key is a copy because the erasure may release the last owner of the group, and its name
    // with it. An unregistered name is ignored.
    CustomGroups.erase(std::string(group.Name));
}

}  // namespace pellam
