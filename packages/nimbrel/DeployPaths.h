#pragma once

#include <string>
#include <string_view>

#include "base/Errors.h"

/// Where a deployed file goes. A machine's network share is the folder named after it below the mount root; a remote
/// file name reads "//machine/folder/file", and never reaches outside that machine's folder.
namespace nimbrel {

struct EDeployPathError : Exception {
    using Exception::Exception;
};

/// The folder below which each machine's share is mounted, from the settings "DeployToTheCloud\MountRoot"; by default
/// "Skyferry/machines" in the user's data folder.
std::string MountRoot();

/// Throws EDeployPathError for a name that is empty, ".", "..", or holds a separator or a control character.
void CheckMachineName(std::string_view machine);
/// "//machine/": where a machine's share starts.
std::string MachineRoot(std::string_view machine);
/// "//machine/destination/name.ext", or without a destination "//machine/name.ext".
std::string RemoteFileName(std::string_view machine, std::string_view destination, std::string_view sourceFile);
/// The file or folder on this computer that a remote name stands for. Both separators are read; "." and ".." are
/// resolved, and a name that would leave the machine's folder is refused with EDeployPathError.
std::string LocalPathOf(std::string_view remoteName, std::string_view mountRoot);
/// Refuses, with EDeployPathError, a path that a symbolic link takes out of the machine's folder.
void CheckStaysInside(std::string_view localPath, std::string_view machineFolder);

}  // namespace nimbrel
