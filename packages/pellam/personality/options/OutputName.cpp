/*
 * Works out the path of the file that a project builds for one configuration and platform. ExeName
 * settles the two, opens the options stored for that pair, and takes the extension from the
 * project or else the platform. The kind of project then decides the name and the directory: a
 * program is named after its main source, a library or package after its SO options and the option
 * file. Without a project, or for another kind, the result is empty.
 */
#include "base/Paths.h"
#include "pellam/personality/options/ApplicationOptions.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "tavrin/build/configurations/BuildConfigurations.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

// Empty text stays empty, so a missing version adds no stray dot; "1" gives ".1", and ".so" stays
// as it is.
std::string AfterDot(const std::string& text) {
    return text.empty() || text.starts_with('.') ? text : "." + text;
}

/// The one that the project gives, else the platform's for the kind of project.
std::string OutputExtension(const Ref<IProject>& project, IBuildConfiguration& configuration,
                            std::string_view platformName) {
    if (const std::string own = TargetExtensionOf(project, configuration); !own.empty())
        return AfterDot(own);
    const auto platform = PlatformManager().GetPlatform(platformName);
    return platform ? platform->GetOutputExtension(GetAppTypeString(*As<ICustomProject>(project))) : "";
}

std::string LibraryName(TCompilerOptions& options, std::string_view stem, std::string_view defaultPrefix,
                        std::string_view extension) {
    if (std::string name = options.Get(opt::SOName); !name.empty())
        return name;
    const std::string prefix =
        options.Get(opt::SOPrefixDefined) ? options.Get(opt::SOPrefix) : std::string(defaultPrefix);
    // With prefix "lib", stem "Foo", suffix "29", extension ".so" and version "1" this gives
    // "libFoo29.so.1".
    return Concat({prefix, stem, options.Get(opt::SOSuffix), extension, AfterDot(options.Get(opt::SOVersion))});
}

std::string PackageDirectory(TCompilerOptions& options, std::string_view personality, std::string_view platform) {
    std::string directory = options.Get(opt::PkgDllDir);
    // The environment is asked only when the project names no directory. If it has none either,
    // ExeName leaves the name without one.
    if (const auto environment = GetCompilerEnvOptions(personality); environment && directory.empty())
        return environment->GetValue(TCompilerEnvOption::PackageOutputDir, platform);
    return directory;
}

}  // namespace

std::string TProjOptsManager::ExeName(std::string_view configurationName, std::string_view platformName) {
    const auto project = Project();
    if (!project)
        return {};
    const std::string platform =
        platformName.empty() ? As<ICustomProject>(project)->GetCurrentPlatform() : std::string(platformName);
    auto configuration = FConfigurations->GetConfiguration(configurationName);
    if (!configuration)
        configuration = FConfigurations->GetActiveConfiguration();
    // The requested name may have found nothing and given way to the active configuration, so the
    // macro takes its name from the configuration in use, not from the argument.
    const TNameValueHash macros{{"Config", configuration->GetName()}, {"Platform", platform}};
    TCompilerOptions options(FConfigurations->GetConfiguration(configuration->GetName(), platform));

    const std::string extension = OutputExtension(project, *options.Configuration(), platform), stem = ExtractFileStem(FOptionFileName);
    std::string name, directory = options.Get(opt::OutputDir);
    switch (project->GetModuleTarget()) {
        case TModuleTarget::Program:
        case TModuleTarget::ConsoleApp: name = ChangeFileExt(project->GetMainSourceName(), extension); break;
        case TModuleTarget::Library:
            name = LibraryName(options, stem, platform == cWin32Platform ? "" : "lib", extension);
            break;
        case TModuleTarget::Package:
            name = LibraryName(options, stem, "", extension);
            // Replaces OutputDir, which does not count for packages.
            directory = PackageDirectory(options, FPersonality, platform);
            break;
        default: return {};
    }
    // A program's name may carry the folder of its main source, so only the file name is joined to
    // the directory. Without a directory that folder stays.
    if (!directory.empty())
        name = JoinPath(ExpandRootMacro(directory, &macros), ExtractFileName(name));
    return QualifyPath(FOptionFileName, name);
}

}  // namespace pellam
