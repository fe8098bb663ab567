#include "tavrin/services/startup/AppRegConfig.h"

#include <cstdio>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

using TKind = TSettingValue::TKind;
/// Files and their descriptions.
using TPackageEntries = std::vector<std::pair<std::string, std::string>>;

constexpr char StampName[] = "RegMergeTimeStamp", LevelName[] = "RegMergeLevel";
constexpr char AddedKey[] = "Added By Install", RemovedKey[] = "Removed By Install";
constexpr std::string_view MissingMark = "__";

/// Of components that are installed beside the IDE.
constexpr const char* SharedKeys[] = {"\\Software\\Olvanta\\Locales", "\\Software\\Olvanta\\Sqlvell",
                                      "\\Software\\Olvanta\\Datavell", "\\Software\\Olvanta\\Orvo\\Datavell",
                                      "\\Software\\Olvanta\\Netwell"};
/// These describe the installation, so the user's copies are replaced.
constexpr const char* InstallationKeys[] = {"Personalities", "Autorun", "AssemblyFolders", "InstalledUpdates"};
constexpr const char* PackageListKeys[] = {"Known IDE Packages", "Known Packages", "Known IDE Assemblies",
                                           "Known Assemblies"};
constexpr struct {
    const char* Personality;
    const char* Key;
    const char* Values[3];
} PersonalityPaths[] = {
    {"Tosk", "C++\\Paths", {"IncludePath", "LibraryPath", "BrowsingPath"}},
    {"Sarvik.Win32", "Library", {"Search Path", "Debug SCU Path", "Browsing Path"}},
};

/// A value of another kind counts as absent.
std::string ReadValue(const TSettingsStore& store, std::string_view key, std::string_view name,
                      TKind kind = TKind::String) {
    const auto value = store.Find(key, name);
    return value && value->Kind == kind ? value->Data : "";
}

std::optional<TDateTimeParts> ReadStamp(const TSettingsStore& store, std::string_view key) {
    TDateTimeParts stamp;
    const int fields = std::sscanf(ReadValue(store, key, StampName).c_str(), "%2d-%2d-%4d %2d|%2d|%2d", &stamp.Month,
                                   &stamp.Day, &stamp.Year, &stamp.Hour, &stamp.Minute, &stamp.Second);
    return fields >= 3 ? std::optional(stamp) : std::nullopt;
}

std::string FormatStamp(const TDateTimeParts& stamp) {
    return Format("%d-%d-%d %d|%.2d|%.2d", stamp.Month, stamp.Day, stamp.Year, stamp.Hour, stamp.Minute, stamp.Second);
}

/// The installation's entries, then the user's own.
std::string MergePathList(std::string_view machine, std::string_view user) {
    TStrings merged = SplitList(machine);
    for (const std::string& entry : SplitList(user))
        if (std::ranges::none_of(merged, [&](const std::string& known) { return SameFileName(known, entry); }))
            merged.push_back(entry);
    return Join(merged, ";");
}

TPackageEntries ReadPackageEntries(const TSettingsStore& store, std::string_view key) {
    TPackageEntries entries;
    for (const std::string& name : store.ValueNames(key))
        entries.emplace_back(name, ReadValue(store, key, name));
    return entries;
}

void MarkMissingPackages(TPackageEntries& entries) {
    for (auto& [file, description] : entries) {
        const bool exists = FileExists(FindPathIgnoringCase(NativePath(ExpandRootMacro(file))));
        if (exists && description.starts_with(MissingMark))
            description.erase(0, MissingMark.size());
        else if (!exists && !description.starts_with('_'))
            description.insert(0, MissingMark);
    }
}

auto HasExpandedName(std::string_view file) {
    return [expanded = ExpandRootMacro(file)](const TPackageEntries::value_type& entry) {
        return SameFileName(ExpandRootMacro(entry.first), expanded);
    };
}

}  // namespace

void TAppRegConfig::CopyDefaultRegKeys() {
    CleanRegistry();
    for (const char* key : SharedKeys)
        CopyKey(key, key, false);
    if (FMachine.KeyExists(InstalledHKLMKey))
        MergeRegistry();
}

void TAppRegConfig::CleanRegistry() {
    const bool all = FindCmdLineSwitch("cleanregistry");
    if (all || FindCmdLineSwitch("cleanregistryide"))
        FUser.DeleteKey(FBaseKey);
    if (all)
        for (const char* key : SharedKeys)
            FUser.DeleteKey(key);
}

