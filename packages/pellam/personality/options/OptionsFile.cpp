/*
 * Carries compiler options, warning levels and excluded packages between an ini file and the
 * objects that hold them. Tables pair file keys with property names; reading runs them through
 * ReadKey, which parses the text by the kind of the property, and writing takes the main table the
 * other way. No state is kept between calls but in the ini file and the options. UpgradeAlignment
 * needs the switches already read and the old version number still in the file, so it belongs
 * after ReadOptionsFile and before ModernizeOptionsFile or WriteOptionsFileVersion.
 */
#include "pellam/personality/options/OptionsFile.h"

#include "base/IniFile.h"
#include "base/Paths.h"
#include "pellam/personality/options/CompilerOptionTable.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PackageList.h"

namespace pellam {
namespace {

constexpr char Compiler[] = "Compiler", Linker[] = "Linker", Directories[] = "Directories";
constexpr char PackageSection[] = "Package_Options", ExcludedSection[] = "Excluded_Packages";

// Applies to reading only. None leaves the property alone when the key is absent. EmptyWhenAbsent
// sets an empty variant instead, so that an earlier value does not survive. NotForPackages skips
// the key, even a present one, while GenPackage is set.
enum class TKeyRule { None, EmptyWhenAbsent, NotForPackages };

struct TFileKey {
    std::string_view Section, Key, Property;
    TKeyRule Rule = TKeyRule::None;
};

// Read from top to bottom, so where two keys share a property the later one wins: with
// StackSize=100 and MinStackSize=200 in the file, the property StackSize ends as 200. Writing puts
// the property's one value under both keys.
constexpr TFileKey FileKeys[] = {
    {Compiler, "ShowHints", "HintFlag"},
    {Compiler, "ShowWarnings", "WarnFlag"},
    {Compiler, "UnitAliases", "UnitAliases"},
    {Compiler, "OptionsString", "OptionsString", TKeyRule::EmptyWhenAbsent},
    {Compiler, "NamespacePrefix", "NamespacePrefix", TKeyRule::EmptyWhenAbsent},
    {Compiler, "GenerateDocumentation", "GenDOC", TKeyRule::EmptyWhenAbsent},
    {Compiler, "DefaultNamespace", "DefaultNamespace", TKeyRule::EmptyWhenAbsent},
    {Compiler, "CodePage", "PasCodepage", TKeyRule::EmptyWhenAbsent},
    {Compiler, "DelaySign", "DelaySign"},
    {Compiler, "KeyFile", "KeyFile"},
    {Compiler, "KeyContainer", "KeyContainer"},
    {Linker, "MapFile", "MapFile"},
    {Linker, "OutputObjs", "OutputObj"},
    {Linker, "GenerateHpps", "GenHpp", TKeyRule::EmptyWhenAbsent},
    {Linker, "DebugInfo", "DebugInfo"},
    {Linker, "RemoteSymbols", "RemoteSymbols"},
    {Linker, "GenerateSRC", "GenSRC"},
    {Linker, "ConsoleApp", "Target"},
    {Linker, "StackSize", "StackSize"},
    {Linker, "MinStackSize", "StackSize"},
    {Linker, "MaxStackSize", "MaxStackSize"},
    {Linker, "AutoRegisterTLB", "AutoRegisterTLB"},
    {Linker, "AutoGenImportAssembly", "AutoGenImportAssembly"},
    {Linker, "ImageBase", "ImageBase"},
    {Linker, "ExeDescription", "ExeDescription"},
    {Directories, "OutputDir", "OutputDir"},
    {Directories, "UnitOutputDir", "UnitOutputDir"},
    {Directories, "PackageDLLOutputDir", "PkgDllDir"},
    {Directories, "PackageSCPOutputDir", "PkgScpDir"},
    {Directories, "SearchPath", "UnitDir"},
    {Directories, "DebugSourceDirs", "DebugSourcePath"},
    {Directories, "UsePackages", "UsePackages", TKeyRule::NotForPackages},
    {Directories, "Packages", "Packages", TKeyRule::NotForPackages},
    {Directories, "Conditionals", "Defines"},
};

constexpr TFileKey PackageKeys[] = {
    {PackageSection, "PackageDescription", "ExeDescription"},
    {PackageSection, "ImplicitBuild", "ImplicitBuild"},
    {PackageSection, "DesigntimeOnly", "DesigntimeOnly"},
    {PackageSection, "RuntimeOnly", "RuntimeOnly"},
    {PackageSection, "LibPrefix", "SOPrefix"},
    {PackageSection, "LibSuffix", "SOSuffix"},
    {PackageSection, "LibVersion", "SOVersion"},
};

// clang-format off
/// By the warning's code.
constexpr std::string_view WarningKeys[] = {
    "SymbolDeprecated", "SymbolLibrary", "SymbolPlatform", "SymbolExperimental", "UnitLibrary", "UnitPlatform",
    "UnitDeprecated", "UnitExperimental", "HResultCompat", "HidingMember", "HiddenVirtual", "Garbage",
    "BoundsError", "ZeroNilCompat", "StringConstTruncated", "ForLoopVarVarPar", "TypedConstVarPar",
    "AsgToTypedConst", "CaseLabelRange", "ForVariable", "ConstructingAbstract", "ComparisonFalse", "ComparisonTrue",
    "ComparingSignedUnsigned", "CombiningSignedUnsigned", "UnsupportedConstruct", "FileOpen", "FileOpenUnitSrc",
    "BadGlobalSymbol", "DuplicateConstructorDestructor", "InvalidDirective", "PackageNoLink", "PackageThreadVar",
    "ImplicitImport", "HPPEMITIgnored", "NoRetVal", "UseBeforeDef", "ForLoopVarUndef", "UnitNameMismatch",
    "NoCFGFileFound", "ImplicitVariants", "UnicodeToLocale", "LocaleToUnicode", "ImagebaseMultiple",
    "SuspiciousTypecast", "PrivatePropAccessor", "UnsafeType", "UnsafeCode", "UnsafeCast", "OptionTruncated",
    "WideCharReduced", "DuplicatesIgnored", "UnitInitSeq", "LocalPInvoke", "MessageDirective",
    "TypeInfoImplicitlyAdded", "ResLinkWarning", "ImplicitStringCast", "ImplicitStringCastLoss",
    "ExplicitStringCast", "ExplicitStringCastLoss", "CvtWCharToAChar", "CvtNarrowingStringLost", "CvtACharToWChar",
    "CvtWideningStringLost", "XMLWhitespaceNotAllowed", "XMLUnknownEntity", "XMLInvalidNameStart", "XMLInvalidName",
    "XMLExpectedCharacter", "XMLCRefNoResolve", "XMLNoParm", "XMLNoMatchingParm"};
// clang-format on

bool IsText(const TFileKey& key) {
    // Decides how a value is parsed and written. Each Property in the key tables must be a name
    // that FindOptionProperty knows, as the result is dereferenced at once.
    return FindOptionProperty(key.Property)->Access.Kind == TOTAOptionKind::String;
}

/// Nothing for a key that is absent, or holds neither a number nor a Boolean.
std::optional<int64_t> ReadNumber(const TCustomIniFile& ini, std::string_view section, std::string_view key) {
    const std::string text = ini.ReadString(section, key);
    if (const auto number = TryStrToInt64(text))
        return number;
    // Tried only after the number. A Boolean becomes 1 or 0 in the returned optional, and a failed
    // conversion stays empty: "8" gives 8, "True" gives 1.
    return TryStrToBool(text);
}

void ReadKey(const TCustomIniFile& ini, const TFileKey& key, TCompilerOptions& options) {
    if (key.Rule == TKeyRule::NotForPackages && options.Get(opt::GenPackage))
        return;
    // An absent key and an empty one differ: for a text property, an empty one sets empty text,
    // while an absent one is left to the rule.
    const auto text = ini.Find(key.Section, key.Key);
    if (!text) {
        if (key.Rule == TKeyRule::EmptyWhenAbsent)
            options.SetOptionValue(key.Property, TVariant());
    } else if (IsText(key)) {
        options.SetOptionValue(key.Property, *text);
    } else if (const auto number = ReadNumber(ini, key.Section, key.Key)) {
        options.SetOptionValue(key.Property, *number);
    }
}

// The entries are copied before the old section goes, and replace those of the same name in the
// new one. The two section names must differ, or the erasure would take the copies too.
void RenameSection(TCustomIniFile& ini, std::string_view from, std::string_view to) {
    for (const auto& [name, value] : ini.ReadSectionValues(from))
        ini.WriteString(to, name, value);
    ini.EraseSection(from);
}

}  // namespace

void ReadOptionsFile(const TCustomIniFile& ini, TCompilerOptions& options) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const auto value = ReadNumber(ini, Compiler, {&letter, 1}))
            options.SetToggle(letter, static_cast<int>(*value));
    for (const TFileKey& key : FileKeys)
        ReadKey(ini, key, options);
    // The index into WarningKeys is the warning's code: SymbolDeprecated is 0, SymbolLibrary 1. A
    // name put in the middle would shift the codes of those after it. The test for presence keeps
    // the level of a warning that the file does not mention.
    for (int code = 0; code < std::ssize(WarningKeys); ++code)
        if (ini.ValueExists(Compiler, WarningKeys[code])) {
            const bool on = ini.ReadBool(Compiler, WarningKeys[code], true);
            options.SetPasCompilerWarning(code, on ? TWarningLevel::On : TWarningLevel::Off);
        }
}

