/*
 * Shows the sprigs of the active designer's root as tree rows, and carries selection, editing,
 * dragging and palette placement between the tree and that root. Designer notifications go to the
 * root sprig list; BeforeItemsModified and AfterItemsModified bracket a change of the items, after
 * which the rows are made anew. Rows and FRows hold plain sprig pointers, so they are cleared
 * before another root is shown. Both directions of selection share FSelectLocks, which keeps one
 * from answering the other. The window itself is made on demand through Window and dropped with
 * the main form.
 */
#include "pellam/packages/designer/ObjectTreeView.h"

#include "pellam/packages/designer/ObjectTreeViewPrint.h"
#include "pellam/packages/palette/PaletteIcons.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <optional>

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "form-designer/FormDesignerLibrary.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/DragAndDrop.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int ObjectTreeViewHelp = 1399;
constexpr int LocalMenuHelp = 4735;
constexpr int ViewCommandHelp = 8116;
// Marks a drag as one of sprigs. The data under it is empty: the dragged items stay in FDragged,
// so the drag means something only inside this window.
constexpr char SprigsMimeType[] = "application/x-lintera-sprigs";

TUnitWindow<TObjectTreeView> Window;
std::optional<TObject> Listener;

QIcon SprigIcon(TSprigKind kind) {
    switch (kind) {
    case TSprigKind::Root: return ThemeIcon("new-form");
    case TSprigKind::Control: return ThemeIcon("window");
    case TSprigKind::Component: return ThemeIcon("code-block");
    case TSprigKind::Collection: return ThemeIcon("view-list-tree");
    case TSprigKind::CollectionItem: return ThemeIcon("format-list-unordered");
    }
    return {};
}

/// What a row holds: its sprig.
struct TSprigRow {
    TSprig* Sprig = nullptr;
};

TSprig* SprigOf(TVirtualNode& row) {
    return row.DataOr<TSprigRow>().Sprig;
}

/// The tool picked on the palette and the class it makes; none when no component tool is picked.
struct TPaletteTool {
    Ref<IInternalPaletteItem> Item;
    std::string ClassName;
};

// Asks the same tool for two interfaces: the internal item is what Construct takes later, and the
// component item gives the class name that targets are tested with. A tool that lacks either one
// counts as no tool, as does a missing palette service.
std::optional<TPaletteTool> PickedPaletteTool() {
    const auto palette = Service<IOTAPaletteServices>();
    const auto tool = palette ? palette->GetSelectedTool() : nullptr;
    const auto item = Supports<IInternalPaletteItem>(tool);
    const auto component = Supports<IOTAComponentPaletteItem>(tool);
    if (!item || !component)
        return std::nullopt;
    return TPaletteTool{item, component->GetClassName()};
}

}  // namespace

TObjectTreeView* ObjectTreeView() {
    return Window.Find();
}

// The Enabled functions ask the current root sprig each time they are called, so the actions need
// no update when the root changes. Without a root the add and move actions answer false, and
// delete finds an empty edit state.
TObjectTreeView::TObjectTreeView()
    : TDockableToolbarForm(ObjectTreeSection, "Object TreeView"),
      ItemAdd(ToolActionList->Add({.Name = "ItemAdd",
                                   .Caption = "Add",
                                   .Category = "Item",
                                   .Shortcut = "Ins",
                                   .Icon = "list-add",
                                   .Hint = "New Item",
                                   .Execute = [this] { ItemAddExecute(); },
                                   .Enabled = [this] { return FRootSprig && FRootSprig->CanAdd(); }})),
      ItemDelete(ToolActionList->Add(
          {.Name = "ItemDelete",
           .Caption = "Delete",
           .Category = "Item",
           .Shortcut = "Del",
           .Icon = "edit-delete",
           .Hint = "Delete",
           .Execute = [this] { EditAction(TEditAction::Delete); },
           .Enabled = [this] { return GetEditState().Has(TEditAbility::CanDelete); }})),
      ItemUp(ToolActionList->Add({.Name = "ItemUp",
                                  .Caption = "Up",
                                  .Category = "Item",
                                  .Shortcut = "Ctrl+Up",
                                  .Icon = "go-up",
                                  .Hint = "Move Up",
                                  .Execute = [this] { MoveItem(true); },
                                  .Enabled = [this] { return FRootSprig && FRootSprig->CanMoveSelected(true); }})),
      ItemDown(ToolActionList->Add({.Name = "ItemDown",
                                    .Caption = "Down",
                                    .Category = "Item",
                                    .Shortcut = "Ctrl+Down",
                                    .Icon = "go-down",
                                    .Hint = "Move Down",
                                    .Execute = [this] { MoveItem(false); },
                                    .Enabled = [this] { return FRootSprig && FRootSprig->CanMoveSelected(false); }})),
      FTree(new TVirtualTree("TreeView")),
      FAddPopupMenu(new TMenu("AddPopupMenu", {}, this)) {
    DefaultEdge = TDockEdge::Left;
    SetHelpContext(this, ObjectTreeViewHelp);
    SetComponentName(Toolbar, "ToolBar");
    Toolbar->addAction(ItemAdd);
    Toolbar->addAction(ItemDelete);
    Toolbar->addSeparator();
    Toolbar->addAction(ItemUp);
    Toolbar->addAction(ItemDown);
    SetBody(FTree);
    setFocusProxy(FTree);
    FTree->setAccessibleName("Object TreeView");
    FTree->SetMultiSelect(true);
    FTree->SetRightClickSelect(true);
    FTree->setIndentation(19);
    FTree->setDragEnabled(true);
    FTree->setAcceptDrops(true);
    // Both are watched because Qt delivers keys to the tree but mouse events to its viewport;
    // eventFilter tells them apart by the watched object.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    // The palette cursor follows the mouse with no button held, and Qt sends such moves only to a
    // widget that tracks the mouse.
    FTree->viewport()->setMouseTracking(true);

    auto* menu = new TMenu("LocalPopupMenu", {}, this);
    SetHelpContext(menu, LocalMenuHelp);
    menu->Add(ToolbarCmd, "ToolbarMenuItem");
    menu->Add({.Name = "Hide1", .Caption = "&Hide", .Execute = [this] { close(); }});
    menu->Add({.Name = "Help1", .Caption = "H&elp", .Execute = [] { Application().HelpContext(ObjectTreeViewHelp); }});
    menu->AddSeparator();
    SetLocalMenu(menu);

    // The tree's handlers are in place before designers can notify the window, as a notification
    // may fill the tree.
    BindTree();
    FNotificationIndex = RegisterDesignNotification(Ref<IDesignNotification>(this));
}

