#pragma once

#include <map>

#include "base/Errors.h"
#include "base/Event.h"
#include "plugin-api/Platforms.h"

namespace tavrin {

struct ICompiler;
struct ICustomProject;

inline constexpr char sPlatforms[] = "Platforms";
inline constexpr char sUnavailablePlatform[] = "%s (not available)";

struct EPlatformNotSupported : Exception {
    explicit EPlatformNotSupported(std::string_view platform);
};
struct EUnknownPlatform : Exception {
    explicit EUnknownPlatform(std::string_view platform);
};
struct ECompilerNotSupported : Exception {
    ECompilerNotSupported(std::string_view platform, std::string_view personality);
};

/// The platforms in the order of adding, and the compiler that each personality has for them. Names are exact.
/// Changed on the main thread only.
class TPlatformManager {
public:
    /// Throws EListError when the name is taken.
    void Add(Ref<IOTAPlatform> platform);
    void Remove(std::string_view name);

    int GetCount() const { return static_cast<int>(FPlatforms.size()); }
    Ref<IOTAPlatform> GetPlatform(std::string_view name) const;
    bool PlatformExists(std::string_view name) const { return GetPlatform(name) != nullptr; }
    /// Ignores case. Throws EUnknownPlatform.
    Ref<IOTAPlatform> GetPlatformFromDisplayName(std::string_view displayName) const;
    TStrings AllPlatforms() const;
    TStrings AvailablePlatforms(std::string_view personality) const;
    bool PlatformAvailable(std::string_view name, std::string_view personality) const;

    /// Makes the platform available to the personality. The first registration stays.
    void RegisterCompiler(std::string_view platform, std::string_view personality, Ref<ICompiler> compiler);
    void UnregisterCompiler(std::string_view platform, std::string_view personality);
    Ref<ICompiler> GetCompiler(std::string_view platform, std::string_view personality) const;

private:
    std::vector<Ref<IOTAPlatform>> FPlatforms;
    std::map<std::string, Ref<ICompiler>> FCompilers;
};

TPlatformManager& PlatformManager();

/// An empty platform is the active project's, and an unknown one stands for the local one.
std::string FileExtension(TOTAFileType fileType, std::string_view platform = {});

/// Adds "Linux64", which is this machine, and "Win32", "OSX32" and "Linux32", which are not available here.
void InitPlatforms();
void DonePlatforms();

}  // namespace tavrin
