/*
 * Answers plug-ins' calls about modules, files and projects by passing them to the IDE's document
 * functions and handing back what comes as plug-in interfaces. Start-up puts four service objects
 * into extension slots, and shutdown takes them out. The module services keep lists of file
 * systems and module factories, while open documents are looked up afresh on each call. SaveAll,
 * SaveFile and CloseFile raise a shared flag first, which makes saves wait for the disk.
 */
#include "tavrin/projects/modules/ModuleServices.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/NotifierList.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Creators.h"
#include "plugin-api/FileSystem.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Projects.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/modules/ModuleCreation.h"
#include "tavrin/projects/modules/ProjectStorage.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
namespace {

// Gives just the creator type and the owner; CreateModuleFor takes the rest from the personality's
// own creator for "Unit". The owner is the project that is active when GetOwner is asked.
class TNewUnitCreator : public IOTAModuleCreator {
public:
    std::string GetCreatorType() override { return "Unit"; }
    Ref<IOTAModule> GetOwner() override { return Supports<IOTAModule>(ActiveProjectModule()); }
};

class TModuleServices : public IOTAModuleServices, public IDocModuleFactoryManager {
public:
    int RegisterDocModuleFactory(Ref<IDocModuleFactory> factory) override { return FFactories.Add(std::move(factory)); }
    void UnregisterDocModuleFactory(int index) override { FFactories.Remove(index); }
    const TNotifierList<IDocModuleFactory>& DocModuleFactories() const override { return FFactories; }

    int GetModuleCount() override { return static_cast<int>(ModuleList().size()); }
    Ref<IOTAModule> GetModule(int index) override {
        // The range is checked before the list is read: with three modules open, 0 to 2 answer a
        // module, and -1 or 3 give null.
        return index >= 0 && index < GetModuleCount() ? Supports<IOTAModule>(ModuleList()[index]) : nullptr;
    }
    Ref<IOTAModule> CurrentModule() override { return Supports<IOTAModule>(ActiveModule()); }
    Ref<IOTAModule> FindModule(std::string_view fileName) override {
        return Supports<IOTAModule>(FindDocModule(fileName));
    }
    Ref<IOTAModule> FindFormModule(std::string_view formName) override {
        // The qualifier is needed: inside the class the bare name finds this method, which would
        // then call itself without end.
        return Supports<IOTAModule>(tavrin::FindFormModule(formName));
    }
    Ref<IOTAProjectGroup> GetMainProjectGroup() override {
        return Supports<IOTAProjectGroup>(MainProjectGroup().GetProjectGroup());
    }
    Ref<IOTAProject> GetActiveProject() override { return Supports<IOTAProject>(ActiveProjectModule()); }

    Ref<IOTAModule> OpenModule(std::string_view fileName) override {
        return Supports<IOTAModule>(FindOrOpenModule(fileName, nullptr));
    }
    Ref<IOTAModule> CreateModule(const Ref<IOTACreator>& creator) override {
        return Supports<IOTAModule>(CreateModuleFor(creator));
    }
    bool NewModule() override {
        CreateModuleFor(New<TNewUnitCreator>());
        return true;
    }
    TOTANewModuleNames GetNewModuleAndClassName(std::string_view prefix, std::string_view extension,
                                                std::string_view suggestedClassName) override {
        // An empty class name falls back to the pattern "Form%d". The module name in the answer is
        // taken from the file name that was made, so the two agree.
        auto [fileName, className] = MakeUniqueModuleName({.Template = std::string(prefix),
                                                           .ModuleName = suggestedClassName.empty()
                                                                             ? std::string("Form%d")
                                                                             : std::string(suggestedClassName),
                                                           .Ext = std::string(extension),
                                                           .CheckIdent = true});
        return {ExtractModuleName(fileName), className, fileName};
    }
    bool SaveAll() override {
        // What a plug-in is told is saved is on the disk, and the documents show as saved.
        const TScopedValue waits(SavesWaitForTheDisk, true);
        return SaveModifiedModules();
    }
    bool CloseAll() override { return CloseAllDocuments(); }

