/*
 * Keeps the registry of target platforms and of the compilers for them, and answers which file
 * extensions a platform uses. InitPlatforms fills the registry from a constant table, while
 * compilers are registered separately under a key of platform and personality. A platform counts
 * as available to a personality once such a compiler exists, so TPlatform asks the manager that
 * holds it. Lookups by name give null for an unknown platform; a lookup by display name throws.
 */
#include "tavrin/build/platforms/Platforms.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/groups/MainProjectGroup.h"

namespace tavrin {
namespace {

using enum TOTAFileType;

// The order matters to GetOutputType, which returns the first name whose extension fits. ".exe" on
// Windows gives "Application", although "Console" and others share that extension.
constexpr std::pair<std::string_view, TOTAFileType> OutputTypes[] = {
    {"Application", Executable},
    {"Console", Executable},
    {"CppConsoleApplication", Executable},
    {"CppGuiApplication", Executable},
    {"CppTesselApplication", Executable},
    {"CppManagedConsoleApp", Executable},
    {"CorvinGuiApplication", Executable},
    {"Package", Package},
    {"CppPackage", Package},
    {"Library", SharedLibrary},
    {"CppDynamicLibrary", SharedLibrary},
    {"CppManagedDynamicLibrary", SharedLibrary},
    {"CppStaticLibrary", StaticLibrary},
};

// Position 0 of Extensions belongs to the file type with value 1, so a type's position is its
// value less one. A new file type has to keep this order in each row.
struct TPlatformFacts {
    const char* Name;
    const char* DisplayName;
    bool Remote;
    /// By file type, from Executable on.
    std::array<std::string_view, 8> Extensions;
};

// TPlatform holds a reference to its row, so the rows need static storage.
constexpr TPlatformFacts StandardPlatforms[] = {
    {cLinux64Platform, "Linux64", false, {"", ".qpl", ".so", ".a", ".so", ".o", ".scu", ".so"}},
    {cWin32Platform, "Windows", true, {".exe", ".qpl", ".dll", ".lib", ".qpi", ".obj", ".scu", ".lib"}},
    {cOSX32Platform, "OS X", true, {"", ".dylib", ".dylib", ".a", ".dylib", ".o", ".scu", ".dylib"}},
    {cLinux32Platform, "Linux", true, {"", ".so", ".so", ".a", ".so", ".o", ".scu", ".so"}},
};

class TPlatform : public IOTAPlatform {
public:
    explicit TPlatform(const TPlatformFacts& facts) : FFacts(facts) {}

    std::string GetName() override { return FFacts.Name; }
    std::string GetDisplayName() override { return FFacts.DisplayName; }

    std::string GetFileExtension(TOTAFileType fileType) override {
        // A file type of value 0 wraps round to the largest size_t, fails the range test below and
        // gives an empty extension, as does a type beyond the table.
        const size_t index = static_cast<size_t>(fileType) - 1;
        return std::string(index < FFacts.Extensions.size() ? FFacts.Extensions[index] : "");
    }

    // Several types may share an extension, and the lowest wins. For Windows ".lib" stands at
    // positions 3 and 7, so the result is the type of value 4. For "Linux" ".so" is found at
    // position 1 and gives the type of value 2.
    TOTAFileType GetFileType(std::string_view fileName) override {
        for (size_t index = 0; index < FFacts.Extensions.size(); ++index)
            if (SameText(FFacts.Extensions[index], ExtractFileExt(fileName)))
                return static_cast<TOTAFileType>(index + 1);
        return None;
    }

    std::string GetOutputExtension(std::string_view projectType) override {
        for (const auto& [name, fileType] : OutputTypes)
            if (SameText(name, projectType))
                return GetFileExtension(fileType);
        return {};
    }

    std::string GetOutputType(std::string_view fileName) override {
        for (const auto& [name, fileType] : OutputTypes)
            if (SameText(GetFileExtension(fileType), ExtractFileExt(fileName)))
                return std::string(name);
        return {};
    }

