#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"

/// The platforms that a project is built for, and the profiles that reach those which are not this machine.
inline namespace dravel {

struct IOTAProject;

/// This machine, the one platform that a project is built and run on here.
inline constexpr char cLinux64Platform[] = "Linux64";
inline constexpr char cWin32Platform[] = "Win32";
inline constexpr char cOSX32Platform[] = "OSX32";
inline constexpr char cLinux32Platform[] = "Linux32";

/// The kinds of file that a build makes.
enum class TOTAFileType {
    None,
    Executable,
    Package,
    SharedLibrary,
    StaticLibrary,
    PackageImport,
    Object,
    CompiledUnit,
    ImportLibrary
};

/// Extensions have their dot. What a platform does not know reads as empty.
struct IOTAPlatform : virtual IInterface {
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetFileExtension(TOTAFileType fileType) = 0;
    virtual TOTAFileType GetFileType(std::string_view fileName) = 0;
    virtual std::string GetOutputExtension(std::string_view projectType) = 0;
    /// One of the project types that make such a file.
    virtual std::string GetOutputType(std::string_view fileName) = 0;
    virtual bool IsAvailable(std::string_view personality) = 0;
    virtual bool IsRemoteProfileRequiredToCompile(std::string_view personality) = 0;
    virtual bool IsRemoteProfileRequiredToRun(std::string_view personality) = 0;
};

/// The platforms that the IDE knows, by name. Names are exact.
struct IOTAPlatformServices : virtual IInterface {
    virtual TStrings AllPlatforms() = 0;
    /// Those that the personality can build for.
    virtual TStrings AvailablePlatforms(std::string_view personality) = 0;
    /// Empty for an unknown name.
    virtual Ref<IOTAPlatform> GetPlatform(std::string_view name) = 0;
    virtual bool PlatformAvailable(std::string_view platformName, std::string_view personality) = 0;
    virtual bool PlatformExists(std::string_view platformName) = 0;
};

struct IOTAProjectPlatforms : virtual IInterface {
    virtual std::string CurrentPlatform() = 0;
    virtual TStrings GetSupportedPlatforms() = 0;
    virtual bool GetSupported(std::string_view platform) = 0;
    virtual void SetSupported(std::string_view platform, bool value) = 0;
    virtual TStrings GetEnabledPlatforms() = 0;
    virtual bool GetEnabled(std::string_view platform) = 0;
    virtual void SetEnabled(std::string_view platform, bool value) = 0;
    /// The name of a remote profile. Setting none stands for the platform's default one.
    virtual std::string GetProfile(std::string_view platform) = 0;
    virtual void SetProfile(std::string_view platform, std::string_view profile) = 0;
    virtual bool UsingDefaultProfile(std::string_view platform) = 0;
};

struct IOTARemoteProfile : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual std::string GetPlatform() = 0;
    virtual std::string GetHostName() = 0;
};

enum class TOTAProfileStatus { Ready, Unusable, NotAssigned, NeedsUpdate };

struct TOTAProfileCheck {
    TOTAProfileStatus Status = TOTAProfileStatus::Ready;
    std::string Message;
};

/// Offered by a package that can reach other machines. The IDE has none of its own.
struct IOTARemoteProfileServices : virtual IInterface {
    virtual std::vector<Ref<IOTARemoteProfile>> GetProfiles(std::string_view platform) = 0;
    /// These three may answer null. The last lets the user choose or create one.
    virtual Ref<IOTARemoteProfile> FindProfile(std::string_view name) = 0;
    virtual Ref<IOTARemoteProfile> GetDefaultProfile(std::string_view platform) = 0;
    virtual Ref<IOTARemoteProfile> SelectProfile(std::string_view platform) = 0;
    virtual void EditProfile(std::string_view name) = 0;
    virtual bool UpdateProfile(IOTARemoteProfile& profile) = 0;

    virtual TOTAProfileCheck CheckForCompile(const Ref<IOTAProject>& project, std::string_view platform) = 0;
    virtual TOTAProfileCheck CheckForRun(const Ref<IOTAProject>& project, std::string_view platform) = 0;
    virtual bool PrepareDeployment(const Ref<IOTAProject>& project, IOTARemoteProfile& profile) = 0;
    virtual bool DeployProject(const Ref<IOTAProject>& project, IOTARemoteProfile& profile) = 0;
    /// Starts on the profile's host what the debugger connects to. False when it could not, with the reason in
    /// error when there is one.
    virtual bool LaunchDebugServer(IOTARemoteProfile& profile, std::string& error) = 0;
    /// Starts a program on the profile's host, for running without the debugger: the command line as the program's
    /// name in double quotes and its parameters, the working directory empty for the program's own. False when it
    /// could not, with the reason in error when there is one.
    virtual bool LaunchProcess(IOTARemoteProfile& profile, std::string_view commandLine, std::string_view dir,
                               std::string& error) = 0;
};

}  // namespace dravel