void WriteOptionsFile(TCustomIniFile& ini, TCompilerOptions& options) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        ini.WriteInteger(Compiler, {&letter, 1}, options.GetToggle(letter));
    // The rules are not looked at here, so UsePackages and Packages are written for a package too,
    // though ReadKey would skip them.
    for (const TFileKey& key : FileKeys) {
        const TVariant value = options.GetOptionValue(key.Property);
        ini.WriteString(key.Section, key.Key, IsText(key) ? value.AsString() : std::to_string(value.AsInteger()));
    }
    // The file knows only on and off: On and Error are both written as true, and ReadOptionsFile
    // gives On for either.
    for (int code = 0; code < std::ssize(WarningKeys); ++code)
        ini.WriteBool(Compiler, WarningKeys[code], options.GetPasCompilerWarning(code) != TWarningLevel::Off);
}

void ModernizeOptionsFile(TCustomIniFile& ini) {
    WriteOptionsFileVersion(ini);
    RenameSection(ini, "Version Info", "VersionInfo");
    RenameSection(ini, "Version Info Keys", "VersionInfoKeys");
}

void WriteOptionsFileVersion(TCustomIniFile& ini) {
    ini.WriteString("FileVersion", "Version", "7.0");
}

void UpgradeAlignment(const TCustomIniFile& ini, TCompilerOptions& options) {
    // "5.0" gives 5 and "7.0" gives 7. A first part that is no number counts as 0, and so as an
    // old file.
    const int major = StrToIntDef(Split(ini.ReadString("FileVersion", "Version"), ".").front(), 0);
    // Only a 1 is raised to 8; 0 and other values stay, as does a 1 in a file of version 6 or
    // later.
    if (major < 6 && options.GetToggle('A') == 1)
        options.SetToggle('A', 8);
}

void MovePackageOptions(TCustomIniFile& ini, TCompilerOptions& options) {
    if (!ini.SectionExists(PackageSection))
        return;
    for (const TFileKey& key : PackageKeys)
        ReadKey(ini, key, options);
    // With the section gone, a second call returns at the top and cannot overwrite options changed
    // since.
    ini.EraseSection(PackageSection);
}

void ReadExcludedPackages(const TCustomIniFile& ini, TOptionsPackageList& packages) {
    packages.Clear();
    // An entry has the file's path as its key and the description as its value. Root macros are
    // expanded here and put back by WriteExcludedPackages.
    for (const auto& [file, description] : ini.ReadSectionValues(ExcludedSection))
        packages.Add(NativePath(ExpandRootMacro(file)), description);
}

void WriteExcludedPackages(TCustomIniFile& ini, const TOptionsPackageList& packages) {
    // Erased first, as writing alone would leave the entries of packages that are no longer in the
    // list.
    ini.EraseSection(ExcludedSection);
    for (int index = 0; index < packages.GetCount(); ++index)
        ini.WriteString(ExcludedSection, CollapseRootMacro(packages.GetFile(index)), packages.GetIniDescription(index));
}

}  // namespace pellam
