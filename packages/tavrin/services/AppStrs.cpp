/*
 * Holds the product's process-wide names and its single settings object, and works out paths, file
 * names and extensions from them on each call, without caching. The directories branch off the
 * installation root, the user's configuration folder or the documents folder. The extension
 * functions share one helper that puts the question to the current personality, so their answers
 * can change with it. InitAppIniFile must run before AppIniFile, and so before fnDemosDir, which
 * reads a setting.
 */
#include "tavrin/services/AppStrs.h"

#include <pwd.h>
#include <unistd.h>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"

namespace tavrin {

std::string rkBaseProduct = OptionsFileBaseName;
std::string rkBaseRegKey = InstalledHKLMKey;
std::string ProductBaseName;
bool MultiplePersonalities = false;
std::string StartupDir;
std::string DefaultUserPackage;
std::string DefaultUserPackageExtraFileExt;
std::string PackageSourceFilter;
std::string DefaultHelpTitle;

namespace {

// The only owner of the settings object: references handed out below die when it is reset or
// replaced.
std::unique_ptr<TRegistryIniFile> IniFile;

// TArgs is deduced both from the method pointer and from the arguments, so the two must agree
// exactly: a std::string passed where the trait takes a std::string_view does not compile.
template <class... TArgs>
std::string AskExtensionsTrait(std::string (IExtensionsTrait::*question)(TArgs...), TArgs... args) {
    auto personalities = PersonalityServices();
    auto trait = personalities ? personalities->FindTrait<IExtensionsTrait>() : nullptr;
    return trait ? (*trait.*question)(args...) : "";
}

}  // namespace

TRegistryIniFile& InitAppIniFile() {
    // A repeated call with the same key keeps the open object. After a change of rkBaseRegKey the
    // old one is destroyed, and references to it with it.
    if (!IniFile || IniFile->BaseKey() != rkBaseRegKey)
        IniFile = std::make_unique<TRegistryIniFile>(rkBaseRegKey);
    return *IniFile;
}

void DoneAppIniFile() {
    IniFile.reset();
}

bool HasAppIniFile() {
    return IniFile != nullptr;
}

TRegistryIniFile& AppIniFile() {
    if (!IniFile)
        throw Exception("Internal Error: AppIniFile has not initialed");
    return *IniFile;
}

std::string fnRootDir() {
    return ExcludeTrailingPathDelimiter(InstallDirectory());
}

std::string fnBinDir() {
    return JoinPath(fnRootDir(), "bin/");
}

std::string fnBaseExePath() {
    return fnBinDir();
}

std::string fnTemplateDir() {
    return JoinPath(fnRootDir(), "share/ObjRepos/");
}

std::string fnOrvoLibDir() {
    return JoinPath(fnRootDir(), "lib");
}

std::string fnOrvoIncludeDir() {
    return JoinPath(fnRootDir(), "include");
}

std::string fnTempDir() {
    return IncludeTrailingPathDelimiter(PrivateTempDirectory());
}

std::string fnAppDataDir() {
    // With the default product key this ends in "Olvanta/Orvo/8.0/"; another rkBaseProduct leads
    // to a separate folder.
    const std::string directory =
        JoinPath(ConfigDirectory(), Concat({"Olvanta/", rkBaseProduct, "/", rkBaseVersion, "/"}));
    try {
        ForceDirectories(directory);
    } catch (const EOSError&) {
        // Reading from it finds nothing, and whoever writes to it reports the failure.
    }
    return directory;
}

std::string fnLocalAppDataDir() {
    return fnAppDataDir();
}

std::string fnBaseDocumentsDir(bool addVersion) {
    const std::string directory = JoinPath(DocumentsDirectory(), sBaseDocumentsDir);
    return addVersion ? JoinPath(directory, rkBaseVersion) : directory;
}

std::string fnBaseCommonDocumentsDir(bool addVersion) {
    return fnBaseDocumentsDir(addVersion);
}

std::string fnDemosDir() {
    std::string directory = AppIniFile().ReadString("Globals", "InstalledDemosDir");
    if (directory.empty())
        directory = JoinPath(fnBaseDocumentsDir(false), "Demos");
    // A configured directory that doesn't exist also falls back to the documents folder, which is
    // returned unchecked.
    return DirectoryExists(directory) ? directory : fnBaseDocumentsDir(false);
}

std::string fnBaseExeName() {
    return ExtractFileStem(ExecutablePath());
}

std::string fnDesktopFile() {
    return fnBaseExeName() + ".dsk";
}

std::string fnNewProject() {
    // The "%d" stays in for the caller to fill. Without an extensions trait the result is just
    // "Project%d".
    return "Project%d" + ProjectExt();
}

std::string fnNewPackage() {
    return "Package%d" + PackageExt();
}

std::string fnNewWorkspace() {
    return Concat({"ProjectGroup1", WorkspaceExt});
}

void GetUserInfo([[maybe_unused]] std::string& company, std::string& name) {
    // The record is in static storage that a later lookup may overwrite, hence the copy of the
    // name.
    const passwd* account = getpwuid(getuid());
    if (!account || !account->pw_gecos)
        return;
    // The full name is the first comma-separated field: "Test User,Room 1" gives "Test User". An
    // empty field leaves the caller's name alone.
    if (std::string fullName = Split(account->pw_gecos, ",").front(); !fullName.empty())
        name = std::move(fullName);
}

std::string InjectTranslatedDirectories(std::string_view path) {
    const std::string language = GetEnvironmentVariable("LANGDIR");
    if (language.empty())
        return std::string(path);
    // With no list to extend, the language value itself is tried as a directory.
    if (path.empty())
        return DirectoryExists(language) ? language : "";

    std::string result;
    // The language folder comes first so that a search in list order meets the translated file
    // before the original. With LANGDIR "de" and "/a;/b", where only "/b/de" is missing, the
    // result is ";/a/de;/a;/b".
    for (const std::string& directory : SplitList(path))
        for (const std::string& candidate : {JoinPath(directory, language), directory})
            if (DirectoryExists(candidate))
                result += ";" + candidate;
    return result;
}

std::string TranslatedFileSearch(std::string_view name, std::string_view path) {
    return FileSearch(name, InjectTranslatedDirectories(path));
}

std::string UnitSourceExt() {
    return AskExtensionsTrait(&IExtensionsTrait::UnitSourceExt);
}

std::string UnitIntfExt() {
    return AskExtensionsTrait(&IExtensionsTrait::UnitIntfExt);
}

std::string UnitBinaryExt(std::string_view platform) {
    return AskExtensionsTrait(&IExtensionsTrait::UnitBinaryExt, platform);
}

std::string ProjectExt() {
    return AskExtensionsTrait(&IExtensionsTrait::ProjectExt);
}

std::string ProjectSourceExt() {
    return AskExtensionsTrait(&IExtensionsTrait::ProjectSourceExt);
}

std::string PackageExt() {
    return AskExtensionsTrait(&IExtensionsTrait::PackageExt);
}

std::string PackageExtPlatform() {
    return AskExtensionsTrait(&IExtensionsTrait::PackageExtPlatform);
}

std::string PackageSourceExt() {
    return AskExtensionsTrait(&IExtensionsTrait::PackageSourceExt);
}

std::string PackageLibraryExt(std::string_view platform) {
    return AskExtensionsTrait(&IExtensionsTrait::PackageLibraryExt, platform);
}

std::string PackageImportExt(std::string_view platform) {
    return AskExtensionsTrait(&IExtensionsTrait::PackageImportExt, platform);
}

std::string ContainsFilter(std::string_view value) {
    // The value reaches the trait unchanged; without a trait the filter is empty.
    return AskExtensionsTrait(&IExtensionsTrait::ContainsFilter, value);
}

}  // namespace tavrin