/// Unless forced, a key of the user's that has subkeys is taken as complete.
void TAppRegConfig::CopyKey(const std::string& key, const std::string& source, bool forced) {
    if (!FMachine.KeyExists(source) || (!forced && !FUser.SubKeyNames(key).empty()))
        return;
    if (!FUser.KeyExists(key))
        FUser.CreateKey(key);
    for (const std::string& name : FMachine.ValueNames(source))
        if (!FUser.Find(key, name) && !FUser.Find(key, ExpandRootMacro(name)))
            FUser.Write(key, name, *FMachine.Find(source, name));
    for (const std::string& subKey : FMachine.SubKeyNames(source))
        CopyKey(JoinKey(key, subKey), JoinKey(source, subKey), forced);
}

void TAppRegConfig::MergeRegistry() {
    const TDateTimeParts machineStamp = ReadStamp(FMachine, InstalledHKLMKey).value_or(DecodeDateTime(Now()));
    const int machineLevel = StrToIntDef(ReadValue(FMachine, InstalledHKLMKey, LevelName, TKind::Integer), 1);
    const bool newerStamp = ReadStamp(FUser, FBaseKey) < machineStamp;
    const bool higherLevel = StrToIntDef(ReadValue(FUser, FBaseKey, LevelName, TKind::Integer), 0) < machineLevel;
    if (!newerStamp && !higherLevel)
        return;

    MergePersonalityPaths();
    for (const char* key : InstallationKeys)
        FUser.DeleteKey(JoinKey(FBaseKey, key));
    CopyKey(FBaseKey, InstalledHKLMKey, true);
    for (const char* key : PackageListKeys)
        MergePackageList(JoinKey(FBaseKey, key));

    if (newerStamp)
        FUser.Write(FBaseKey, StampName, TSettingValue::String(FormatStamp(machineStamp)));
    if (higherLevel)
        FUser.Write(FBaseKey, LevelName, TSettingValue::Integer(machineLevel));
}

/// A personality that is new to this user adds its paths to those that the user has.
void TAppRegConfig::MergePersonalityPaths() {
    const TStrings installed = FMachine.ValueNames(JoinKey(InstalledHKLMKey, "Personalities"));
    const TStrings known = FUser.ValueNames(JoinKey(FBaseKey, "Personalities"));
    for (const auto& [personality, key, values] : PersonalityPaths) {
        if (known.empty() || IndexText(personality, installed) < 0 || IndexText(personality, known) >= 0)
            continue;
        for (const char* name : values) {
            const std::string machinePath = ReadValue(FMachine, JoinKey(InstalledHKLMKey, key), name);
            const std::string userPath = ReadValue(FUser, JoinKey(FBaseKey, key), name);
            if (!machinePath.empty() && machinePath != userPath)
                FUser.Write(JoinKey(FBaseKey, key), name, TSettingValue::String(MergePathList(machinePath, userPath)));
        }
    }
}

void TAppRegConfig::MergePackageList(const std::string& key) {
    if (!FUser.KeyExists(key))
        return;
    const TPackageEntries stored = ReadPackageEntries(FUser, key);
    TPackageEntries entries = stored;
    MarkMissingPackages(entries);
    for (const auto& added : ReadPackageEntries(FUser, JoinKey(key, AddedKey)))
        if (std::ranges::none_of(entries, HasExpandedName(added.first)))
            entries.push_back(added);
    for (const std::string& removed : FUser.ValueNames(JoinKey(key, RemovedKey)))
        std::erase_if(entries, HasExpandedName(removed));
    FUser.DeleteKey(JoinKey(key, AddedKey));
    FUser.DeleteKey(JoinKey(key, RemovedKey));

    if (entries != stored) {
        for (const auto& [file, description] : stored)
            FUser.DeleteValue(key, file);
        for (const auto& [file, description] : entries)
            FUser.Write(key, file, TSettingValue::String(description));
    }
    for (const std::string& subKey : FUser.SubKeyNames(key))
        MergePackageList(JoinKey(key, subKey));
}

void InitRegistrySettings() {
    TAppRegConfig(UserSettings(), MachineSettings(), rkBaseRegKey).CopyDefaultRegKeys();
}

}  // namespace tavrin
