#pragma once

#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
struct IXMLNode;
}

/// What the files of project groups hold. File names are absolute here, and relative to the group's in its file.
namespace tavrin {

struct IMSProjectFile;

inline constexpr char MSBuildGroupExt[] = ".groupproj";
inline constexpr char XmlGroupExt[] = ".orvogroup";
inline constexpr char MSBuildGroupFilter[] = "Olvanta Lintera Project Group (*.groupproj)|*.groupproj";
inline constexpr char XmlGroupFilter[] = "Ostreva Project Group (*.orvogroup)|*.orvogroup";
/// The version that a group file is written with today. A file without one was written before groups kept theirs.
inline constexpr char GroupFileVersion[] = "12.0";

struct EInvalidProjectGroup : Exception {
    using Exception::Exception;
};

// The current form: an MSBuild file with targets that build, clean and make each project, and all of them.

struct TProjectEntry {
    std::string FileName;
    /// The files of the projects that it depends on.
    TStrings Dependencies;

    bool operator==(const TProjectEntry&) const = default;
};

/// In build order, each project once.
std::vector<TProjectEntry> ReadGroupTargets(const IMSProjectFile& file, std::string_view groupFileName);
/// Replaces all but the file's GUID and its personality section; the file is of today's version.
void WriteGroupTargets(IMSProjectFile& file, std::string_view groupFileName,
                       const std::vector<TProjectEntry>& projects);
/// Throws EInvalidProjectGroup unless each of the projects can have targets of its own.
void CheckGroupTargetNames(const TStrings& projectFileNames);

// The older form, in the personality's node of an XML project document.

struct TGroupTarget {
    std::string Name;
    std::string FileName;
};

struct TProjectDependencies {
    TGuid Project;
    std::vector<TGuid> Dependencies;

    bool operator==(const TProjectDependencies&) const = default;
};

/// In build order. Throws EInvalidProjectGroup when a target has no file.
TStrings ReadXmlGroupProjects(const Ref<IXMLNode>& node, std::string_view groupFileName);
void WriteXmlGroupProjects(const Ref<IXMLNode>& node, std::string_view groupFileName,
                           const std::vector<TGroupTarget>& targets);
std::vector<TProjectDependencies> ReadXmlGroupDependencies(const IXMLNode& node);
void WriteXmlGroupDependencies(IXMLNode& node, const std::vector<TProjectDependencies>& projects);

}  // namespace tavrin
