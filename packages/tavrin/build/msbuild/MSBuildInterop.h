#pragma once

#include "tavrin/build/CompIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"

/// Puts the build engine behind the project files, with the IDE as its host.
namespace tavrin {

inline constexpr char sOutputTab[] = "Output";

/// Throws EProjectFileException when the text is no project. Main thread only; the object builds on any.
Ref<IMSBuildProjectInterop> GetMSBuildProjectInterop(std::string_view projectSource, std::string_view fileName);

/// Brings the project's file in memory up to date with its options. Main thread only.
void UpdateProjectFile(ICustomProject& project);

/// Does that for a build. For one in the background it also holds on to the file as it is now, while this exists.
class TPreparedProject {
public:
    TPreparedProject(ICustomProject& project, const TBuildControl& control);
    TPreparedProject(const TPreparedProject&) = delete;
    ~TPreparedProject();

private:
    Ref<IMSProjectFile> FHeld;
};

/// Also registers the tasks of the common targets.
void InitMSBuildInterop();
void DoneMSBuildInterop();

}  // namespace tavrin
