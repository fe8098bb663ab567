#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "caddow/ActnManModel.h"
#include "plugin-api/EditHandler.h"
#include "ui/Forms.h"

class QAction;
class QCheckBox;
class QDropEvent;
class QListWidget;
class QMenu;
class QMimeData;
class QTabWidget;
class QToolButton;

/// The action manager editor: a tool window beside the designer that lists one manager's actions by category,
/// its tool bars with their items, and the options its bars share, and changes them through the designer. Its list
/// selection follows the designer's and the designer's follows it.
namespace caddow {

class TEditorNotification;

class TCustomizeActnEditDesigner : public TForm, public IEditHandler {
public:
    TCustomizeActnEditDesigner(Ref<IDesigner> designer, Ref<IDesignComponent> manager);
    ~TCustomizeActnEditDesigner() override;

    const Ref<IDesigner>& Designer() const { return FModel.Designer(); }
    const Ref<IDesignComponent>& Manager() const { return FModel.Manager(); }
    TActionManagerModel& Model() { return FModel; }

    /// Refills the lists from the form, keeping what was selected where it still is.
    void UpdateView();
    /// Shows the action's category and selects its row.
    void FocusAction(const Ref<IDesignComponent>& action);
    /// The designer's selection: the selected actions, the selected bar, or the manager.
    void PushSelection();
    /// Selects the rows of the designer's selected actions.
    void TakeSelection();
    void UpdateCaption();
    void SetCommonActionClass(std::string_view className);

    // The commands, as the buttons and the keys run them.
    void NewAction();
    void NewCommonAction();
    /// Asks for standard action classes and makes one action of each.
    void NewStdAction();
    void RemoveAction();
    void MoveUp();
    void MoveDown();
    void SelectAll();
    void CopyActions();
    void CutActions();
    void PasteActions();
    /// What the designer pasted joins the manager, at place in its order when it is not -1, and is selected.
    void TakePasted(int place);
    void NewToolBar();
    void DeleteToolBar();
    /// Drops actions on a category row: they take its category.
    void MoveToCategory(const std::vector<Ref<IDesignComponent>>& actions, int categoryRow);
    /// Adds an item for each action to the bar of the row.
    void AddToBar(const std::vector<Ref<IDesignComponent>>& actions, int barRow);

    /// The selected rows of the action list, in order.
    std::vector<int> SelectedRows() const;
    std::vector<Ref<IDesignComponent>> SelectedActions() const;

    /// The designer closed or the manager went: the window closes and goes.
    void Release();
    /// The form changed: the lists follow, and with them the selection when the change was this designer's.
    void ItemsModified(const Ref<IDesigner>& designer);
    /// Moves the keyboard to the Object Inspector, as Enter in the window does.
    void ActivateInspector();

    // The Edit menu while the window is active: the selected actions are cut, copied, pasted and deleted.
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TEditorNotification;

    void BuildActionsPage(QWidget* page);
    void BuildToolbarsPage(QWidget* page);
    void BuildOptionsPage(QWidget* page);
    void UpdateCommands();
    void UpdateBarItems();
    /// Moves the selected rows a place with the model's move; they stay selected.
    void MoveSelected(void (TActionManagerModel::*move)(const std::vector<int>& selected));
    void CategoryClicked();
    void ActionsClicked();
    void SaveSettings();
    void RestoreSettings();
    /// The actions that a drag from the action list carries, by the names its rows show; empty for any other drag.
    std::vector<Ref<IDesignComponent>> DraggedActions(const QMimeData* data) const;
    bool FromActionList(const QDropEvent& drag) const;

    TActionManagerModel FModel;
    std::vector<TActionRow> FRows;
    std::vector<Ref<IDesignComponent>> FBars;
    /// The items of the chosen bar, each dragged as that bar's item.
    class TBarItemsList;
    std::string FCommonActionClass = "TAction";
    /// The actions last handed to the designer as its selection.
    std::vector<Ref<IDesignComponent>> FItemIDList;
    int FStateLock = 0, FUpdateCount = 0;
    bool FSelectionError = false, FPushPending = false;
    /// The pastes that wait for another program's contents.
    int FPastesWaiting = 0;
    Ref<TEditorNotification> FNotification;
    int FNotificationIndex = -1;

    QTabWidget* FTabs = nullptr;
    QListWidget *FCategories = nullptr, *FActions = nullptr, *FBarList = nullptr, *FBarItems = nullptr;
    QCheckBox *FShowHints = nullptr, *FShowShortCuts = nullptr, *FShowBar = nullptr;
    QAction *FNewAction = nullptr, *FNewCommonAction = nullptr, *FNewStdAction = nullptr, *FRemoveAction = nullptr,
            *FMoveUp = nullptr, *FMoveDown = nullptr, *FSelectAll = nullptr, *FCut = nullptr, *FCopy = nullptr,
            *FPaste = nullptr;
    QPushButton *FNewBar = nullptr, *FDeleteBar = nullptr;
};

/// Opens the editor of the manager, or brings the one that is open to the front. Answers null when it cannot be
/// made; the error was shown then.
TCustomizeActnEditDesigner* ShowActionManagerDesigner(const Ref<IDesigner>& designer,
                                                      const Ref<IDesignComponent>& manager);
/// The editors that are open, oldest first.
std::vector<TCustomizeActnEditDesigner*> OpenActionManagerEditors();
/// Closes them all, as the package does when it unloads.
void CloseActionManagerEditors();

/// The settings of the editor's window, below the IDE's base key.
inline constexpr char sCustomizeActionsEditorKey[] = "Property Editors\\Customize Actions Editor";
/// The caption of the editor of Form1.ActionManager1: "Editing Form1.ActionManager1".
inline constexpr char sActionListEditorCaption[] = "Editing %s%s%s";
inline constexpr char sDeleteToolbar[] = "Delete toolbar %s?";

}  // namespace caddow