// Notifications end first, so that no designer calls in while the root is let go.
// SetRootSprig(nullptr) then takes this window off the root as its sprig designer, which must
// happen while the window still exists.
TObjectTreeView::~TObjectTreeView() {
    Expire();
    UnregisterDesignNotification(std::exchange(FNotificationIndex, -1));
    SetRootSprig(nullptr);
    FRows.clear();
    FTree->Clear();
}

// Binds the tree's callbacks to the sprigs. Opening and closing a row is written to its sprig,
// because Populate throws the rows away and AddRows reads Expanded() to open the new ones as they
// were.
void TObjectTreeView::BindTree() {
    FTree->OnGetText = [](TVirtualNode& row, int) {
        const TSprig* sprig = SprigOf(row);
        return sprig ? sprig->Caption() : std::string();
    };
    FTree->OnGetImage = [this](TVirtualNode& row, int) {
        const TSprig* sprig = SprigOf(row);
        if (!sprig)
            return QIcon();
        // A component shows its class's palette icon; the form and the collections show what they are.
        if (sprig->Kind() == TSprigKind::Control || sprig->Kind() == TSprigKind::Component)
            if (const auto component = sprig->Component())
                if (QIcon icon = ClassIcon(component->GetClassName()); !icon.isNull())
                    return icon;
        return SprigIcon(sprig->Kind());
    };
    // The top level shows the root, which stays open.
    FTree->OnCollapsing = [](TVirtualNode& row) { return row.Level() > 0; };
    FTree->OnExpanded.Add(this, [](TVirtualNode& row) {
        if (TSprig* sprig = SprigOf(row))
            sprig->SetExpanded(true);
    });
    FTree->OnCollapsed.Add(this, [](TVirtualNode& row) {
        if (TSprig* sprig = SprigOf(row))
            sprig->SetExpanded(false);
    });
    // No caption is edited in place: the text comes from the sprig each time it is asked for.
    FTree->OnEditing = [](TVirtualNode&, int) { return false; };
    FTree->OnSelectionChanged.Add(this, [this] { TreeViewChange(); });
    // The hit must be on the item part, so a double click on the expand button or on empty room
    // opens no component editor.
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (hit.Node && hit.Part == THitInfo::TPart::Item)
            HandleDblClick();
    });
    FTree->OnContextMenu.Add(this, [this](QPoint position) { ContextPopup(position); });
    FTree->OnStartDrag = [this](QMimeData& data) { return StartDrag(data); };
    FTree->OnDragOver = [this](TTreeDrop& drop) { return DragOver(drop); };
    FTree->OnDragDrop = [this](TTreeDrop& drop) { DragDrop(drop); };
}

// Showing a root

TRootSprigList& TObjectTreeView::RootSprigs() {
    // Made when a designer is first there, which has the form designer loaded.
    if (!FRootSprigs)
        FRootSprigs = tavrin::FormDesigner().NewRootSprigList();
    return *FRootSprigs;
}

