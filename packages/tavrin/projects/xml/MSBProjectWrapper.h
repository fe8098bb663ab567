#pragma once

#include <functional>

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

/// Loads a project's text into the build engine, or throws EProjectFileException. Set by the build subsystem.
using TMSBuildProjectInteropFactory =
    std::function<Ref<IMSBuildProjectInterop>(std::string_view projectSource, std::string_view fileName)>;
extern TMSBuildProjectInteropFactory MSBuildProjectInterop;

}  // namespace tavrin
