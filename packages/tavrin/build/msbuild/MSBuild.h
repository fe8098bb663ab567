#pragma once

#include "tavrin/build/CompIntf.h"
#include "tavrin/build/msbuild/MSBuildInterop.h"
#include "tavrin/projects/xml/MSProjectFile.h"

/// Running the targets of a project, unsaved changes included. Targets and "name=value" properties are separated
/// by ";".
namespace tavrin {

/// As a build of the IDE, on the compile thread: answers whether it started, and the builder events tell its end.
/// The dialog shows the last argument, if there is one, in place of the targets.
bool InvokeMSBuild(const Ref<ICustomProject>& project, std::string_view targets, std::string_view properties,
                   const TBuildControl& control, TMSBuildVerbosity verbosity = TMSBuildVerbosity::Default,
                   std::string_view translatedTargetNames = {});
/// At once, on this thread, without dialog or events; quietly, unless asked otherwise.
bool InvokeMSBuildSilent(const Ref<ICustomProject>& project, std::string_view targets, std::string_view properties,
                         TMSBuildVerbosity verbosity = TMSBuildVerbosity::Quiet);

/// For a project's builder: runs the target "CompileFile" within the build that is under way.
bool MSBuildCompileFile(const TProjectBuildInfo& info, std::string_view fileName);

/// Runs "_Kibitz", which shows nothing, and answers the property of that name. Empty after a failure. On any thread.
std::string RunMSBuildKibitzer(const Ref<ICustomProject>& project, std::string_view taskName,
                               std::string_view properties);

struct TMSBuildQuery {
    /// Of a property, or of a list of items.
    std::string Name;
    bool IsItem = false;
    std::string FileToCompile;
    /// Answered in place of the items themselves.
    std::string MetadataName;
    /// The project's current ones when left out.
    std::string Configuration, Platform;
    std::string ExtraProperties;
    /// To run first.
    std::string Targets;
};
/// Empty after a failure.
std::string EvaluateMSBuild(const Ref<ICustomProject>& project, const TMSBuildQuery& query);


}  // namespace tavrin