// Changes which root the rows show; null empties the tree. The old root loses its sprig designer
// before FRootSprig is replaced, and the old rows go before new ones are made. Passing the root
// already shown keeps its rows, and fills them only when there are none. The lock keeps
// TreeViewChange from taking the clearing of the tree for a choice by the user.
void TObjectTreeView::SetRootSprig(TRootSprig* root) {
    ++FSelectLocks;
    TFinally unlock([this] { --FSelectLocks; });
    if (FRootSprig && FRootSprig != root)
        FRootSprig->SetSprigDesigner(nullptr);
    if (FRootSprig != root) {
        FRootSprig = root;
        FRows.clear();
        FTree->Clear();
    }
    FTree->setBackgroundRole(FRootSprig ? QPalette::Base : QPalette::Button);
    if (FRootSprig) {
        FRootSprig->SetSprigDesigner(this);
        if (FRows.empty())
            Populate();
    }
}

// Looks a class up once and keeps the answer, a null icon included, so a class without a bitmap is
// not searched for again and its row falls back to the icon of its kind. When the class has no
// description to give ancestors, its own name is the only one tried.
QIcon TObjectTreeView::ClassIcon(const std::string& className) {
    if (const auto known = FClassIcons.find(className); known != FClassIcons.end())
        return known->second;
    // The class's own icon, else the nearest ancestor's, as the palette shows it.
    TStrings names{className};
    const auto designers = LoadedDesigners();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    if (const TClassDescription* described = classes ? classes->FindClass(className) : nullptr)
        for (const auto& ancestor : described->Ancestors) {
            names.push_back(ancestor);
            if (SameText(ancestor, "TComponent"))
                break;
        }
    QIcon icon;
    for (const auto& name : names)
        if (const auto bitmap = LoadPaletteBitmap(name, pisSmall, false)) {
            icon = QIcon(QPixmap::fromImage(*bitmap));
            break;
        }
    return FClassIcons[className] = icon;
}

// Null for a sprig without a row, which is one that is hidden or lies under a hidden one. A null
// sprig is not found either, so the result of Find can be passed on unchecked.
TVirtualNode* TObjectTreeView::NodeOf(const TSprig* sprig) const {
    const auto found = FRows.find(sprig);
    return found == FRows.end() ? nullptr : found->second;
}

// Makes all rows anew from the sprigs. A root without an item leaves the tree empty, and the
// update is ended on that way out too. The selection is lost with the old rows; AfterItemsModified
// puts it back.
void TObjectTreeView::Populate() {
    FTree->BeginUpdate();
    TFinally end([this] { FTree->EndUpdate(); });
    FRows.clear();
    FTree->Clear();
    if (!FRootSprig || !FRootSprig->Item())
        return;
    AddRows(nullptr, *FRootSprig);
}

// Adds the row of the sprig, then those of its children, depth first. A hidden sprig cuts off
// everything below it, as its children are never reached.
void TObjectTreeView::AddRows(TVirtualNode* parent, TSprig& sprig) {
    if (sprig.Hidden())
        return;
    TVirtualNode* row = FTree->AddChild(parent, TSprigRow{&sprig});
    FRows[&sprig] = row;
    for (const auto& child : sprig.Children())
        AddRows(row, *child);
    // Sorted by caption once all children are there, and only where the sprig asks for it; other
    // rows keep the order of Children().
    if (sprig.SortsChildren())
        FTree->Sort(row, [](TVirtualNode& first, TVirtualNode& second) {
            return CompareNames(SprigOf(first)->Caption(), SprigOf(second)->Caption()) < 0;
        }, false);
    // The root's row is the one without a parent, and it is opened whatever its sprig says.
    if (sprig.Expanded() || !parent)
        FTree->SetExpanded(row, true);
}

// Raises the lock that AfterItemsModified lowers, so the two must come in pairs: a missing second
// call would stop selection in both directions for good. It keeps the selected items and not their
// sprigs, because the sprigs may be replaced before the selection is restored.
void TObjectTreeView::BeforeItemsModified() {
    ++FSelectLocks;
    FLastSelected.clear();
    for (TSprig* sprig : SelectedSprigs())
        if (sprig->Item())
            FLastSelected.push_back(sprig->Item());
}

// Makes the rows anew and selects the remembered items that still have one; items that are gone
// are passed over. The view scrolls to the first one found.
void TObjectTreeView::AfterItemsModified() {
    {
        TFinally unlock([this] { --FSelectLocks; });
        Populate();
        TVirtualNode* first = nullptr;
        for (const auto& item : FLastSelected)
            if (TVirtualNode* row = FRootSprig ? NodeOf(FRootSprig->Find(item)) : nullptr) {
                FTree->SetSelected(row, true);
                first = first ? first : row;
            }
        if (first)
            FTree->ScrollIntoView(first);
        FLastSelected.clear();
    }
    // Tested after the inner block has lowered the lock. From 1 to 0, a sync that SelectionChanged
    // asked for runs now. From 2 to 1, an outer step still holds the lock, and the request stays
    // set because the exchange is not reached.
    if (FSelectLocks == 0 && std::exchange(FSyncSelectRequested, false))
        SyncSelect();
}

