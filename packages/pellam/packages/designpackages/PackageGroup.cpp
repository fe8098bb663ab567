// Which classes belong to the package group whose load is profiled: those of the units its packages contain, and
// those of the Pascal units they link into the design library, as the cache decides whether a package can wait.
#include <algorithm>
#include <unordered_set>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "form-designer/DesignEnvironment.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "pellam/packages/designpackages/ProfiledPackage.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"

namespace pellam {

namespace {

/// The unit that declares the class in the design library in use, else in one kept from before as it was
/// described: a package registers before any library loads.
std::string KnownUnitOf(std::string_view className) {
    if (const auto designers = LoadedDesigners(); designers && designers->GetClasses()) {
        const auto* described = designers->GetClasses()->FindClass(className);
        return described ? described->UnitName : std::string();
    }
    // Only a library described on the disk can tell before one is in use: without one, the unit is left to the
    // group's sources, as the environment would leave it, and the form designer is not loaded for that.
    auto* environment = LoadedFormDesignEnvironment();
    if (!environment && KeptDesignLibraryDescribed())
        environment = FormDesignEnvironment();
    const auto described = environment ? environment->KnownClass(className) : std::nullopt;
    return described ? described->UnitName : std::string();
}

}  // namespace

void TProfileData::ReadGroupFolders() {
    if (FGroupSourcesRead)
        return;
    FGroupSourcesRead = true;
    FGroupFolderUnits.clear();
    FGroupFolderFiles.clear();
    // Each folder once, though several design units of the group name it.
    std::unordered_set<std::string> listed;
    for (const std::string& folder : FGroupFolders) {
        if (!listed.insert(folder).second)
            continue;
        for (auto& [path, compiled] : UnitFilesIn(folder)) {
            // Its source, or the compiled unit that the design library links.
            FGroupFolderUnits.insert(LowerCase(ExtractFileStem(path)));
            FGroupFolderFiles.emplace_back(std::move(path), compiled);
        }
    }
}

bool TProfileData::DeclaredInGroupFolders(std::string_view className) {
    ReadGroupFolders();
    // Read only for a class that no library describes, each file at most once a load.
    if (!FGroupFilesRead) {
        FGroupFilesRead = true;
        for (const auto& [path, compiled] : FGroupFolderFiles)
            FGroupDeclared.AddFile(path, compiled);
    }
    return FGroupDeclared.Declares(className);
}

void TProfileData::RequireInGroup(std::vector<std::pair<std::string, std::string>> classes, std::string reason) {
    FGroupChecks.push_back({std::move(classes), std::move(reason)});
}

void TProfileData::CheckGroup() {
    for (auto& [classes, reason] : std::exchange(FGroupChecks, {}))
        if (std::ranges::none_of(classes, [&](const auto& each) { return InGroup(each.first, each.second); }))
            Disqualify(std::move(reason));
}

bool TProfileData::InGroup(std::string_view className, std::string_view unitName) {
    if (className.empty())
        return false;
    const std::string unit = unitName.empty() ? KnownUnitOf(className) : std::string(unitName);
    if (unit.empty())
        return DeclaredInGroupFolders(className);
    if (IndexText(unit, FGroupUnits) >= 0)
        return true;
    ReadGroupFolders();
    return FGroupFolderUnits.contains(LowerCase(unit));
}

void TProfileData::RegisterDesignUnits(std::string_view directory, const TStrings& units) {
    FGroupFolders.push_back(std::string(directory));
    NoteDesignUnitFolder(FGroupFolders.back());
    FGroupSourcesRead = FGroupFilesRead = false;
    FGroupDeclared.Clear();
    const auto registered = RegisteredDesignUnits();
    for (const std::string& name : units) {
        FGroupUnits.push_back(name);
        // As the registry took it, with the unit's name as its file spells it and whether it registers.
        auto found = std::ranges::find_if(registered, [&](const auto& unit) { return SameText(unit.Name, name); });
        TDesignUnit unit = found != registered.end() ? *found : TDesignUnit{name, std::string(directory), false, {}};
        unit.Package = FDesignPackage.Name();
        if (std::ranges::none_of(FDesignUnits, [&](const auto& each) { return SameText(each.Name, unit.Name); }))
            FDesignUnits.push_back(std::move(unit));
    }
    FPackageContents.push_back(Format("Registered design units: [%s]", Join(units, ", ")));
}

}  // namespace pellam
