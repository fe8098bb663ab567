#pragma once

#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"

/// What the nodes of the disk and the projects that lay their files out by folders offer each other.
namespace tavrin {

/// Folders are named by their full paths.
struct IProjectFolderManager : virtual IInterface {
    /// From the disk and from the project.
    virtual void DeleteFolder(const std::string& folder, bool prompt) = 0;
    /// From the project only. Answers whether it did.
    virtual bool RemoveFolder(const std::string& folder, bool prompt) = 0;
    virtual void AddFolder(const std::string& folder) = 0;
    /// The new name is the one that the user typed, or a full path when the folder was dragged.
    virtual void RenameFolder(const std::string& folder, const std::string& newName) = 0;
    /// During these two the project's folder path is the folder. The first lets the user pick the files.
    virtual void AddFilesToFolder(const std::string& folder) = 0;
    virtual void DropFilesOnFolder(const std::string& folder, const TStrings& files) = 0;
};

/// Marks the node of a file or folder of the disk.
struct IFileSysFileContainer : virtual IInterface {};

struct IFileSysFolderContainer : virtual IFileSysFileContainer {
    virtual bool GetInProject() = 0;
    /// True also holds for the folders above it, and false for those below.
    virtual void SetInProject(bool value) = 0;
};

}  // namespace tavrin