    int AddFileSystem(Ref<IOTAFileSystem> fileSystem) override {
        // A file system whose ID is registered already, in whatever letter case, is not added
        // again: the caller gets the index of the earlier one.
        const int index = IndexOfFileSystem(fileSystem->GetIDString());
        return index >= 0 ? index : FFileSystemList.Add(std::move(fileSystem));
    }
    void RemoveFileSystem(int index) override { FFileSystemList.Remove(index); }
    Ref<IOTAFileSystem> FindFileSystem(std::string_view name) override {
        if (auto fileSystem = FFileSystemList.At(IndexOfFileSystem(name)))
            return fileSystem;
        throw Exception(Format("Unable to locate file system, '%s'", name));
    }

private:
    int IndexOfFileSystem(std::string_view name) const {
        // The index is asked of the list and not counted in the loop, because indexes stay valid
        // after a removal and a count would then no longer match them.
        for (const auto& fileSystem : FFileSystemList)
            if (SameText(fileSystem->GetIDString(), name))
                return FFileSystemList.IndexOf(fileSystem);
        return -1;
    }

    TNotifierList<IOTAFileSystem> FFileSystemList;
    TNotifierList<IDocModuleFactory> FFactories;
};

class TActionServices : public IOTAActionServices {
public:
    bool OpenFile(std::string_view fileName) override {
        CallDefaultOpenProc(UnitOfFormFile(fileName), true);
        return true;
    }
    bool OpenProject(std::string_view fileName, bool newProjectGroup) override {
        // This and the create mode must be set before the open starts: the first keeps packages
        // loaded meanwhile, the second decides whether the project joins the open group or gets a
        // new one.
        TScopedValue keepPackages(DisableUnloadPackages, true);
        MainProjectGroup().SetProjectCreateMode(newProjectGroup ? TProjectCreateMode::CreateNewGroup
                                                                : TProjectCreateMode::AddToGroup);
        CallDefaultOpenProc(fileName, true);
        return ActiveProjectModule();
    }
    bool ReloadFile(std::string_view fileName) override {
        TDocModule* module = FindDocModule(fileName);
        if (module)
            module->ReloadFile();
        return module;
    }
    bool SaveFile(std::string_view fileName) override {
        TDocModule* module = FindDocModule(fileName);
        // What a plug-in is told is saved is on the disk, and the unit shows as saved.
        const TScopedValue waits(SavesWaitForTheDisk, true);
        // A file that is not open, or is open without changes, counts as saved, and Save is not
        // called for it.
        return !module || !module->GetModified() || module->Save(false, true);
    }
    bool CloseFile(std::string_view fileName) override {
        TDocModule* module = FindDocModule(fileName);
        const TScopedValue waits(SavesWaitForTheDisk, true);
        return !module || module->SaveAndClose();
    }
};

/// A project that a command makes comes once the open group has closed: the command runs again then.
void MakeOnceClosed(const std::function<void()>& make) {
    // The lambda holds its own copy of make, since the reference may be gone by the time it runs.
    // It calls this same function, so a command that has to wait once more is remembered again. It
    // must be set up before make runs, or a wait that starts inside make would find no command to
    // repeat.
    const TOpenOnceClosed command([make] { MakeOnceClosed(make); });
    make();
}

class TProjectCommands : public IOTAProjectCommands {
public:
    void MakeProjectOnceClosed(std::function<void()> make) override {
        // Asked again meanwhile, the later project takes the place of the earlier.
        static const bool waiter = false;
        // The address of the static is the key of the request, and its value plays no part. The
        // address is the same on each call, which is how a later request is matched with the
        // earlier one.
        ChangeProjectsThen([make = std::move(make)] { MakeOnceClosed(make); }, &waiter);
    }
};

TOTAExtensionSlot ModuleSlot, ActionSlot, StorageSlot, CommandSlot;

}  // namespace

std::string UnitOfFormFile(std::string_view fileName) {
    // The first extension whose file exists wins, with the one from UnitSourceExt ahead. If that
    // one is empty and the form file Main.dfm has both Main.pas and Main.cpp beside it, the answer
    // is Main.pas. An empty extension is skipped because it would test for a file called just
    // Main.
    if (IsFormFile(fileName))
        for (const auto& extension : TStrings{UnitSourceExt(), ".pas", ".cpp"})
            if (std::string unit = ChangeFileExt(fileName, extension); !extension.empty() && FileExists(unit))
                return unit;
    return std::string(fileName);
}

void InitModuleServices() {
    ModuleSlot.Add(New<TModuleServices>());
    ActionSlot.Add(New<TActionServices>());
    StorageSlot.Add(NewProjectFileStorage());
    CommandSlot.Add(New<TProjectCommands>());
}

void DoneModuleServices() {
    // Each slot that InitModuleServices fills is emptied here, so a service added there needs a
    // line here too.
    ModuleSlot.Remove();
    ActionSlot.Remove();
    StorageSlot.Remove();
    CommandSlot.Remove();
}

}  // namespace tavrin