std::vector<TSprig*> TObjectTreeView::SelectedSprigs() {
    std::vector<TSprig*> sprigs;
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (TSprig* sprig = SprigOf(*row))
            sprigs.push_back(sprig);
    return sprigs;
}

// The two selections

void TObjectTreeView::SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) {
    // Brings the designer's selection into the tree, the opposite way to TreeViewChange. A call
    // while the window is hidden can be dropped, as showEvent asks for the selection again. One
    // that comes under the lock is dropped so that a selection sent from the tree does not come
    // back to it.
    if (!isVisible() || FSelectLocks > 0)
        return;
    ++FSelectLocks;
    TFinally unlock([this] { --FSelectLocks; });
    // A designer opened before this window has no root yet; one that has keeps it, rebuilt only when its items change.
    if (designer && !RootSprigs().FindRoot(designer))
        RootSprigs().DesignerOpened(designer);
    TRootSprig* root = designer ? RootSprigs().FindRoot(designer) : nullptr;
    if (!root) {
        SetRootSprig(nullptr);
        return;
    }
    // Has to come before the rows are looked up, since FRows knows only the sprigs of the root
    // being shown.
    if (root != FRootSprig)
        SetRootSprig(root);
    // The rows show the designer's items before any of them is selected.
    if (root->RepopulateNeeded())
        root->ItemsModified(true);
    root->BeginUpdate();
    TFinally end([root] { root->EndUpdate(); });
    FTree->clearSelection();
    FSyncSelectRequested = false;
    TVirtualNode* first = nullptr;
    for (const auto& item : selection) {
        TSprig* sprig = root->Find(item);
        TVirtualNode* row = sprig && !sprig->Hidden() ? NodeOf(sprig) : nullptr;
        if (!row) {
            // An item without a row asks for another sync, which AfterItemsModified runs once the
            // rows are made anew. The others are still selected: of three items with the second
            // missing, the first and third are selected and the request is left set.
            FSyncSelectRequested = true;
            continue;
        }
        FTree->SetSelected(row, true);
        first = first ? first : row;
    }
    // The focus goes to the first item found in the order of the designer's selection, which need
    // not be the topmost row.
    if (first) {
        FTree->SetFocusedNode(first);
        FTree->ScrollIntoView(first);
    }
}

// Sends the tree's selection to the designer. The lock is held during SelectItems, so a
// SelectionChanged that comes back meanwhile leaves the tree alone. Rows whose sprig has no item
// are left out, and an empty selection is sent on as an empty list.
void TObjectTreeView::TreeViewChange() {
    if (FSelectLocks > 0 || !FRootSprig)
        return;
    ++FSelectLocks;
    TFinally unlock([this] { --FSelectLocks; });
    std::vector<Ref<IPersistentObject>> items;
    for (TSprig* sprig : SelectedSprigs())
        if (sprig->Item())
            items.push_back(sprig->Item());
    FRootSprig->SelectItems(items, false);
}

// Asks the active designer for its selection instead of waiting to be told. Without an active
// designer it passes null, which empties the tree, though only when the window is visible and not
// locked.
void TObjectTreeView::SyncSelect() {
    const auto designer = ActiveDesigner();
    SelectionChanged(designer, designer ? designer->GetSelection() : TDesignSelection());
}

// What the designers say

void TObjectTreeView::DesignerOpened(const Ref<IDesigner>& designer, bool) {
    RootSprigs().DesignerOpened(designer);
}

// The shown root is let go before the list is told that its designer closed; the other way round,
// FRootSprig and the rows could point at sprigs that are gone.
void TObjectTreeView::DesignerClosed(const Ref<IDesigner>& designer, bool) {
    ++FSelectLocks;
    TFinally unlock([this] { --FSelectLocks; });
    if (FRootSprig && FRootSprig == RootSprigs().FindRoot(designer))
        SetRootSprig(nullptr);
    RootSprigs().DesignerClosed(designer);
}

void TObjectTreeView::ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) {
    RootSprigs().ItemsModified(designer);
}

void TObjectTreeView::ItemsModified(const Ref<IDesigner>& designer) {
    RootSprigs().ItemsModified(designer);
}

// Marks the designer's root even when it is not the one shown. The shown root is rebuilt by the
// posted message; another keeps its mark until SelectionChanged turns to it and finds
// RepopulateNeeded() set.
void TObjectTreeView::ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) {
    if (TRootSprig* root = RootSprigs().FindRoot(designer))
        root->SetRepopulateNeeded();
    PostRefreshMessage(designer);
}

