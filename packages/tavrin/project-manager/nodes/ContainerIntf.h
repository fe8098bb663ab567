#pragma once

#include <vector>

#include "tavrin/projects/documents/NodeIntf.h"

/// Creators: the tools that handle kinds of files and make their nodes. All but the first interface are optional.
namespace tavrin {

/// A node that a project wants for one of its files.
struct TNodeRequest {
    std::string FileName;
    /// Empty for the file itself.
    std::string Name;
    std::string ContainerId;
    Ref<IProjectItemCreator> ItemCreator;
    Ref<IGraphLocation> Parent;
    /// Cleared by a creator that places the node itself, or wants none shown.
    bool Added = true;
};

struct IContainerCreator : virtual IInterface {
    /// Nothing to decline.
    virtual TItemContainer CreateContainer(TNodeRequest& request) = 0;
    virtual bool CanHandle(std::string_view fileName) = 0;
    /// The extensions, such as ".rc", and the name masks of the files that it handles unless another is chosen.
    virtual TStrings DefaultFor() = 0;
    virtual std::string GetContainerId() = 0;
};

using TContainerCreators = std::vector<Ref<IContainerCreator>>;

struct IContainerInitialize : virtual IInterface {
    virtual void InitializeContainer() = 0;
};

/// Its defaults hold for these personalities only.
struct IPerPersonalityContainer : virtual IInterface {
    virtual TStrings GetPersonalities() = 0;
};

/// A tool whose extensions, separated by ";", the user can change.
struct IInternalTool : virtual IInterface {
    virtual std::string GetDefaultExt() = 0;
    virtual void SetDefaultExt(std::string_view extensions) = 0;
};

/// It is the default only in a context that it approves of.
struct IValidateDefaultContext : virtual IInterface {
    virtual bool IsValidContext(std::string_view fileName, const Ref<IInterface>& context) = 0;
};

/// Offered by such a context.
struct IContainerIdOverride : virtual IInterface {
    virtual std::string OverrideContainerId(std::string_view fileName, std::string_view containerId) = 0;
};

struct ICustomFileEntryCreator : virtual IInterface {
    virtual Ref<TCustomFileEntry> CreateFileEntry(std::string_view fileName, std::string_view containerId,
                                                  ICustomProject* project) = 0;
};

struct IAddFilters : virtual IInterface {
    /// For the dialog that adds files: "description|masks|description|masks".
    virtual std::string GetFilters() = 0;
};

struct IFileOpen : virtual IInterface {
    /// Opens a file that is being added to a project, in the place of the open handlers.
    virtual void OpenFile(std::string_view fileName) = 0;
};

struct IStartCompileorBuild : virtual IInterface {
    virtual void StartCompileOrBuild() = 0;
};

/// The user may choose it for a file of an unknown kind.
struct ISelectableContainer : virtual IInterface {
    virtual std::string GetDescription() = 0;
};

/// It places its files elsewhere than under their directories.
struct IHaveAHome : virtual IInterface {
    virtual bool HasHome(const Ref<IProjectContainer>& project, TCustomFileEntry& entry) = 0;
    virtual Ref<IGraphLocation> GetHome(const Ref<IProjectContainer>& project, TCustomFileEntry& entry) = 0;
};

struct IUserData : virtual IInterface {
    virtual Ref<TObject> CreateUserData(std::string_view ident, const Ref<ICustomProject>& project) = 0;
};

/// It has an item in the menu of the nodes that it applies to.
struct IProjectMenu : virtual IInterface {
    virtual bool AppliesTo(std::string_view ident) = 0;
    virtual void RunFor(std::string_view fileName, const Ref<ICustomProject>& project,
                        const Ref<TObject>& userData) = 0;
    virtual std::string GetMenuCaption() = 0;
};

struct ITool : virtual IInterface {
    virtual std::string GetToolName() = 0;
};

// What becomes of its files in a build

enum class TToolBuildState { Never, Normal, Always };

/// Offered by a node.
struct ICompilable : virtual IInterface {
    virtual TToolBuildState BuildState() = 0;
};

struct ILinkable : virtual IInterface {
    virtual bool IsObjType() { return false; }
    virtual bool IsLibType() { return false; }
    virtual bool IsResType() { return false; }
    virtual bool IsDefType() { return false; }
};

struct IResourceContainer : virtual IInterface {
    virtual bool BuildsResource(std::string_view fileName, ICustomProject* project) = 0;
    virtual std::string GetOutputFileName(std::string_view fileName) = 0;
};

struct IViewableForm : virtual IInterface {
    virtual std::string GetFormName() = 0;
};

/// These mark its files as units that can be viewed, and as packages that a package requires.
struct IViewable : virtual IInterface {};
struct IRequiresItem : virtual IInterface {};

}  // namespace tavrin
