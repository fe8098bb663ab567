#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "base/StringList.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {

class TResFile;

enum class TModuleAttrib { Debug, PreRelease, SpecialBuild, PrivateBuild, DLL };
using TModuleAttribs = TFlagSet<TModuleAttrib>;

struct TVersionField {
    std::string_view Name, DefaultValue;
    bool Required;
};

/// The keys that every project starts with.
std::span<const TVersionField> StdVersionFields();
bool IsRequiredVersionField(std::string_view name);

/// The version information of a project, as its options and its resource file keep it.
class TVersionInfo {
public:
    TVersionInfo() { Clear(true, true, true); }

    /// Back to 1.0.0.0 in the user's locale. The flags say whether to reset the keys, whether to reset the two
    /// switches that no resource holds, and whether the new keys include the optional ones.
    void Clear(bool loadDefStrings, bool loadNonVIDefs, bool loadNonRequired);

    uint32_t MajorVersion() const { return FMajorVersion; }
    uint32_t MinorVersion() const { return FMinorVersion; }
    uint32_t Release() const { return FRelease; }
    uint32_t Build() const { return FBuild; }
    /// The four numbers, joined by dots.
    std::string VersionText() const;
    /// A changed number also rewrites the key "FileVersion".
    void SetMajorVersion(uint32_t value) { SetNumber(FMajorVersion, value); }
    void SetMinorVersion(uint32_t value) { SetNumber(FMinorVersion, value); }
    void SetRelease(uint32_t value) { SetNumber(FRelease, value); }
    void SetBuild(uint32_t value) { SetNumber(FBuild, value); }
    void ResetFileVersion();

    uint32_t Locale() const { return FLocale; }
    uint16_t CodePage() const { return FCodePage; }
    /// A changed locale brings its code page.
    void SetLocale(uint32_t locale);

    void AddOLESelfReg();

    void LoadFromIni(const TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;
    /// From an ini file that ships with the IDE, since its own binaries hold no resources.
    void LoadFromResource(std::string_view name);

    /// These take null for a project without a resource file.
    static bool ResHasVerInfo(const TResFile* file);
    void LoadFromExistingProject(const TResFile* file);
    void ReadVerInfo(const TResFile* file);
    void WriteVerInfo(TResFile* file) const;
    static void RemoveVerInfo(TResFile* file);
    /// Reads the bytes of a version resource. When they are malformed it throws and changes nothing.
    void ReadVerInfoBuf(std::string_view bytes);

    bool IncludeVersionInfo = false;
    bool AutoIncBuildNum = false;
    TModuleAttribs ModuleAttribs;
    /// Lines of "name=value".
    TStringList Keys;

private:
    void SetNumber(uint32_t& number, uint32_t value);
    std::string ResourceBytes() const;

    uint32_t FMajorVersion, FMinorVersion, FRelease, FBuild;
    uint32_t FLocale;
    uint16_t FCodePage;
};

}  // namespace tavrin
