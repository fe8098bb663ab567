#pragma once

#include <memory>
#include <vector>

#include "tavrin/services/modules/MemoryFiles.h"

inline namespace dravel {
struct IOTAFormEditor;
struct IOTAProject;
}  // namespace dravel

/// A creator answers the questions that come up when a module or project is made. The usual answers are built in.
namespace tavrin {

class TResFile;

struct ISourceCreator : virtual IInterface {
    virtual Ref<IFile> GetSource() = 0;
    /// Whether the source stands for a file that is on disk already.
    virtual bool GetExisting() { return false; }
    virtual std::string GetLanguage() { return {}; }
    virtual bool GetShowSource() { return true; }
    virtual bool GetIncludeInProject() { return true; }
};

struct IModuleCreator : virtual ISourceCreator {
    virtual std::string GetAncestorName() { return {}; }
    virtual Ref<IFile> GetInterfaceSource() { return {}; }
    virtual Ref<IFile> GetForm() { return {}; }
    virtual std::string GetFormName() { return {}; }
    virtual TStrings GetClasses() { return {}; }
    virtual TStrings GetUnits() { return {}; }
    virtual std::string GetLicenseString() { return {}; }
    virtual bool GetShowForm() { return true; }
};

struct IProjectCreator : virtual ISourceCreator {
    virtual Ref<IFile> GetMakeSource() { return {}; }
    /// Nothing for a project without a resource file.
    virtual std::shared_ptr<TResFile> GetResFile(std::string_view /*fileName*/, bool /*loadExisting*/) { return {}; }
    virtual void CreateDefaultModule(TObject* /*project*/) {}
    virtual void SetInitialOptions(Ref<IOTAProject>) {}
};

/// Without it a new module is unnamed and lies on the disk.
struct IExtendedSourceCreator : virtual IInterface {
    virtual std::string GetFileSystem() { return {}; }
    virtual bool GetUnNamed() { return true; }
};

struct IProjectPlatformCreator : virtual IInterface {
    virtual TStrings GetSupportedPlatforms() = 0;
};

/// Makes a module again when its form and its text change places.
struct IDsnModuleCreator : virtual IModuleCreator {
    virtual Ref<IFile> GetExtraSource() = 0;
};

/// The creators that stand for a plug-in's.
struct IToolSourceCreator : virtual IExtendedSourceCreator {};

struct IToolModuleCreator : virtual IModuleCreator, virtual IToolSourceCreator {
    virtual void FormCreated(Ref<IOTAFormEditor> editor) = 0;
};

struct IToolProjectCreator : virtual IProjectCreator, virtual IToolSourceCreator {
    virtual void NewProjectResource(TResFile& resources) = 0;
    virtual void NewDefaultProjectModule(Ref<IOTAProject> project) = 0;
};

struct IProjectGroupCreator : virtual IInterface {
    virtual std::string GetFileName() = 0;
    virtual std::string GetFileSystem() = 0;
};

struct ISourceCreatorWithDirectory : virtual IInterface {
    /// Where the first save proposes to put the module.
    virtual std::string GetDirectory() = 0;
};

/// The designer type is also the extension of the form file, without its dot.
struct IDesignerGetter : virtual IInterface {
    virtual std::string GetDesignerType() = 0;
    virtual void SetDesignerType(std::string_view designerType) = 0;
};

/// The first contents of the module's sub views.
struct IDesignViewCreator : virtual IInterface {
    struct TViewData {
        std::string ViewIdentifier;
        Ref<IFile> File;
    };
    virtual std::vector<TViewData> GetDesignViews() = 0;
};

struct IAdditionalFilesCreator : virtual IInterface {
    /// Empty entries are skipped.
    virtual std::vector<Ref<IFile>> GetAdditionalFiles() = 0;
};

struct IInheritedFormCreator : virtual IInterface {
    virtual std::string GetCreatorId() = 0;
};

/// Marks a project creator from which the new project's options take their first values.
struct IOptionsInitializer : virtual IInterface {};

}  // namespace tavrin
