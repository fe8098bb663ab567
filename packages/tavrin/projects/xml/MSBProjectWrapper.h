#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tavrin/projects/xml/MSProjectFile.h"

/// Where project-file objects come from.
namespace tavrin {

/// Throws EProjectFileException when the file is unreadable, malformed or of a newer version.
Ref<IMSProjectFile> ProjectOpen(std::string_view fileName);
/// The same, of the file's bytes as read already.
Ref<IMSProjectFile> ProjectOpen(std::string_view fileName, std::string_view bytes);
/// With a new GUID and an empty section for the personality. Nothing is written.
Ref<IMSProjectFile> ProjectCreate(std::string_view fileName, std::string_view personality = {},
                                  std::string_view projectType = {});
/// A personality, if one is given, replaces that of the text, and its section too.
Ref<IMSProjectFile> ProjectCreateFromXml(std::string_view fileName, std::string_view personality, std::string_view xml);
/// What SaveToFile writes.
std::string ProjectFileBytes(const IMSProjectFile& project);

/// A project file read and parsed ahead of its opening, off the main thread, as one of many megabytes is.
struct TProjectFileReadAhead;
/// Readies, on the thread that read and parsed a project file ahead, what its opening would otherwise make of the tree
/// on the main thread, such as the settings of a package's thousands of items. Told the share done, it stops once that
/// answers false. What it answers is held while the file's opening runs, then let go; it may read the tree, which no
/// other thread touches meanwhile, and change nothing of it.
using TReadyProjectFileAhead = std::function<std::shared_ptr<const void>(
    std::string_view fileName, const xml::TProjectNode& project, const std::function<bool(double done)>& progress)>;
/// Reads and parses the project file, on any thread, then readies what `ready` makes of it. `progress` is told the
/// share done and answers false once the reading is to stop, which then throws EAbort. Nothing for a file that cannot
/// be read or parsed: its opening reads it again on the main thread and says why, as it would have.
std::shared_ptr<TProjectFileReadAhead> ReadProjectFileAhead(std::string_view fileName,
                                                            const std::function<bool(double done)>& progress,
                                                            const TReadyProjectFileAhead& ready = {});
/// Calls `open` on the main thread; while it runs, ProjectOpen takes the tree of a file read ahead in place of reading
/// it, once, if the file has not changed since it was read.
void OpenWithProjectFilesReadAhead(std::vector<std::shared_ptr<TProjectFileReadAhead>> files,
                                   const std::function<void()>& open);

/// Loads a project's text into the build engine, or throws EProjectFileException. Set by the build subsystem.
using TMSBuildProjectInteropFactory =
    std::function<Ref<IMSBuildProjectInterop>(std::string_view projectSource, std::string_view fileName)>;
extern TMSBuildProjectInteropFactory MSBuildProjectInterop;

}  // namespace tavrin
