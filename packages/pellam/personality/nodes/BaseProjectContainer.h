#pragma once

#include "pellam/Pellam.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"

namespace tavrin {
class TUsesEntry;
}

/// The nodes that a Pascal project puts into the project manager.
namespace pellam {

/// A Pascal program or library. Its units, forms, resources and required packages each get the node of their kind;
/// it shows Compile in place of Make, and its platforms and configurations above its files.
class TStdSarvikProjectContainer : public TStdProjectContainer {
public:
    TStdSarvikProjectContainer(const Ref<IModelContainer>& model, const std::string& fileName);

    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    /// A project that lists no files still has its configurations and platforms to show.
    bool HasChildren() override;

protected:
    /// When just built: adds the configurations node first, and before it the platforms node when there are several.
    void ReconcileChildren(bool justBuilt) override;
    TItemContainer CreateChildNode(TCustomFileEntry& entry, bool& added) override;

private:
    TItemContainer CreateUnitNode(TUsesEntry& entry, const Ref<IGraphLocation>& parent);
    bool ShowsConfigurations() const;
    bool ShowsPlatforms() const;

    /// The names of the entry whose node is being made.
    std::string FCreatingModuleName, FCreatingFormName;
};

/// A unit of a Pascal project, with its form file and its additional files below it. Its children are made once.
class TStdSarvikFileContainer : public TStdFileContainer {
public:
    explicit TStdSarvikFileContainer(TNodeInfo info);

    bool HasChildren() override;
    TGraphLocations GetChildren() override;
    int GetOverlayIndex() override;
    /// Its children follow, each with its own extension.
    void ChangeNames(const std::string& fileName, const std::string& moduleName) override;

private:
    void CreateChildren();
    /// Empty when the unit has none.
    std::string FormFileName(const TUsesEntry& entry);
    TUsesEntry* UsesEntry();
};

/// The form file of a unit: opening it shows the unit; it is renamed, saved and removed only with the unit.
class TStdFormFileContainer : public TStdFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;

    virtual std::string GetSourceFileName();
    bool CanInplaceRename() override { return false; }
    void RenameFile(const std::string&) override {}
    TRenameEvent GetOnRename() override { return {}; }
    void SetOnRename(TRenameEvent) override {}
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool OpenItem() override;
    int GetOverlayIndex() override;
};

/// A file that belongs to a unit, as its additional files do; it goes with the unit.
class TStdSarvikAdditionalFileContainer : public TStdFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;

    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
};

/// A package that the project requires. Opening it opens the package's project or source along the library path.
class TSarvikRequiresEntryContainer : public TStdFileContainer, public virtual IRequiresItem {
public:
    using TStdFileContainer::TStdFileContainer;

    bool CanInplaceRename() override { return false; }
    bool CanSearch() override { return false; }
    /// False when no project or source of the package lies on the library path.
    bool OpenItem() override;
};

/// What is tried for a required package, in this order.
inline constexpr const char* RequiredPackageExtensions[] = {".orvoproj", ".spk", ".qpk", ".spkw", ".qpkw"};
/// The first project or source of the package on the path; empty when there is none.
std::string FindRequiredPackage(std::string_view packageFile, std::string_view searchPath);

/// The nodes of the Pascal projects that are opened from their main source: ".spr" and the package sources.
Ref<ICustomProjectContainer> PascalContainerFunction(const Ref<IModelContainer>& model, const std::string& fileName);

}  // namespace pellam
