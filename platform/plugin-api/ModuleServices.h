#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

struct IOTACreator;
struct IOTAFileSystem;
struct IOTAModule;
struct IOTAProject;
struct IOTAProjectGroup;

struct TOTANewModuleNames {
    std::string UnitIdent, ClassName, FileName;
};

/// The open documents, and the file systems in which they may lie. A look-up that finds nothing answers null.
struct IOTAModuleServices : virtual IInterface {
    virtual int GetModuleCount() = 0;
    virtual Ref<IOTAModule> GetModule(int index) = 0;
    virtual Ref<IOTAModule> CurrentModule() = 0;
    virtual Ref<IOTAModule> FindModule(std::string_view fileName) = 0;
    virtual Ref<IOTAModule> FindFormModule(std::string_view formName) = 0;
    virtual Ref<IOTAProjectGroup> GetMainProjectGroup() = 0;
    virtual Ref<IOTAProject> GetActiveProject() = 0;

    /// Does not show it.
    virtual Ref<IOTAModule> OpenModule(std::string_view fileName) = 0;
    virtual Ref<IOTAModule> CreateModule(const Ref<IOTACreator>& creator) = 0;
    /// As File > New > Unit does.
    virtual bool NewModule() = 0;
    /// A unit name and class name that no module has yet; the class name is suggestedClassName ("Form" when empty),
    /// numbered when it is taken.
    virtual TOTANewModuleNames GetNewModuleAndClassName(std::string_view prefix, std::string_view extension,
                                                        std::string_view suggestedClassName = {}) = 0;
    virtual bool SaveAll() = 0;
    virtual bool CloseAll() = 0;

    /// Answers its index, or that of the file system which has its identifier already.
    virtual int AddFileSystem(Ref<IOTAFileSystem> fileSystem) = 0;
    virtual void RemoveFileSystem(int index) = 0;
    /// Throws when there is none.
    virtual Ref<IOTAFileSystem> FindFileSystem(std::string_view name) = 0;
};

/// How a command that the user chose makes a project as the IDE's own commands do, holding up no window: a build is
/// stopped and the programs being debugged are ended first, if the user agrees to either; should the project then
/// start a new group while the open group's saves are on their way to the disk, `make` stops there, having made
/// nothing, and runs again once that group has closed. `make` runs on the main thread, and asks the user nothing.
struct IOTAProjectCommands : virtual IInterface {
    virtual void MakeProjectOnceClosed(std::function<void()> make) = 0;
};

/// The File menu's commands, by file name. False means that the user cancelled, unless it says otherwise.
struct IOTAActionServices : virtual IInterface {
    /// For a form file, its unit is opened.
    virtual bool OpenFile(std::string_view fileName) = 0;
    /// Answers whether a project is active afterwards.
    virtual bool OpenProject(std::string_view fileName, bool newProjectGroup) = 0;
    /// False when the file is not open.
    virtual bool ReloadFile(std::string_view fileName) = 0;
    /// These two have nothing to do for a file that is not open.
    virtual bool SaveFile(std::string_view fileName) = 0;
    virtual bool CloseFile(std::string_view fileName) = 0;
};

}  // namespace dravel
