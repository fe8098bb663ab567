#pragma once

#include "base/Text.h"

/// How configurations stand in a project file. First comes a definition group for each, which switches its key and
/// those of its ancestors on. Then each has a value group that tests the key, after the imports of its option sets.
namespace tavrin {

struct IBuildConfiguration;
struct IMSProjectFile;

inline constexpr char CfgParentProperty[] = "CfgParent";
/// In a value group: its option sets.
inline constexpr char CfgDependentOnProperty[] = "CfgDependentOn";

std::string ValueGroupCondition(std::string_view key);
std::string LocalOverrideCondition(std::string_view key, std::string_view storedFileName);
/// Without a key it only tests that the file exists.
std::string ImportCondition(std::string_view key, std::string_view storedFileName);

/// A file name as a project file has it, and back. Without a project file's name it is not made relative or absolute.
std::string ToStoredFileName(std::string_view projectFileName, std::string_view fileName);
std::string FromStoredFileName(std::string_view projectFileName, std::string_view stored);

/// A property group by which the IDE knows of a configuration, or of its part for a platform or a file.
struct TConfigurationGroup {
    std::string Condition;
    std::string Name, Key, ParentKey, Platform;
    /// As stored. The key is then that of the configuration which it belongs to.
    std::string FileName;
    /// The group with the values. For a file, and in the old layout, it is this one.
    std::string ValueCondition;
};

/// In the order of the file. Hand-written groups and those of unknown platforms are not among them.
std::vector<TConfigurationGroup> FindConfigurationGroups(IMSProjectFile& projectFile);

void WriteDefinitionGroup(IMSProjectFile& projectFile, IBuildConfiguration& config);

/// Removes the groups and imports that the IDE wrote, and puts the conditioned ones of `written` in their place.
void ReplaceConfigurationGroups(IMSProjectFile& projectFile, IMSProjectFile& written);

}  // namespace tavrin
