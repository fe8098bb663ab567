#pragma once

#include <string>
#include <string_view>

/// The files that belong together under version control. Lists are separated by ";". `excludedExtensions` is such a
/// list, whose items may start with "*."; their case counts.
namespace tavrin {

struct ICustomProject;

/// The form file that exists beside a unit, or nothing.
std::string GetFormName(ICustomProject& project, std::string_view fileName);
std::string GetAdditionalCheckinFilesForFile(ICustomProject& project, std::string_view fileName,
                                             std::string_view excludedExtensions);
/// Every file of the project, and last the project's own.
std::string CreateCheckinList(ICustomProject& project, std::string_view excludedExtensions);

}  // namespace tavrin