// Posts nothing while a message is under way or when the designer is not the one shown.
void TObjectTreeView::PostRefreshMessage(const Ref<IDesigner>& designer) {
    if (FRefreshMessageSent || !FRootSprig || FRootSprig->Designer() != designer)
        return;
    FRefreshMessageSent = true;
    // Several deletions in one command give one rebuild, once the command is over.
    Post(this, [this, root = FRootSprig] {
        // Cleared before the rebuild, so that a deletion during it can post a new message.
        FRefreshMessageSent = false;
        // Another root may be shown by now. The captured pointer is compared with FRootSprig
        // before it is followed, and a root that is no longer marked is left as it is.
        if (root == FRootSprig && root->RepopulateNeeded())
            Guarded([root] { root->ItemsModified(false); });
    });
}

// Dragging inside the tree

bool TObjectTreeView::StartDrag(QMimeData& data) {
    // Items are kept and not sprigs, as the tree may be made anew during the drag; DragOver looks
    // each one up again. Selected rows without a component are left out, and when none remains no
    // drag starts.
    FDragged.clear();
    for (TSprig* sprig : SelectedSprigs())
        if (sprig->Component())
            FDragged.push_back(sprig->Item());
    if (FDragged.empty())
        return false;
    data.setData(SprigsMimeType, QByteArray());
    return true;
}

// Answers both while the drag moves and once more at the drop. One unfit item refuses the whole
// drag: each must still be found, must not be a parent of the target, which keeps it out of its
// own branch, and must be accepted by the target.
bool TObjectTreeView::DragOver(const TTreeDrop& drop) {
    // The drag's source is the tree while Qt runs the drag, and the data's control when it was started otherwise.
    const QObject* source = drop.Source ? drop.Source : DraggedControl(drop.Data);
    if (!FRootSprig || source != FTree || !drop.Target || drop.Mode != TDropMode::OnNode ||
        !drop.Data.hasFormat(SprigsMimeType) || FDragged.empty())
        return false;
    const TSprig* target = SprigOf(*drop.Target);
    if (!target)
        return false;
    for (const auto& item : FDragged) {
        const TSprig* dragged = FRootSprig->Find(item);
        if (!dragged || dragged->Parents(*target) || !target->DragOver(*dragged))
            return false;
    }
    return true;
}

void TObjectTreeView::DragDrop(TTreeDrop& drop) {
    if (!DragOver(drop))
        return;
    TRootSprig& root = *FRootSprig;
    // Moved out of the member, so FDragged is empty from here on and the same drag cannot be
    // dropped a second time.
    const auto dragged = std::exchange(FDragged, {});
    root.StoreTreeState();
    root.BeginUpdate();
    TFinally end([&root] { root.EndUpdate(); });
    TSprig* target = SprigOf(*drop.Target);
    const auto targetItem = target->Item();
    // Gathers whether any item was moved. The call to DragDrop stands on the left of the ||, so
    // every item found is dropped even after an earlier one changed something; on the right it
    // would be skipped from then on.
    bool changed = false;
    for (const auto& item : dragged) {
        // A drop rebuilds nothing until the update ends, so the sprigs stay whole in between.
        if (TSprig* sprig = root.Find(item))
            changed = target->DragDrop(*sprig) || changed;
    }
    if (changed)
        root.SetRepopulateNeeded();
    // The target is opened to show what was dropped into it, provided that it still stands for the
    // item it had before the drops.
    if (changed && target->Item() == targetItem)
        target->SetExpanded(true);
    root.SelectItems(dragged, changed);
}

// Commands

void TObjectTreeView::HandleDblClick() {
    // Needs exactly one selected row with a component. The designer may have no editor for the
    // component, and then nothing happens.
    const auto selected = SelectedSprigs();
    if (!FRootSprig || selected.size() != 1)
        return;
    if (const auto component = selected.front()->Component())
        if (const auto editor = FRootSprig->Designer()->GetComponentEditor(component))
            editor->Edit();
}

