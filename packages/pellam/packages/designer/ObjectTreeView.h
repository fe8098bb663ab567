#pragma once

#include <QIcon>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "form-designer/sprigs/Sprigs.h"
#include "pellam/packages/designer/DesignerStartup.h"
#include "plugin-api/DockForm.h"

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
struct TTreeDrop;
}  // namespace kiriv

namespace pellam {

/// The "Object TreeView" window: the designed items of the form in front as a tree whose selection follows the
/// designer's and drives it. The sprigs decide what a drop, an add or a delete does; the window shows them, keeps the
/// two selections in step without feeding one back into the other, and rebuilds its rows when the sprigs change.
class TObjectTreeView : public TDockableToolbarForm, public ISprigDesigner, public IDesignNotification {
public:
    TObjectTreeView();
    ~TObjectTreeView() override;

    TVirtualTree& TreeView() const { return *FTree; }
    TRootSprig* GetRootSprig() const { return FRootSprig; }
    void SetRootSprig(TRootSprig* root);
    TRootSprigList& RootSprigs();
    /// The row of a sprig; null for a hidden sprig or one of another root.
    TVirtualNode* NodeOf(const TSprig* sprig) const;
    /// The last designer selection had items that the tree shows no row for.
    bool SyncSelectRequested() const { return FSyncSelectRequested; }

    // ISprigDesigner
    void BeforeItemsModified() override;
    void AfterItemsModified() override;
    std::vector<TSprig*> SelectedSprigs() override;

    // IDesignNotification
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;
    void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;
    void ItemsModified(const Ref<IDesigner>& designer) override;
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override;
    void DesignerOpened(const Ref<IDesigner>& designer, bool resurrecting) override;
    void DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) override;

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

    /// Takes the selection of the designer in front.
    void SyncSelect();
    /// Asks what to print of the tree, and prints it or writes it to a file.
    void HandlePrint();

    /// What View > Object TreeView does: shows the window, or from the window itself goes on to the form or unit.
    void ViewObjTreeViewCommandExecute();

    TAction* const ItemAdd;
    TAction* const ItemDelete;
    TAction* const ItemUp;
    TAction* const ItemDown;

protected:
    void DoMainFormShown() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindTree();
    /// The palette's small icon of a component class, or null; looked up once per class.
    QIcon ClassIcon(const std::string& className);
    void Populate();
    void AddRows(TVirtualNode* parent, TSprig& sprig);
    void TreeViewChange();
    bool StartDrag(QMimeData& data);
    bool DragOver(const TTreeDrop& drop);
    void DragDrop(TTreeDrop& drop);
    void HandleDblClick();
    void ContextPopup(QPoint position);
    /// The sprig that a click at the point would make the picked palette tool's component on; null where it may not.
    TSprig* PaletteTarget(QPoint position, std::string_view className);
    /// Makes the picked tool's component on the sprig under the point; answers whether the click was for it.
    bool PaletteClick(QPoint position, bool keepTool);
    void UpdatePaletteCursor(QPoint position);
    void ItemAddExecute();
    void MoveItem(bool up);
    void PostRefreshMessage(const Ref<IDesigner>& designer);

    TVirtualTree* FTree;
    TMenu* FAddPopupMenu;
    std::unique_ptr<TRootSprigList> FRootSprigs;
    TRootSprig* FRootSprig = nullptr;
    std::unordered_map<const TSprig*, TVirtualNode*> FRows;
    std::map<std::string, QIcon, TLessText> FClassIcons;
    std::vector<Ref<IPersistentObject>> FLastSelected;
    /// The sprigs of a drag that started in this tree, by item so that a rebuild cannot leave them dangling.
    std::vector<Ref<IPersistentObject>> FDragged;
    int FSelectLocks = 0;
    int FNotificationIndex = -1;
    bool FSyncSelectRequested = false;
    bool FRefreshMessageSent = false;
};

/// The window's section in desktops.
inline constexpr char ObjectTreeSection[] = "ObjectTree";

/// Null until View > Object TreeView first opens it.
TObjectTreeView* ObjectTreeView();

}  // namespace pellam
