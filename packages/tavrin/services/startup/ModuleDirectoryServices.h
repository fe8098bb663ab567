#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

namespace tavrin {

/// Where the open and save dialogs start. What is set is remembered in the settings.
struct IOTADirectoryServices : virtual IInterface {
    virtual std::string GetDefaultProjectsDirectory() = 0;
    virtual std::string GetOpenFileDirectory() = 0;
    virtual std::string GetOpenProjectDirectory() = 0;
    virtual bool GetPreferFolderParent() = 0;
    virtual std::string GetSaveFileDirectory() = 0;
    virtual std::string GetSaveProjectDirectory() = 0;
    virtual bool GetUseActiveModulePathForOpen() = 0;

    virtual void SetDefaultProjectsDirectory(std::string_view directory) = 0;
    virtual void SetOpenFileDirectory(std::string_view directory) = 0;
    /// Also moves the directory for opening files.
    virtual void SetOpenProjectDirectory(std::string_view directory) = 0;
    virtual void SetPreferFolderParent(bool value) = 0;
    virtual void SetSaveFileDirectory(std::string_view directory) = 0;
    /// Also moves the directory for saving files.
    virtual void SetSaveProjectDirectory(std::string_view directory) = 0;
    virtual void SetUseActiveModulePathForOpen(bool value) = 0;
};

extern Ref<IOTADirectoryServices> DirectoryServices;

void InitDirectoryServices();
void DoneDirectoryServices();

}  // namespace tavrin