// Adds at once when the selection takes one type, and offers a menu when it takes several. Three
// types give AddType0 to AddType2, and the number in the name is the index that AddToSelected
// gets.
void TObjectTreeView::ItemAddExecute() {
    if (!FRootSprig)
        return;
    const int count = FRootSprig->SelectedAddTypeCount();
    if (count == 1) {
        FRootSprig->AddToSelected(0);
        return;
    }
    if (count == 0)
        return;
    FAddPopupMenu->clear();
    for (int index = 0; index < count; ++index)
        FAddPopupMenu->Add({.Name = "AddType" + std::to_string(index),
                            .Caption = FRootSprig->SelectedAddType(index),
                            .Execute = [this, index] {
                                // The menu stays open after this method returns, so the root is
                                // tested again when an entry is chosen.
                                if (FRootSprig)
                                    FRootSprig->AddToSelected(index);
                            }});
    // The menu opens under the Add button, or at the mouse pointer where the toolbar has no widget
    // for the action.
    QWidget* button = Toolbar->widgetForAction(ItemAdd);
    FAddPopupMenu->popup(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
}

// Moves the one selected item within its collection. Two levels must lie above it: its parent is
// taken as the collection, and the parent of that as the owner that has the collection.
void TObjectTreeView::MoveItem(bool up) {
    const auto selected = SelectedSprigs();
    if (!FRootSprig || selected.size() != 1 || !selected.front()->Parent() || !selected.front()->Parent()->Parent())
        return;
    // The item goes on being selected at its new place, which the rebuilt tree has under the same collection.
    const auto owner = selected.front()->Parent()->Parent()->Item();
    // Read before the move, as the selected sprig may be gone after it. Only the owner's item and
    // the property name are carried over, and the sprigs are looked up from them again.
    const std::string property = selected.front()->PropertyName();
    const int index = FRootSprig->MoveSelected(up);
    TSprig* holder = FRootSprig->Find(owner);
    if (!holder)
        return;
    // The owner can have several collections, so the kind and the property name together pick the
    // right one. The index is read as the item's new place in it: 1 means the second child.
    for (const auto& collection : holder->Children())
        if (collection->Kind() == TSprigKind::Collection && collection->PropertyName() == property &&
            index < int(collection->Children().size()))
            if (TVirtualNode* row = NodeOf(collection->Children()[size_t(index)].get())) {
                FTree->SelectOnly(row);
                FTree->ScrollIntoView(row);
            }
}

void TObjectTreeView::ContextPopup(QPoint position) {
    if (!FRootSprig || !FRootSprig->Item())
        return;
    TVirtualNode* row = FTree->NodeAt(position);
    // The menu's commands work on the selection, so a row outside it is selected alone first. A
    // click on a row that is already selected keeps a multiple selection whole.
    if (row && !FTree->IsSelected(row))
        FTree->SelectOnly(row);
    auto* menu = new TMenu("TreePopupMenu", {}, this);
    // Each popup makes its own menu, which would pile up under the window if it did not delete
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FRootSprig->Designer()->FillLocalMenu(*menu);
    const int count = FRootSprig->SelectedAddTypeCount();
    // The entries for adding go in front of this one, above the designer's own commands. When the
    // designer gave none it is null, and insertAction then appends them.
    QAction* top = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    for (int index = 0; index < count; ++index) {
        auto* item = new TAction(menu, {.Name = "AddTypeItem" + std::to_string(index),
                                        .Caption = FRootSprig->SelectedAddType(index),
                                        .Execute = [this, index] {
                                            if (FRootSprig)
                                                FRootSprig->AddToSelected(index);
                                        }});
        menu->insertAction(top, item);
    }
    if (count > 0 && top)
        menu->insertSeparator(top);
    // A design package's sprig adds commands of its own.
    if (TSprig* sprig = FRootSprig->SelectedSprig()) {
        menu->AddSeparator();
        sprig->PrepareMenu(*menu);
    }
    menu->AddSeparator();
    menu->Add({.Name = "PrintItem", .Caption = "&Print...", .Execute = [this] { EditAction(TEditAction::Print); }});
    menu->AddSeparator();
    menu->Add(StayOnTopCmd, "StayOnTopItem");
    // The same action objects appear in both menus, so a change to one shows in both. The toolbar
    // entry stays in the local menu alone.
    for (QAction* action : LocalMenu()->actions())
        if (!action->isSeparator() && action->objectName() != "ToolbarMenuItem")
            menu->addAction(action);
    menu->AddSeparator();
    menu->Add(DockableCmd, "DockableItem");
    // Separators that meet, or open or end the menu, go.
    bool lastWasSeparator = true;
    QAction* lastSeparator = nullptr;
    for (QAction* action : menu->actions()) {
        // A hidden command does not count, so the separators on either side of it are treated as
        // meeting.
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            // For separator, A, separator, separator, B, separator, the first is hidden because
            // the flag starts as true and the third because it follows another. The second and the
            // last stay visible for now.
            action->setVisible(!lastWasSeparator);
            if (action->isVisible())
                lastSeparator = action;
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
    }
    // lastSeparator is the last one left visible, not simply the last in the menu. For A,
    // separator, separator, the loop hides the second and this hides the first.
    if (lastWasSeparator && lastSeparator)
        lastSeparator->setVisible(false);
    menu->popup(FTree->viewport()->mapToGlobal(position));
}

// Printing is the tree's own ability, added to whatever the root sprig allows. EditAction matches
// this: it handles Print itself and passes every other action to the root.
TEditState TObjectTreeView::GetEditState() {
    if (!FRootSprig)
        return {};
    TEditState state = FRootSprig->GetEditState();
    state.Set(TEditAbility::CanPrint);
    return state;
}

bool TObjectTreeView::EditAction(TEditAction action) {
    if (!FRootSprig)
        return false;
    if (action == TEditAction::Print) {
        HandlePrint();
        return true;
    }
    return FRootSprig->EditAction(action);
}

void TObjectTreeView::HandlePrint() {
    const auto designer = FRootSprig ? FRootSprig->Designer() : nullptr;
    if (!designer)
        return;
    // The title is the form file's name, or the form's own where it has no file yet.
    const auto root = designer->GetRoot();
    std::string title = root ? root->GetFileName() : std::string();
    if (title.empty())
        title = FRootSprig->Caption();
    PrintObjectTree(*FTree, title);
}

// A palette tool dropped by clicking a row

TSprig* TObjectTreeView::PaletteTarget(QPoint position, std::string_view className) {
    // Two tests must pass: the root accepts the class at all, and the sprig under the mouse takes
    // it. The cursor and the click both ask here, so the cursor shows what a click would do.
    if (!FRootSprig || !FRootSprig->AcceptsClass(className))
        return nullptr;
    // Only a row's caption or image takes it, not its expand button nor the room below the rows.
    const THitInfo hit = FTree->HitTest(position);
    TSprig* target = hit.Node && hit.Part == THitInfo::TPart::Item ? SprigOf(*hit.Node) : nullptr;
    return target && target->PaletteOver(className) ? target : nullptr;
}

// With no tool picked, the cursor goes back to the usual one at the next mouse move, which also
// covers a tool put back somewhere else.
void TObjectTreeView::UpdatePaletteCursor(QPoint position) {
    const auto tool = PickedPaletteTool();
    if (!tool || !FRootSprig) {
        FTree->viewport()->unsetCursor();
        return;
    }
    FTree->viewport()->setCursor(PaletteTarget(position, tool->ClassName) ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

// Answers true when the click was used for the tool, and eventFilter then keeps it from the tree.
// On a row that refuses the class it answers false: the tool stays picked and the click selects as
// usual.
bool TObjectTreeView::PaletteClick(QPoint position, bool keepTool) {
    const auto tool = PickedPaletteTool();
    if (!tool || !FRootSprig)
        return false;
    TSprig* target = PaletteTarget(position, tool->ClassName);
    if (!target)
        return false;
    TRootSprig& root = *FRootSprig;
    // Declared before `end`, so it runs after it: locals are destroyed in reverse order, and the
    // tool is put back only once the root's update is over. It also runs when Construct makes
    // nothing.
    const TFinally after([this, keepTool] {
        // As on the form: the tool is put back unless Shift kept it for another.
        if (const auto palette = Service<IOTAPaletteServices>(); palette && !keepTool)
            palette->SetSelectedTool(nullptr);
        FTree->viewport()->unsetCursor();
    });
    root.BeginUpdate();
    TFinally end([&root] { root.EndUpdate(); });
    if (const auto made = target->Construct(*tool->Item)) {
        root.SetRepopulateNeeded();
        root.SelectItems({made}, true);
    }
    return true;
}

bool TObjectTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTree->viewport() && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // With a button held the mouse may be dragging, and the cursor is then left alone.
        if (mouse->buttons() == Qt::NoButton)
            Guarded([&] { UpdatePaletteCursor(mouse->position().toPoint()); });
    }
    if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Carries the answer out of the guarded call. It stays false when PaletteClick does
            // not finish, and the tree then gets the click.
            bool placed = false;
            Guarded([&] {
                placed = PaletteClick(mouse->position().toPoint(), mouse->modifiers().testFlag(Qt::ShiftModifier));
            });
            if (placed)
                return true;
        }
    }
    if (watched == FTree && event->type() == QEvent::KeyPress && FRootSprig) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // The key is used up even when nothing can be deleted, so it never goes on from here
            // to another handler while a root is shown.
            if (GetEditState().Has(TEditAbility::CanDelete))
                Guarded([this] { EditAction(TEditAction::Delete); });
            return true;
        }
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            Application().HelpContext(ViewCommandHelp);
            return true;
        }
    }
    return TDockableToolbarForm::eventFilter(watched, event);
}

