#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Settings.h"

/// The product's names, its directories and its settings file.
namespace tavrin {

inline constexpr char rkBaseVersion[] = "8.0";
inline constexpr char rkHelpVersion[] = "8";
inline constexpr char OptionsFileBaseName[] = "Orvo";
/// The key of the defaults in MachineSettings.
inline constexpr char InstalledHKLMKey[] = "\\Software\\Olvanta\\Orvo\\8.0";
/// The environment variables that hold the installation's root and its bin directory.
inline constexpr char RootMacEnv[] = "ORVO";
inline constexpr char BinMacEnv[] = "RIDADOR";

inline constexpr char CoreProductTitle[] = "Olvanta® Lintera";
inline constexpr char CoreProductDescription[] = "Olvanta® Lintera Vessa";
inline constexpr bool DeveloperBuild = false;
inline constexpr bool DeveloperWorkBuild = false;
inline constexpr bool PreReleaseBuild = false;

inline constexpr char FormExt[] = ".sfm";
inline constexpr char WorkspaceExt[] = ".qpg";
inline constexpr char SDefProjectName[] = "Default.spr";
inline constexpr char ReadmeFileName[] = "README.TXT";
inline constexpr char BackupDirectory[] = "__history";
inline constexpr char sBaseDocumentsDir[] = "Lintera";

// As they are written into project files, with their macros unexpanded.
inline constexpr char fnUserToolsFile[] =
    "$(APPDATA)\\Olvanta\\$(ORVOAPPDATABASEDIR)\\$(PRODUCTVERSION)\\UserTools.proj";
inline constexpr char MSBTargetLocation[] = "$(ORVO)\\Bin\\";
inline constexpr char sDefaultMSBuildState[] = "1";

/// The product key: "Orvo", or the value of the switch -r. The user's settings and data are kept apart by it.
extern std::string rkBaseProduct;
/// The key of the IDE in UserSettings.
extern std::string rkBaseRegKey;
/// The application's title.
extern std::string ProductBaseName;
extern bool MultiplePersonalities;
/// The default directory for projects, with a trailing delimiter.
extern std::string StartupDir;

// Filled in by the personality.
extern std::string DefaultUserPackage;
extern std::string DefaultUserPackageExtraFileExt;
extern std::string PackageSourceFilter;
extern std::string DefaultHelpTitle;

/// Opens the user's settings at rkBaseRegKey. This is all that a test of code which reads settings needs.
TRegistryIniFile& InitAppIniFile();
void DoneAppIniFile();
bool HasAppIniFile();
/// Throws before InitAppIniFile.
TRegistryIniFile& AppIniFile();

// These end in a delimiter.
std::string fnBaseExePath();
std::string fnBinDir();
std::string fnTemplateDir();
std::string fnTempDir();
/// The user's folder for this product key, which is created if need be. Both are the same folder.
std::string fnAppDataDir();
std::string fnLocalAppDataDir();

// These do not.
std::string fnRootDir();
std::string fnOrvoLibDir();
std::string fnOrvoIncludeDir();
std::string fnBaseDocumentsDir(bool addVersion);
/// For what all projects share, such as compiled packages. It is the user's own: no common folder is writable.
std::string fnBaseCommonDocumentsDir(bool addVersion);
std::string fnDemosDir();

std::string fnBaseExeName();
std::string fnDesktopFile();
/// Patterns with a "%d".
std::string fnNewProject();
std::string fnNewPackage();
std::string fnNewWorkspace();

/// Fills in what the system knows of the user, and leaves the rest as it is.
void GetUserInfo(std::string& company, std::string& name);

/// With a language set in LANGDIR: those directories of a ";" list that exist, each after its language folder.
std::string InjectTranslatedDirectories(std::string_view path);
std::string TranslatedFileSearch(std::string_view name, std::string_view path);

/// A personality trait: the extensions of its files.
struct IExtensionsTrait : virtual IInterface {
    virtual std::string UnitSourceExt() = 0;
    virtual std::string UnitIntfExt() = 0;
    virtual std::string UnitBinaryExt(std::string_view platform) = 0;
    virtual std::string ProjectExt() = 0;
    virtual std::string ProjectSourceExt() = 0;
    virtual std::string PackageExt() = 0;
    virtual std::string PackageExtPlatform() = 0;
    virtual std::string PackageSourceExt() = 0;
    virtual std::string PackageLibraryExt(std::string_view platform) = 0;
    virtual std::string PackageImportExt(std::string_view platform) = 0;
    virtual std::string ContainsFilter(std::string_view value) = 0;
};

// What the current personality's IExtensionsTrait says; empty when it has none.
std::string UnitSourceExt();
std::string UnitIntfExt();
std::string UnitBinaryExt(std::string_view platform);
std::string ProjectExt();
std::string ProjectSourceExt();
std::string PackageExt();
std::string PackageExtPlatform();
std::string PackageSourceExt();
std::string PackageLibraryExt(std::string_view platform);
std::string PackageImportExt(std::string_view platform);
std::string ContainsFilter(std::string_view value);

}  // namespace tavrin
