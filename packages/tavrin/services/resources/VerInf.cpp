/*
 * Keeps a project's version numbers, attributes, locale and keys, sets them to defaults and moves
 * them to and from an ini file. Loads start from Clear, so a number that is absent from the ini
 * file keeps its default. The setters keep the "FileVersion" key and the code page in step with
 * what they change, while loading assigns the fields directly and takes the keys as they are
 * stored.
 */
#include "tavrin/services/resources/VerInf.h"

#include <algorithm>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Resources.h"
#include "tavrin/services/resources/Locales.h"

namespace tavrin {
namespace {

// Clear adds the keys in this order. A required field is also one whose empty value ReadVerInfoBuf
// ignores.
constexpr TVersionField StdFields[] = {
    {"CompanyName", "", true},      {"FileDescription", "", true}, {"FileVersion", "1.0.0.0", true},
    {"InternalName", "", true},     {"LegalCopyright", "", false}, {"LegalTrademarks", "", false},
    {"OriginalFilename", "", true}, {"ProductName", "", true},     {"ProductVersion", "1.0.0.0", true},
    {"Comments", "", false},
};

constexpr std::string_view Section = "VersionInfo", KeysSection = "VersionInfoKeys";

// Loading and saving both go through this table, which keeps their key names the same.
constexpr std::pair<TModuleAttrib, std::string_view> AttribNames[] = {
    {TModuleAttrib::Debug, "Debug"},
    {TModuleAttrib::PreRelease, "PreRelease"},
    {TModuleAttrib::SpecialBuild, "Special"},
    {TModuleAttrib::PrivateBuild, "Private"},
    {TModuleAttrib::DLL, "DLL"},
};

}  // namespace

std::span<const TVersionField> StdVersionFields() {
    return StdFields;
}

bool IsRequiredVersionField(std::string_view name) {
    return std::ranges::any_of(StdFields,
                               [&](const auto& field) { return field.Required && SameText(field.Name, name); });
}

void TVersionInfo::Clear(bool loadDefStrings, bool loadNonVIDefs, bool loadNonRequired) {
    if (loadNonVIDefs)
        AutoIncBuildNum = IncludeVersionInfo = false;
    // From here to the code page the reset happens whatever the flags say.
    FMajorVersion = 1;
    FMinorVersion = FRelease = FBuild = 0;
    ModuleAttribs = {};
    FLocale = UserDefaultLocale();
    FCodePage = GetLocaleData(FLocale).AnsiCodePage;
    if (!loadDefStrings)
        return;
    Keys.Clear();
    // Without the optional ones, LegalCopyright, LegalTrademarks and Comments are left out.
    for (const TVersionField& field : StdFields)
        if (field.Required || loadNonRequired)
            Keys.Add(Concat({field.Name, "=", field.DefaultValue}));
}

std::string TVersionInfo::VersionText() const {
    return Format("%d.%d.%d.%d", FMajorVersion, FMinorVersion, FRelease, FBuild);
}

void TVersionInfo::SetNumber(uint32_t& number, uint32_t value) {
    // The exchange returns the old number. Setting the same number again leaves a "FileVersion"
    // that was edited by hand alone.
    if (std::exchange(number, value) != value)
        ResetFileVersion();
}

void TVersionInfo::ResetFileVersion() {
    Keys.SetValue("FileVersion", VersionText());
}

void TVersionInfo::SetLocale(uint32_t locale) {
    // The same locale again keeps a code page that was loaded separately.
    if (std::exchange(FLocale, locale) != locale)
        FCodePage = GetLocaleData(locale).AnsiCodePage;
}

void TVersionInfo::AddOLESelfReg() {
    if (Keys.IndexOfName("OleSelfRegister") < 0)
        Keys.Add("OleSelfRegister=1");
}

void TVersionInfo::LoadFromIni(const TCustomIniFile& ini) {
    // The keys stay for now, as the ini file may have none to replace them.
    Clear(false, true, false);
    // The current number serves as the default: without "MajorVer" it stays 1.
    const auto read = [&](std::string_view name, auto& number) { number = ini.ReadInteger(Section, name, number); };
    IncludeVersionInfo = ini.ReadBool(Section, "IncludeVerInfo");
    AutoIncBuildNum = ini.ReadBool(Section, "AutoIncBuild");
    read("MajorVer", FMajorVersion);
    read("MinorVer", FMinorVersion);
    read("Release", FRelease);
    read("Build", FBuild);
    for (const auto& [attrib, name] : AttribNames)
        ModuleAttribs.Set(attrib, ini.ReadBool(Section, name));
    read("Locale", FLocale);
    read("CodePage", FCodePage);

    // LoadFromResource relies on this: the required keys that it has set up survive an ini file
    // without this section.
    if (!ini.SectionExists(KeysSection))
        return;
    Keys.Clear();
    for (const auto& [name, value] : ini.ReadSectionValues(KeysSection))
        Keys.Add(name + '=' + value);
}

void TVersionInfo::SaveToIni(TCustomIniFile& ini) const {
    ini.WriteBool(Section, "IncludeVerInfo", IncludeVersionInfo);
    ini.WriteBool(Section, "AutoIncBuild", AutoIncBuildNum);
    ini.WriteInteger(Section, "MajorVer", FMajorVersion);
    ini.WriteInteger(Section, "MinorVer", FMinorVersion);
    ini.WriteInteger(Section, "Release", FRelease);
    ini.WriteInteger(Section, "Build", FBuild);
    for (const auto& [attrib, name] : AttribNames)
        ini.WriteBool(Section, name, ModuleAttribs.Has(attrib));
    ini.WriteInteger(Section, "Locale", FLocale);
    ini.WriteInteger(Section, "CodePage", FCodePage);

    // Keys that were removed since the last save have to leave the ini file, or the next load
    // would bring them back.
    for (const std::string& stored : ini.ReadSection(KeysSection))
        if (Keys.IndexOfName(stored) < 0)
            ini.DeleteKey(KeysSection, stored);
    // A line without a name has no key to be stored under.
    for (const std::string& line : Keys)
        if (!NameOf(line).empty())
            ini.WriteString(KeysSection, NameOf(line), ValueOf(line));
}

void TVersionInfo::LoadFromResource(std::string_view name) {
    TMemIniFile ini;
    ini.SetText(LoadResource(name));
    // Sets up the required keys, which the Clear in LoadFromIni does not touch.
    Clear(true, false, false);
    LoadFromIni(ini);
}

}  // namespace tavrin