void TObjectTreeView::showEvent(QShowEvent* event) {
    TDockableToolbarForm::showEvent(event);
    // Selection changes were dropped while the window was hidden, so the current one is fetched
    // now.
    Guarded([this] { SyncSelect(); });
}

void TObjectTreeView::hideEvent(QHideEvent* event) {
    TDockableToolbarForm::hideEvent(event);
    // Without a root, PostRefreshMessage and TreeViewChange do nothing, so a hidden window makes
    // no rows. The next showEvent brings the root back.
    SetRootSprig(nullptr);
}

// Gives a floating window its first place. One that is docked or was restored from a desktop keeps
// the place it has.
void TObjectTreeView::DoMainFormShown() {
    TDockableToolbarForm::DoMainFormShown();
    if (LoadedFromDesktop() || IsDocked() || !tavrin::QuorvelIDE)
        return;
    const QWidget* main = tavrin::QuorvelIDE->GetMainForm();
    const QScreen* screen = main ? main->screen() : nullptr;
    if (!main || !screen)
        return;
    // Below the main window, at its left edge, two fifths of the room that is left.
    const QRect mainBounds = main->frameGeometry();
    const QRect work = screen->availableGeometry();
    const int top = mainBounds.top() + mainBounds.height();
    // QRect's bottom is the last row inside, hence the + 1. With a work area from 0 to 1079 and
    // top at 130, 948 is left; a fifth is 189 in whole numbers, and the height is 378. When the
    // main window reaches the bottom of the screen the result is not positive, and the window
    // stays where it is.
    const int height = 2 * ((work.bottom() + 1 - work.top() - top - 2) / 5);
    if (height > 0)
        SetFloatingBounds(QRect(mainBounds.left(), top, FloatingBounds().width(), height));
}

