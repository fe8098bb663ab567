#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace dravel {
struct IEventInfo;
}

/// How the IDE's own code reaches an open document without knowing its class: `Supports<IBaseModule>(module)`.
namespace tavrin {

struct ICustomProject;
struct ISource;

struct IModule : virtual IInterface {
    virtual Ref<ISource> GetSource() = 0;
    /// The separate interface file of a language that has one.
    virtual Ref<ISource> GetInterfaceSource() { return {}; }
};

struct ISourceValidated : virtual IInterface {
    /// The source was parsed without an error. Called on the thread that parsed.
    virtual void SourceValidated() = 0;
};

struct IBaseModule : virtual IInterface {
    virtual std::string GetFileName() = 0;
    virtual std::string GetModuleName() = 0;
    virtual bool GetIsModified() = 0;
    virtual bool Save(bool changeName, bool forceSave) = 0;
    virtual void Show() = 0;
    /// Shows one of the module's files; its main file when the name is empty.
    virtual void ShowEditor(bool activate, std::string_view fileName = {}) = 0;
    virtual void AddToProject(Ref<ICustomProject> project) = 0;
};

struct ICustomProjectModule : virtual IBaseModule {
    virtual std::vector<Ref<ICustomProject>> GetOwnerProjects() = 0;
    /// The active project if it owns the module, else the first owner. Nothing while no project is active.
    virtual Ref<ICustomProject> GetActiveOwnerProject() = 0;
};

/// The form of a module, as far as changes to the source must be mirrored in it.
struct IForm : virtual IInterface {
    virtual Ref<IForm> GetAncestorForm() = 0;
    virtual std::string GetDesignClassName() = 0;
    virtual std::string GetName() = 0;
    virtual void SetName(std::string_view name) = 0;
    /// The methods that could handle the event.
    virtual TStrings GetMethods(const Ref<IEventInfo>& event) = 0;
    virtual bool MethodExists(std::string_view name) = 0;
    virtual bool ProviderExists(std::string_view name) = 0;
    virtual void RenameMethod(std::string_view oldName, std::string_view newName) = 0;
    /// False when the form has no such component.
    virtual bool RenameComponent(std::string_view oldName, std::string_view newName) = 0;
};

struct IFormModule : virtual ICustomProjectModule {
    /// Answers whether it has changed the source too.
    virtual bool RenameRoot(std::string_view newName) = 0;
    virtual Ref<IForm> GetForm() = 0;
};

/// A document that has to follow a project's saves.
struct IAssociatedModule : virtual IModule {
    virtual bool IsAssociatedWith(const Ref<ICustomProject>& project) = 0;
    virtual void ProjectSaved(const Ref<ICustomProject>& project) = 0;
};

}  // namespace tavrin
