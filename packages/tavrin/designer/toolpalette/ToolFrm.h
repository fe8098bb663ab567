#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PaletteAPI.h"

class QAction;
class QLineEdit;
class QToolBar;
class QToolButton;

inline namespace kiriv {
class TCategoryButtons;
struct TButtonCategory;
struct TButtonItem;
}  // namespace kiriv
inline namespace tessel {
class TLibraryModule;
}  // namespace tessel

namespace tavrin {

class TMappedComponentGroup;
class TColorSaver;
class TCategoriesPopup;
class TPaletteLoader;

/// The "Tool Palette": the palette services' tree, arranged by the user's layout, as collapsible categories of
/// buttons. A click picks a button's item as the tool that designers place, a double click or Enter runs the item,
/// typing narrows the buttons to the names that hold the text, and dragging a button moves it within the palette or
/// carries its item to any window that accepts palette items. It follows the services' notifications, reloading
/// once at the end of their outermost update.
class TToolForm : public TDockableForm {
public:
    TToolForm();
    ~TToolForm() override;

    // What the services tell it
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item);
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item);
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& item);
    /// An update of the form's own, which the end fills the palette again for.
    void BeginUpdate();
    /// An update that the services began: its end fills the palette again only if what the services hold changed.
    void BeginServicesUpdate();
    void EndUpdate();
    void Modified();
    void Destroyed();

    void LoadPalette();
    /// What a load shows of the services' items, as text: the state, each group's items, the copies, the hidden.
    std::string PaletteContent() const;
    /// Whether the item gets a button now.
    bool ShowItem(const Ref<IOTABasePaletteItem>& item);
    void DoItemExecute(TButtonItem& button);
    /// The search text, in lower case; empty ends the search.
    void SetCurrentFilter(const std::string& text);
    void RemoveCurrentFilter();
    const std::string& CurrentFilter() const { return FCurrentFilter; }

    /// Drags the item out of the control, which takes part as a drop target; so does every registered acceptor,
    /// for items that know how to be dropped on them. Returns when the drag has ended: true when the item was dropped
    /// on a window other than the control.
    static bool BeginOleDrag(TCategoryButtons* buttons, const Ref<IOTABasePaletteItem>& item, QWidget* control);
    void BeginOleDrag();

    void LoadOptions();
    void SaveOptions();
    void LoadInitialOptions();
    void SaveLayoutMapping();
    void UpdateLayout();
    void SetFullWidth(bool on);
    void SetButtonSize(int height);
    void SetVerticalCaptions(bool on);
    void SetVerticalFlowLayout(bool on);
    void LockPalette(bool locked);
    /// Switched on, opening a category closes the others, and every category but the current one closes at once.
    void SetAutoCollapse(bool on);
    void PaletteOptionsChanged();
    /// Runs the first start's setup again: the first colour scheme's colours and the default options.
    void SetupDefaultPalette();
    /// Shows the list of categories below the Categories button, or hides it when it shows.
    void PopupCategories();
    void HidePopups();
    /// Null until the list was first shown.
    TCategoriesPopup* CategoriesPopup() const { return FCategoriesPopup; }
    /// The colours that the categories were given.
    TColorSaver& CategoryColors() const { return *FCategoryColors; }

    // Editing the palette on the palette: its context menu, categories and buttons
    /// Fills the context menu for the place under the mouse, in the palette's viewport.
    void PreparePaletteMenu(QPoint viewportPoint);
    TMenu& PaletteMenu() const { return *popPalette; }
    /// Answers false when there is nothing to rename; throws for a name that another category has.
    bool RenameCategory(TButtonCategory& category, const std::string& newName);
    void AddCategoryCollapsedState(TButtonCategory& category);
    void AutoCollapseOtherCategories(TButtonCategory& category);

    TCategoryButtons& Palette() const { return *FPalette; }
    QLineEdit& FilterEdit() const { return *FFilterEdit; }
    TMappedComponentGroup& Layout() const { return *FCurrentLayout; }
    bool ToolLocked() const { return FToolLocked; }

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

    /// The command of the View menu that brings the window forward.
    TAction* const ViewToolPaletteCommand;
    /// The palette's own commands, which the IDE search offers too.
    TActionList* const actnlstPalette;
    /// The arrow: no tool is picked.
    TAction* const actnSelector;
    /// Shows the list of categories.
    TAction* const actnToolsBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The search ends for the palette's items; the box keeps its text.
    void DropCurrentFilter();
    void CreatePaletteMenu();
    void NewCategoryExecute();
    void HideButtonExecute();
    void DeleteButtonExecute();
    void RemoveCategoryExecute();
    void RenameCategoryExecute();
    void CollapseAllExecute(bool collapse);
    void AutoCollapseExecute();
    void LockUnlockExecute();
    void ResetPaletteExecute();
    void OptionsExecute();
    void UnhideButton(const std::string& id);
    void UnhideAllInAGroup(const std::string& groupName);
    void UnhideAllButtons();
    void PaletteButtonCopied(TButtonItem& source, TButtonItem& copy);
    void PaletteReorderCategory(TButtonCategory& source, TButtonCategory* target);
    bool PaletteEdited(TButtonCategory& category, std::string caption);
    void FindIndexesInGroup(IOTAPaletteGroup& group, const Ref<IOTABasePaletteItem>& item, int& targetIndex,
                            int& itemIndex, const Ref<IOTABasePaletteItem>& target);
    void ToolFormModuleUnloaded(const TLibraryModule& module);
    /// Answers whether it showed the help of the selected item.
    bool FormHelp();
    void PaletteButtonClicked(TButtonItem& button, Qt::KeyboardModifiers modifiers);
    /// The form in front takes the keys and the Edit menu, as after a drop from the palette, so that Delete, Undo,
    /// Cut and Copy act on what was placed.
    void FocusActiveDesigner();
    void PaletteSelectedItemChange(TButtonItem* button);
    void PaletteSelectedCategoryChange(TButtonCategory* category);
    void PaletteCategoryCollapse(TButtonCategory& category);
    bool PaletteKeyDown(QKeyEvent& event);
    bool PaletteKeyPress(const QString& text);
    void PaletteReorderButton(TButtonItem& button, TButtonCategory& target, int index);
    void PaletteDrawText(TButtonItem& button, QPainter& painter, QRect rect);
    int PaletteDrawIcon(TButtonItem& button, QPainter& painter, QRect rect);
    bool FilterEditKeyDown(QKeyEvent& event);
    void SelectorExecute();
    void ViewToolPaletteCommandExecute();
    std::string ButtonItemId(const TButtonItem* button) const;
    TButtonItem* AddButton(const Ref<IOTAPaletteGroup>& mapped, const Ref<IOTABasePaletteItem>& item, int groupIndex,
                           int itemIndex);
    void RecordCollapsedStates();
    void DeleteButton(TButtonItem* button);
    /// Before the palette's buttons go: nothing may point at them after.
    void ForgetButtons();
    /// The caption edit that the reload waited for is over.
    void EditEnded();
    /// After an update's reload: the tool picked as it began is picked again while the palette still shows it.
    void RepickTool();
    /// As an update begins: the ids of the items that a search typed while it goes on may show.
    void RecordItemsInUpdate();
    /// Where the keys were as an update ended: the selected header, or the focused button, by caption and item id.
    struct TKeyPlace {
        std::string Category;
        std::string Focused;
    };
    /// After an update's reload, filtered or not: the keys go on from the place that they had reached.
    void RestoreKeyPlace(const TKeyPlace& place);
    TButtonItem* FindButton(std::string_view itemId) const;
    /// Empty while a button is selected, or nothing.
    std::string SelectedCategoryCaption() const;

    QToolBar* FToolBar;
    QToolButton* FSelectorButton;
    QLineEdit* FFilterEdit;
    /// Shown while the search box holds text.
    QAction* FClearFilter;
    TCategoryButtons* FPalette;
    TMenu* popPalette = nullptr;
    QAction* mnuSeperatorTop = nullptr;
    QAction* mnuSeperatorBottom = nullptr;
    TMenu* mnuShowButton = nullptr;
    /// What the context menu was opened over; cleared when a command takes it away.
    TButtonCategory* FMouseOverCategory = nullptr;
    TButtonItem* FMouseOverButton = nullptr;
    bool FCollapsingAll = false;
    /// Where the right click that opens the menu hit, in the palette's viewport.
    std::optional<QPoint> FMenuPoint;

    Ref<class TToolFormNotifier> FNotifier;
    Ref<IOTAPaletteServices> FPalServices;
    TNotifierSlot<IOTAPaletteServices> FNotifierSlot;
    Ref<IOTAPaletteGroup> FComponentsGroup;
    Ref<TMappedComponentGroup> FCurrentLayout;
    std::unique_ptr<TColorSaver> FCategoryColors;
    std::unique_ptr<TPaletteLoader> FPaletteLoader;
    TCategoriesPopup* FCategoriesPopup = nullptr;
    QToolButton* FCategoriesButton;
    /// The list of categories was never sized: its stored size is not used.
    bool FFirstPopup = true;
    int FUpdateCount = 0;
    /// Whether the update's end fills the palette again whatever the services hold.
    bool FReloadAtEnd = false;
    /// What the services held at the last load, in `PaletteContent`'s terms; empty until one shows it all.
    std::string FLoadedContent;
    std::string FLastFocusedItem;
    std::string FLastSelectedItem;
    std::string FLastSelectedCategory;
    /// The tool that was picked as an update began, and whether for several drops: picked again once it ends.
    std::string FPickedInUpdate;
    bool FLockedInUpdate = false;
    /// The ids of the items that were there as the update began.
    std::set<std::string> FItemsInUpdate;
    std::map<std::string, int> FSavedScrollPos;
    std::string FLastPaletteState;
    bool FLoading = false;
    std::string FCurrentFilter;
    /// The search box's text as an update began, whose search the palette shows again once it ends.
    QString FFilterInUpdate;
    bool FSettingFilter = false;
    bool FRestoreNotShowingCaptions = false;
    QElapsedTimer FLastClickTime;
    TButtonItem* FLastClickedButton = nullptr;
    TStringList FCollapsedCats;
    /// The recently used items' ids, kept as stored.
    TStringList FMRUHistory;
    bool FPaletteLocked = false;
    bool FToolLocked = false;
    bool FEndingUpdate = false;
    /// The services unpick the tool while an update goes on.
    bool FUnpickingInUpdate = false;
    bool FLayoutMappingDirty = false;
    /// The caption edit whose end the update's reload waits for.
    QPointer<QLineEdit> FAwaitedEdit;
    QMetaObject::Connection FAwaitedEditGone;
    bool FPersistentFilter = false;
    bool FKeepDesignerItems = false;
    bool FInHelpRequest = false;
    int FIDEInsightActionListIndex = -1;
};

/// The drop targets of one drag of a palette item: the source control, and for an item that knows how to be dropped
/// on acceptors, every registered acceptor's window. They take part for as long as the object lives.
class TPaletteDragTargets {
public:
    TPaletteDragTargets(const Ref<IOTABasePaletteItem>& item, QWidget& control);
    ~TPaletteDragTargets();
    TPaletteDragTargets(const TPaletteDragTargets&) = delete;
    TPaletteDragTargets& operator=(const TPaletteDragTargets&) = delete;

private:
    QPointer<QWidget> FControl;
    bool FControlHadDrops;
    std::vector<std::unique_ptr<QObject>> FTargets;
};

/// Null while the IDE has no main window.
TToolForm* ToolForm();

inline constexpr char ToolFormMappingSection[] = "ToolForm\\Mapping";
/// The category that shows what was used last; nothing is moved into it or out of it by hand.
inline constexpr char MostRecentlyUsedCategory[] = "Most Recently Used";

void InitToolFrm();
void DoneToolFrm();

}  // namespace tavrin