// Shows and focuses the window, unless it has the focus already. Where the menu has no
// ViewToggleFormItem, it is focused in that case too.
void TObjectTreeView::ViewObjTreeViewCommandExecute() {
    // From the window itself the command goes on to the form or unit, as F12 does.
    if (isVisible() && ContainsFocus(this) && tavrin::QuorvelIDE)
        if (QAction* toggle = FindMenuItem(tavrin::QuorvelIDE->GetMainMenu(), "ViewToggleFormItem")) {
            toggle->trigger();
            return;
        }
    FocusWindow(*this);
}

// Start-up

namespace {

// Names the function waiting for the form designer to load; 0 when there is none.
TEventBase::THandlerId ImageOffsetUse = 0;

/// The structure view shows a designed form's items with the tree's images.
void HandImagesToStructureView() {
    const auto view = Service<IOTAStructureView>();
    if (!view)
        return;
    // One offset has to serve for all kinds, so their images must lie in a row in the order of the
    // enum. If the first gets 12, the kind with the value 1 must get 13. An index that breaks the
    // row, or a negative one, ends the method before any offset is handed on.
    int offset = -1;
    for (const TSprigKind kind : {TSprigKind::Root, TSprigKind::Control, TSprigKind::Component, TSprigKind::Collection,
                                  TSprigKind::CollectionItem}) {
        const int index = view->AddIconImage(SprigIcon(kind), false);
        if (index < 0 || (offset >= 0 && index != offset + int(kind)))
            return;
        offset = offset < 0 ? index : offset;
    }
    // The structure view's rows are the form designer's, which is told once it has loaded.
    ImageOffsetUse = tavrin::WhenFormDesignerLoads(
        [offset](designer::IFormDesignerLibrary& library) { library.SetStructureImageOffset(offset); });
}

/// The command lives in the main menu, so that the window is made only when it is first shown.
QPointer<TAction> ViewCommand;

void AddViewMenuItem() {
    ViewCommand = new TAction(tavrin::QuorvelIDE->GetMainForm(),
                              {.Name = "ViewObjTreeViewCommand",
                               .Caption = "Object T&reeView",
                               .Category = "View",
                               .Icon = "view-list-tree",
                               .Hint = "View Object TreeView",
                               .Execute = [] { Window.Get().ViewObjTreeViewCommandExecute(); }});
    SetMenuItemName(ViewCommand, "ViewObjTreeViewItem");
    QMenuBar* mainMenu = tavrin::QuorvelIDE->GetMainMenu();
    // The first anchor found takes the command. When the menu has neither, it goes to the end of
    // the views menu.
    for (const char* anchor : {"ViewStructureItem", "ViewPrjMgrItem"})
        if (InsertMenuItem(mainMenu, TMenuPlace::After, anchor, ViewCommand))
            return;
    InsertMenuItem(mainMenu, TMenuPlace::LastChild, "ViewsMenu", ViewCommand);
}

void OnMainFormCreated() {
    AddViewMenuItem();
    HandImagesToStructureView();
}

// Runs when the main form goes and again from DoneObjectTreeView, so each step must bear a second
// call. The exchange leaves 0 behind, and the QPointer reads as null once the command is deleted,
// be it here or with the main form that is its parent.
void OnMainFormDestroyed() {
    tavrin::ForgetFormDesignerUse(std::exchange(ImageOffsetUse, 0));
    Window.Reset();
    delete ViewCommand.data();
}

}  // namespace

void InitObjectTreeView() {
    // The desktop gets the same single window as the menu command, since both go through
    // Window.Get(), which makes it when first asked.
    RegisterDesktopFormClass(ObjectTreeSection, ObjectTreeSection, [] { return &Window.Get(); });
    Listener.emplace();
    tavrin::MainFormCreated().Add(&*Listener, OnMainFormCreated);
    tavrin::MainFormDestroyed().Add(&*Listener, OnMainFormDestroyed);
}

void DoneObjectTreeView() {
    // The listener goes before the window, and the clean-up is then called directly, for a main
    // form that is still there.
    Listener.reset();
    UnregisterDesktopFormClass(ObjectTreeSection);
    OnMainFormDestroyed();
}

}  // namespace pellam
