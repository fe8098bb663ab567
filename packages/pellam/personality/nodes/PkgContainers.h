#pragma once

#include "pellam/personality/nodes/BaseProjectContainer.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/nodes/ContainerCategory.h"

namespace pellam {

/// Where a new item of a package goes: among the units it contains, or the packages it requires.
struct IPackageContainerGraph : virtual IInterface {
    virtual Ref<IGraphLocation> GetGraphParent(TUsesFormType formType, std::string_view containerId) = 0;
};

/// A Pascal package: its units under "Contains", the packages it needs under "Requires". Adding goes through the
/// package, which checks what it is given; a design package also offers Install and Uninstall.
class TStdPackageProjectContainer : public TStdSarvikProjectContainer, public virtual IPackageContainerGraph {
public:
    TStdPackageProjectContainer(const Ref<IModelContainer>& model, const std::string& projectName);

    int GetIndex(bool expanded) override;
    Ref<IGraphLocation> GetGraphParent(TUsesFormType formType, std::string_view containerId) override;
    bool CloseItem() override;

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;

protected:
    void AfterConstruction() override;
    bool CanRemoveItem(const TItemContainer& item, std::string_view fileName) override;
    /// "Add", "AddComponent" or "AddReference", with this package as the active project meanwhile.
    virtual void ProcessAddCommand(std::string_view verb);

private:
    void Install();
    void AddToProjectGroup();
};

/// "Contains": every item of the package that no other category claims.
class TStdPackageContainsCategory : public TStdContainerCategory {
public:
    TStdPackageContainsCategory(const Ref<IModelContainer>& model, const Ref<ICustomProjectGroupProject>& project,
                                const Ref<IGraphLocation>& parent);

    bool BelongsInCategory(TUsesFormType formType, std::string_view containerId) override;
    using TStdContainerCategory::BelongsInCategory;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    void GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) override;
    void GetParentLocalCommands(TMenu&, const Ref<IInterface>&) override {}

protected:
    void NotifyMenuCreation(TStrings& idents) override;
    void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) override;
};

/// "Requires": the packages that the package needs.
class TStdPackageRequiresCategory : public TStdContainerCategory {
public:
    TStdPackageRequiresCategory(const Ref<IModelContainer>& model, const Ref<ICustomProjectGroupProject>& project,
                                const Ref<IGraphLocation>& parent);

    bool BelongsInCategory(TUsesFormType formType, std::string_view containerId) override;
    bool BelongsInCategory(const TItemContainer& item) override;
    /// After "Contains".
    int StaticSortIndex() override { return TStdContainerCategory::StaticSortIndex() + 1; }
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    void GetParentLocalCommands(TMenu&, const Ref<IInterface>&) override {}
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;

protected:
    void NotifyMenuCreation(TStrings& idents) override;
    void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) override;
};

inline constexpr char sContainsCategory[] = "Contains";
inline constexpr char sRequiresCategory[] = "Requires";

/// A package shown as one row: no children, no project menus, no item commands. For plug-ins.
class TUnboundPackageProjectContainer : public TStdPackageProjectContainer {
public:
    TUnboundPackageProjectContainer(const Ref<IModelContainer>& model, const Ref<ICustomProjectGroupProject>& project);

    bool HasChildren() override { return false; }
    TGraphLocations GetChildren() override { return {}; }
    bool ShowProjectMenus() override { return false; }
    void HandleCommand(TProjectEditCommand, const Ref<IInterface>&, bool) override {}
};

/// Uninstalls the selected design packages, and with them, after one question, the packages that need them.
class TPMMUninstall : public TIDEProjectManagerMenuObject {
public:
    using TIDEProjectManagerMenuObject::TIDEProjectManagerMenuObject;

    void Execute(const TOTAMenuContexts& contexts) override;
};

/// Made when the main window exists; empty before and after.
extern Ref<TPMMUninstall> PMMUninstall;
void CreatePMMUninstall();
void FreePMMUninstall();

inline constexpr char sUninstallDependents[] =
    "The following dependent package(s) must also be uninstalled: \r\n%s\r\nContinue?";

}  // namespace pellam
