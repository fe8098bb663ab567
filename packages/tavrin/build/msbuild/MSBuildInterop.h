#pragma once

#include "plugin-api/Messages.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"

/// Puts the build engine behind the project files, with the IDE as its host.
namespace tavrin {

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

/// The way from a build to the message view.
struct ICallBackObject : virtual IInterface {
    /// Shows it after the output so far, and answers its line. It does not count it.
    virtual TOTAMessageRef AddBuildMessage(const TOTAMessage& message, TOTAMessageKind kind) = 0;
    /// For the tab "Output".
    virtual void AddOutputLine(std::string_view text) = 0;
};
/// That of the build which this thread is running, or null. What a task logs goes there too, and is counted.
ICallBackObject* MessageCallBack();

/// Also registers the tasks of the common targets.
void InitMSBuildInterop();
void DoneMSBuildInterop();

}  // namespace tavrin