    // Asks the manager on each call, so registering or removing a compiler takes effect at once.
    bool IsAvailable(std::string_view personality) override {
        return PlatformManager().GetCompiler(FFacts.Name, personality) != nullptr;
    }
    // Compiling needs the profile for one personality alone, whereas running on a remote platform
    // needs it for each.
    bool IsRemoteProfileRequiredToCompile(std::string_view personality) override {
        return FFacts.Remote && SameText(personality, "Mardolin.Personality");
    }
    bool IsRemoteProfileRequiredToRun(std::string_view) override { return FFacts.Remote; }

private:
    const TPlatformFacts& FFacts;
};

// Keys stay distinct as long as platform names have no dot: "A.B" with "C" and "A" with "B.C"
// would both give "A.B.C". Dots in the personality do no harm by themselves.
std::string CompilerKey(std::string_view platform, std::string_view personality) {
    return Concat({platform, ".", personality});
}

// Falls back to the name as given, so that the exception text can also be built for a platform
// that is not registered.
std::string DisplayNameOf(std::string_view name) {
    auto platform = PlatformManager().GetPlatform(name);
    return platform ? platform->GetDisplayName() : std::string(name);
}

}  // namespace

TEvent<const Ref<ICustomProject>&, std::string_view> PlatformChangedEvent;

EPlatformNotSupported::EPlatformNotSupported(std::string_view platform)
    : Exception(Format("Platform \"%s\" not supported", DisplayNameOf(platform))) {}

EUnknownPlatform::EUnknownPlatform(std::string_view platform)
    : Exception(Format("Unknown platform: \"%s\"", platform)) {}

ECompilerNotSupported::ECompilerNotSupported(std::string_view platform, std::string_view personality)
    : Exception(Format("No compiler registered for platform \"%s\" and personality \"%s\"", platform, personality)) {}

void TPlatformManager::Add(Ref<IOTAPlatform> platform) {
    if (PlatformExists(platform->GetName()))
        throw EListError(Format("Platform \"%s\" is already registered", platform->GetName()));
    FPlatforms.push_back(std::move(platform));
}

// An unknown name makes GetPlatform return null, which equals no stored entry, since Add calls
// GetName on each platform before it stores it. The compilers registered for the platform stay,
// and GetCompiler still finds them.
void TPlatformManager::Remove(std::string_view name) {
    std::erase(FPlatforms, GetPlatform(name));
}

Ref<IOTAPlatform> TPlatformManager::GetPlatform(std::string_view name) const {
    auto found = std::ranges::find(FPlatforms, name, &IOTAPlatform::GetName);
    return found == FPlatforms.end() ? nullptr : *found;
}

Ref<IOTAPlatform> TPlatformManager::GetPlatformFromDisplayName(std::string_view displayName) const {
    for (const auto& platform : FPlatforms)
        if (SameText(platform->GetDisplayName(), displayName))
            return platform;
    throw EUnknownPlatform(displayName);
}

TStrings TPlatformManager::AllPlatforms() const {
    TStrings names;
    for (const auto& platform : FPlatforms)
        names.push_back(platform->GetName());
    return names;
}

TStrings TPlatformManager::AvailablePlatforms(std::string_view personality) const {
    TStrings names = AllPlatforms();
    std::erase_if(names, [&](const std::string& name) { return !PlatformAvailable(name, personality); });
    return names;
}

bool TPlatformManager::PlatformAvailable(std::string_view name, std::string_view personality) const {
    auto platform = GetPlatform(name);
    return platform && platform->IsAvailable(personality);
}

void TPlatformManager::RegisterCompiler(std::string_view platform, std::string_view personality,
                                        Ref<ICompiler> compiler) {
    // A taken key makes emplace do nothing and report nothing. To replace a compiler, unregister
    // the old one first.
    FCompilers.emplace(CompilerKey(platform, personality), std::move(compiler));
}

void TPlatformManager::UnregisterCompiler(std::string_view platform, std::string_view personality) {
    FCompilers.erase(CompilerKey(platform, personality));
}

Ref<ICompiler> TPlatformManager::GetCompiler(std::string_view platform, std::string_view personality) const {
    auto found = FCompilers.find(CompilerKey(platform, personality));
    return found == FCompilers.end() ? nullptr : found->second;
}

TPlatformManager& PlatformManager() {
    static TPlatformManager manager;
    return manager;
}

// The active project is asked just for an empty name. Without an active project the name stays
// empty, matches no platform and ends at the local one. The result is empty if that is not
// registered either, as before InitPlatforms.
std::string FileExtension(TOTAFileType fileType, std::string_view platformName) {
    auto project = platformName.empty() ? MainProjectGroup().GetActiveProject() : nullptr;
    auto platform = PlatformManager().GetPlatform(project ? project->GetCurrentPlatform() : platformName);
    if (!platform)
        platform = PlatformManager().GetPlatform(cLinux64Platform);
    return platform ? platform->GetFileExtension(fileType) : "";
}

// A second call without DonePlatforms in between throws EListError, because the names are taken.
void InitPlatforms() {
    for (const TPlatformFacts& facts : StandardPlatforms)
        PlatformManager().Add(New<TPlatform>(facts));
}

// Empties the manager in place, compilers included. The object itself lives on, so later calls
// still work and find nothing.
void DonePlatforms() {
    PlatformManager() = {};
}

}  // namespace tavrin
