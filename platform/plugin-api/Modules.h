#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

/// Open documents, as plug-ins see them.
inline namespace dravel {

struct IOTAModule;
struct IOTANotifier;
struct IOTAProject;

/// One file of a module. Ask it for the interface of its kind: a source, a form, a resource file.
struct IOTAEditor : virtual IInterface {
    virtual int AddNotifier(Ref<IOTANotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual std::string GetFileName() = 0;
    virtual bool GetModified() = 0;
    virtual Ref<IOTAModule> GetModule() = 0;
    virtual bool MarkModified() = 0;
    virtual void Show() = 0;
};

/// An open file, project or project group. Once the document is gone its questions answer nothing and its commands
/// do nothing.
struct IOTAModule : virtual IInterface {
    /// The notifier may also be an IOTAModuleNotifier or an IOTAProjectNotifier.
    virtual int AddNotifier(Ref<IOTANotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    virtual std::string GetFileName() = 0;
    virtual void SetFileName(std::string_view fileName) = 0;
    /// The identifier of its file system; empty for the disk.
    virtual std::string GetFileSystem() = 0;
    virtual void SetFileSystem(std::string_view fileSystem) = 0;
    /// Its own file and those that belong with it.
    virtual TStrings GetAssociatedFilesFromModule() = 0;

    virtual int GetModuleFileCount() = 0;
    virtual Ref<IOTAEditor> GetModuleFileEditor(int index) = 0;
    virtual Ref<IOTAEditor> GetCurrentEditor() = 0;

    virtual int GetOwnerCount() = 0;
    virtual Ref<IOTAProject> GetOwner(int index) = 0;
    virtual Ref<IOTAModule> GetOwnerModule(int index) = 0;

    virtual void MarkModified() = 0;
    /// Without `forceSave` it asks, and only if there are changes. False when the user cancels.
    virtual bool Save(bool changeName, bool forceSave) = 0;
    /// Offers to save first. False when the module stays open.
    virtual bool Close() = 0;
    /// With `forceClosed`, changes are thrown away.
    virtual bool CloseModule(bool forceClosed) = 0;
    /// Reloads this module, or without `forceRefresh` every module whose file changed on disk.
    virtual void Refresh(bool forceRefresh) = 0;
    virtual void Show() = 0;
    virtual void ShowFilename(std::string_view fileName) = 0;
};

struct IOTAModuleData : virtual IInterface {
    /// Whether the module has a form.
    virtual bool HasObjects() = 0;
};

/// Editors of a module beside its text files.
struct IOTAExtraEditors : virtual IInterface {
    virtual int GetExtraEditorCount() = 0;
    virtual Ref<IOTAEditor> GetExtraEditor(int index) = 0;
};

/// Leads from an interface to the IDE's object behind it.
struct IImplementation : virtual IInterface {
    virtual TObject* GetInstance() = 0;
};

}  // namespace dravel
