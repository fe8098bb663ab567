/*
 * Builds and runs the window that edits an action manager, with a page each for tool bars, actions
 * and options. UpdateView reads everything from FModel into FBars, FRows and the list boxes, so
 * list rows are indexes into those vectors. The user's selection goes out to the designer in
 * PushSelection, and the designer's changes come back through TEditorNotification to
 * ItemsModified. FStateLock is raised while code fills widgets, so that their signals are not
 * taken for the user's; FUpdateCount holds off refreshes during the window's own changes.
 * Editors() tracks the open windows, one for a designer and manager pair.
 */
#include "caddow/CustomizeActnEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <utility>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "caddow/ActnBandDrag.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace caddow {

// A list whose drag data also tells which bar an item comes from and its row there. The bar's name
// is asked for through a callback at the time of the drag, because the chosen bar changes during
// the list's life.
class TCustomizeActnEditDesigner::TBarItemsList : public QListWidget {
public:
    explicit TBarItemsList(std::function<std::string()> barName) : FBarName(std::move(barName)) {}

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    std::function<std::string()> FBarName;
};

namespace {

constexpr char EditorClassName[] = "TCustomizeActnEditDesigner";
constexpr int HelpContext = 12100;
/// The IDE's command that shows the Object Inspector and gives it the keyboard.
constexpr char ViewInspectorCommand[] = "ViewObjInspCommand";

// The pointers turn null by themselves when a window is destroyed, so those who walk the list test
// each entry before use.
std::vector<QPointer<TCustomizeActnEditDesigner>>& Editors() {
    static std::vector<QPointer<TCustomizeActnEditDesigner>> editors;
    return editors;
}

/// The settings of the editor's window, or none where the IDE has no settings (a test without services).
std::unique_ptr<TRegistryIniFile> EditorSettings() {
    const auto services = Service<IOTAServices>();
    if (!services)
        return nullptr;
    return std::make_unique<TRegistryIniFile>(JoinKey(services->GetBaseRegistryKey(), sCustomizeActionsEditorKey));
}

// Makes a command that the menus, buttons and context menus can share, so that enabling or
// disabling it in one place shows in all of them.
QAction* Command(QWidget* owner, std::string_view name, std::string_view caption, std::string_view hint,
                 QKeySequence key = {}) {
    auto* action = new QAction(ToQt(caption), owner);
    action->setObjectName(ToQt(name));
    if (!hint.empty()) {
        // The hint holds a short and a long text around a bar: "Delete|Delete selected actions"
        // gives the tool tip "Delete" and the status text "Delete selected actions". Without a bar
        // the whole hint serves as both.
        const size_t bar = hint.find('|');
        action->setToolTip(ToQt(hint.substr(0, bar)));
        action->setStatusTip(ToQt(bar == std::string_view::npos ? hint : hint.substr(bar + 1)));
    }
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The key works while the owner or one of its children has the focus, and so does not take
        // the same key from the IDE's other windows.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // A shortcut needs its action attached to a widget; this keeps the key working for commands
    // that also stand in menus which are closed.
    owner->addAction(action);
    return action;
}

/// "Action" for "TAction": the class name as a command names it.
std::string ShortClassName(std::string_view className) {
    // A lone "T" is left as it is, so that the name does not become empty.
    if (className.size() > 1 && (className[0] == 'T' || className[0] == 't'))
        className.remove_prefix(1);
    return std::string(className);
}

}  // namespace

/// What the editor hears of the designers.
class TEditorNotification : public IDesignWindow {
public:
    explicit TEditorNotification(TCustomizeActnEditDesigner* editor) : FEditor(editor) {}

    // FHidden is set just when the window was visible, so WindowShow does not bring back a window
    // that was already out of sight.
    void WindowHide() override {
        if (FEditor && FEditor->isVisible()) {
            FHidden = true;
            FEditor->hide();
        }
    }
    void WindowShow() override {
        // The exchange clears the flag as it reads it, so one hide is answered by at most one
        // show.
        if (FEditor && std::exchange(FHidden, false) && !FEditor->isVisible())
            FEditor->show();
    }

    void ItemDeleted(const Ref<IDesigner>&, const Ref<IDesignComponent>& item) override {
        if (!FEditor || !item)
            return;
        // Without its manager the editor has nothing to edit, so the window goes. Any other
        // deleted component just leaves the remembered selection, which must not hand it to the
        // designer again.
        if (item.Get() == FEditor->Manager().Get()) {
            FEditor->Release();
            return;
        }
        std::erase_if(FItems(), [&](const Ref<IDesignComponent>& each) { return each.Get() == item.Get(); });
    }
    void DesignerClosed(const Ref<IDesigner>& designer, bool) override {
        if (FEditor && designer.Get() == FEditor->Designer().Get())
            FEditor->Release();
    }
    void ItemsModified(const Ref<IDesigner>& designer) override {
        if (FEditor)
            FEditor->ItemsModified(designer);
    }

    std::vector<Ref<IDesignComponent>>& FItems() { return FEditor->FItemIDList; }
    // Set to null by Release and by the window's destructor. The designers may hold this object
    // longer than the window lives, so the handlers test it first.
    QPointer<TCustomizeActnEditDesigner> FEditor;
    /// Hidden while a program runs, to show again when it ends.
    bool FHidden = false;
};

TCustomizeActnEditDesigner::TCustomizeActnEditDesigner(Ref<IDesigner> designer, Ref<IDesignComponent> manager)
    : TForm({}, nullptr), FModel(std::move(designer), std::move(manager)) {
    setObjectName(EditorClassName);
    // Closing destroys the window, so the next call of ShowActionManagerDesigner builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool);
    setProperty("HelpContext", HelpContext);

    auto* toolbars = new QWidget;
    auto* actions = new QWidget;
    auto* options = new QWidget;
    BuildToolbarsPage(toolbars);
    BuildActionsPage(actions);
    BuildOptionsPage(options);
    FTabs = Tabs("Tabs", {{"&Toolbars", toolbars}, {"&Actions", actions}, {"&Options", options}});
    // The starting page is chosen before currentChanged is connected, so opening the window does
    // not push a selection to the designer.
    FTabs->setCurrentIndex(1);
    // Actions dragged from their page reach the tool bars over the page's tab.
    FTabs->tabBar()->setChangeCurrentOnDrag(true);
    FTabs->tabBar()->setAcceptDrops(true);
    auto* closeButton = Button("CloseButton", "Close", [this] { close(); });
    SetBody(Column{FTabs, Row{Stretch(), closeButton}});
    setTabOrder(FCategories, FActions);
    Connect(FTabs, &QTabWidget::currentChanged, this, [this](int) { PushSelection(); });

    resize(440, 420);
    FNotification = New<TEditorNotification>(this);
    // Registered after the pages are built, because a notification can lead to UpdateView, which
    // uses their widgets.
    FNotificationIndex = RegisterDesignNotification(FNotification);
    Editors().emplace_back(this);
}

TCustomizeActnEditDesigner::~TCustomizeActnEditDesigner() {
    // The notification's own pointer would turn null only later, in the base class's destructor,
    // so it is cut here while the window is still whole.
    if (FNotification)
        FNotification->FEditor = nullptr;
    UnregisterDesignNotification(FNotificationIndex);
    // The entry still points to this window at this stage, so it is compared as well as tested for
    // null.
    std::erase_if(Editors(), [this](const auto& editor) { return !editor || editor.data() == this; });
}

// The commands are made first, since SetCommonActionClass and the tool bar, menu and list below
// use them.
void TCustomizeActnEditDesigner::BuildActionsPage(QWidget* page) {
    FNewAction = Command(this, "NewAction", "Ne&w Action", "New Action|Create new action", Qt::Key_Insert);
    // Caption and hints are empty here; SetCommonActionClass fills them in from the class name.
    FNewCommonAction = Command(this, "NewCommonAction", "", "", QKeySequence(Qt::ALT | Qt::Key_Insert));
    FNewStdAction =
        Command(this, "NewStdAction", "New &Standard Action...", "New Standard Action|Create new actions from list",
                QKeySequence(Qt::CTRL | Qt::Key_Insert));
    FRemoveAction = Command(this, "RemoveAction", "&Delete", "Delete|Delete selected actions", Qt::Key_Delete);
    FMoveUp = Command(this, "MoveUp", "Move &Up", "Move Up|Move selected upwards", QKeySequence(Qt::CTRL | Qt::Key_Up));
    FMoveDown = Command(this, "MoveDown", "Move Dow&n", "Move Down|Move selected downwards",
                        QKeySequence(Qt::CTRL | Qt::Key_Down));
    FSelectAll = Command(this, "SelectAllAction", "Select &All", "Select All|Selects all actions");
    FCut = Command(this, "CutAction", "Cu&t", "", QKeySequence(Qt::CTRL | Qt::Key_X));
    FCopy = Command(this, "CopyAction", "&Copy", "", QKeySequence(Qt::CTRL | Qt::Key_C));
    FPaste = Command(this, "PasteAction", "&Paste", "", QKeySequence(Qt::CTRL | Qt::Key_V));
    // Another program's formats are told after it takes the clipboard, which may be while the editor is open.
    ClipboardTextKnown().Add(this, [this] { FPaste->setEnabled(Designer()->CanPaste()); });
    Connect(FNewAction, &QAction::triggered, this, [this](bool) { NewAction(); });
    Connect(FNewCommonAction, &QAction::triggered, this, [this](bool) { NewCommonAction(); });
    Connect(FNewStdAction, &QAction::triggered, this, [this](bool) { NewStdAction(); });
    Connect(FRemoveAction, &QAction::triggered, this, [this](bool) { RemoveAction(); });
    Connect(FMoveUp, &QAction::triggered, this, [this](bool) { MoveUp(); });
    Connect(FMoveDown, &QAction::triggered, this, [this](bool) { MoveDown(); });
    Connect(FSelectAll, &QAction::triggered, this, [this](bool) { SelectAll(); });
    Connect(FCut, &QAction::triggered, this, [this](bool) { CutActions(); });
    Connect(FCopy, &QAction::triggered, this, [this](bool) { CopyActions(); });
    Connect(FPaste, &QAction::triggered, this, [this](bool) { PasteActions(); });
    SetCommonActionClass("TAction");

    auto* bar = new QToolBar;
    bar->setObjectName("ActionsToolbar");
    auto* newButton = new QToolButton;
    newButton->setObjectName("NewActionButton");
    newButton->setDefaultAction(FNewAction);
    auto* newMenu = new QMenu(newButton);
    newMenu->setObjectName("NewActionMenu");
    newMenu->addActions({FNewAction, FNewCommonAction, FNewStdAction});
    // Set when the menu opens, so the highlighted entry is the one that the button would run at
    // that moment.
    Connect(newMenu, &QMenu::aboutToShow, newMenu,
            [newMenu, newButton] { newMenu->setDefaultAction(newButton->defaultAction()); });
    newButton->setMenu(newMenu);
    newButton->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(newButton);
    bar->addAction(FRemoveAction);
    bar->addSeparator();
    bar->addActions({FMoveUp, FMoveDown});

    FCategories = ListBox("CatList");
    FCategories->setAcceptDrops(true);
    // A category dragged onto a bar on the form brings its actions.
    FCategories->setDragEnabled(true);
    // Item views receive drag and drop events on their viewport, so the filter sits there and not
    // on the list.
    FCategories->viewport()->installEventFilter(this);
    FActions = ListBox("ActionsList");
    FActions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FActions->setDragEnabled(true);
    FActions->setDragDropMode(QAbstractItemView::DragOnly);
    FActions->setContextMenuPolicy(Qt::ActionsContextMenu);
    FActions->addActions({FNewAction, FNewCommonAction, FNewStdAction});
    auto addSeparator = [this] {
        auto* separator = new QAction(FActions);
        separator->setSeparator(true);
        FActions->addAction(separator);
    };
    addSeparator();
    FActions->addActions({FMoveUp, FMoveDown});
    addSeparator();
    FActions->addActions({FCut, FCopy, FPaste, FRemoveAction, FSelectAll});
    FActions->installEventFilter(this);
    Connect(FCategories, &QListWidget::itemSelectionChanged, this, [this] { CategoryClicked(); });
    Connect(FActions, &QListWidget::itemSelectionChanged, this, [this] { ActionsClicked(); });
    // With an extended selection a double click says nothing clear about several actions, so the
    // component's editor opens for exactly one.
    Connect(FActions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        const auto selected = SelectedActions();
        if (selected.size() == 1)
            if (auto editor = Designer()->GetComponentEditor(selected.front()))
                editor->Edit();
    });
    SetLayout(page, Column{bar, Row{Column{"Cate&gories:", FCategories}, Stretch(Column{"Act&ions:", FActions}, 2)}});
}

void TCustomizeActnEditDesigner::BuildToolbarsPage(QWidget* page) {
    FBarList = ListBox("ActionBarList");
    FBarList->setAcceptDrops(true);
    FBarList->viewport()->installEventFilter(this);
    FBarItems = new TBarItemsList([this] {
        const int bar = FBarList->currentRow();
        // The list may have no current row, or FBars may be out of step with it during a refresh;
        // an empty name then tells mimeData to add nothing.
        return bar >= 0 && bar < static_cast<int>(FBars.size()) && FBars[bar] ? FBars[bar]->GetName() : std::string();
    });
    SetComponentName(FBarItems, "BarItemsList");
    FBarItems->setAcceptDrops(true);
    // An item dragged onto a bar on the form moves there.
    FBarItems->setDragEnabled(true);
    FBarItems->viewport()->installEventFilter(this);
    // Keys arrive at the list itself and drags at its viewport, so both are watched.
    FBarItems->installEventFilter(this);
    FNewBar = Button("NewActn", "&New...", [this] { NewToolBar(); });
    FDeleteBar = Button("DeleteActn", "&Delete", [this] { DeleteToolBar(); });
    FShowBar = CheckBox("ShowBarCheck", "&Visible");
    // The box also toggles when UpdateBarItems shows another bar's state. The lock tells that
    // apart from a click, which alone may write to the bar.
    Connect(FShowBar, &QCheckBox::toggled, this, [this](bool on) {
        const int bar = FBarList->currentRow();
        if (FStateLock > 0 || bar < 0 || bar >= static_cast<int>(FBars.size()))
            return;
        Guarded([&] {
            // Raised for the length of this change, so that a notification that arrives meanwhile
            // leaves the lists alone in ItemsModified.
            TScopedValue update(FUpdateCount, FUpdateCount + 1);
            FBars[bar]->SetPropValue("Visible", on ? "True" : "False");
            Designer()->Modified();
        });
    });
    // The bar's items and the commands follow any change of row, but the designer's selection
    // follows just when no refresh or change of the window's own is running.
    Connect(FBarList, &QListWidget::itemSelectionChanged, this, [this] {
        UpdateBarItems();
        UpdateCommands();
        if (FStateLock == 0 && FUpdateCount == 0)
            PushSelection();
    });
    Connect(FBarItems, &QListWidget::currentRowChanged, this, [this](int row) {
        // The item has the keys of the bar, in the designer as here.
        const int bar = FBarList->currentRow();
        if (FStateLock > 0 || row < 0 || bar < 0 || bar >= static_cast<int>(FBars.size()))
            return;
        // The focused item is shared with the designer, so a click here also decides which item
        // the keys act on there.
        if (TItemFocus* focus = FocusedItem()) {
            focus->Designer = Designer().Get();
            focus->Bar = FBars[bar]->GetName();
            focus->Index = row;
        }
    });
    SetLayout(page, Column{Row{Column{"Tool&bars:", FBarList}, Column{FNewBar, FDeleteBar, FShowBar, Stretch()}},
                           "Ite&ms (drop actions here; Ctrl+Left and Ctrl+Right move them):", FBarItems});
}

void TCustomizeActnEditDesigner::BuildOptionsPage(QWidget* page) {
    FShowHints = CheckBox("ShowHintsCheck", "Show &tips on toolbars");
    FShowShortCuts = CheckBox("ShowShortCutsCheck", "Show &shortcut keys in tips");
    // The lambda keeps the bare pointer to the property's name, which has to outlive the check
    // box; the string literals passed below do.
    auto option = [this](QCheckBox* box, const char* property) {
        Connect(box, &QCheckBox::toggled, this, [this, property](bool on) {
            // UpdateView sets the boxes from the manager's values; without this test that would
            // write the values back and mark the form modified.
            if (FStateLock > 0)
                return;
            Manager()->SetPropValue(property, on ? "True" : "False");
            Designer()->Modified();
        });
    };
    option(FShowHints, "ShowHints");
    option(FShowShortCuts, "ShowShortCutsInTips");
    SetLayout(page, Column{FShowHints, FShowShortCuts, Stretch()});
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

void TCustomizeActnEditDesigner::UpdateView() {
    // Held to the end of the method, because clearing and filling the lists makes them signal
    // changes that the user did not make.
    TScopedValue lock(FStateLock, FStateLock + 1);
    // The bars and the options.
    const int barRow = FBarList->currentRow();
    FBars = FModel.ToolBars();
    FBarList->clear();
    for (const auto& bar : FBars)
        FBarList->addItem(ToQt(bar->GetName()));
    // Keeps the row where it can. With row 2 chosen of three bars and one bar gone, the limit is 1
    // and the last bar is chosen; with no row chosen, -1 becomes 0.
    if (!FBars.empty())
        FBarList->setCurrentRow(std::clamp(barRow, 0, static_cast<int>(FBars.size()) - 1));
    // Called directly because a list without bars signals no new row, yet the old bar's items must
    // still go.
    UpdateBarItems();
    FShowHints->setChecked(SameText(Manager()->GetPropValue("ShowHints"), "True"));
    FShowShortCuts->setChecked(SameText(Manager()->GetPropValue("ShowShortCutsInTips"), "True"));

    // The categories, with the filter's row chosen.
    const TStrings categories = FModel.CategoryRows();
    TStrings shown;
    for (int i = 0; i < FCategories->count(); ++i)
        shown.push_back(FromQt(FCategories->item(i)->text()));
    // The list is rebuilt just when its texts differ, which spares it a needless loss of scroll
    // position and current row.
    if (shown != categories) {
        FCategories->clear();
        for (const auto& row : categories)
            FCategories->addItem(ToQt(row));
    }
    // FilterRow may reset the filter when its category has gone, so this comes before Rows() is
    // read below.
    FCategories->setCurrentRow(FModel.FilterRow());

    // The actions: kept when the same names stand in the same order.
    std::set<const IDesignComponent*> selected;
    // The selected actions are collected before FRows is replaced, since SelectedActions looks up
    // the list's rows in the old FRows.
    for (const auto& action : SelectedActions())
        selected.insert(action.Get());
    FRows = FModel.Rows();
    TStrings names, current;
    for (const auto& row : FRows)
        names.push_back(row.Name);
    for (int i = 0; i < FActions->count(); ++i)
        current.push_back(FromQt(FActions->item(i)->text()));
    if (names != current || names.empty()) {
        FActions->clear();
        for (size_t i = 0; i < FRows.size(); ++i) {
            FActions->addItem(ToQt(FRows[i].Name));
            // The selection is restored by the component and not by row or name, so it survives a
            // rename or a move.
            if (selected.contains(FRows[i].Action.Get()))
                FActions->item(static_cast<int>(i))->setSelected(true);
        }
    }
    UpdateCommands();
}

void TCustomizeActnEditDesigner::UpdateBarItems() {
    TScopedValue lock(FStateLock, FStateLock + 1);
    // Read before the list is cleared, which loses the current row.
    const int row = FBarItems->currentRow();
    FBarItems->clear();
    const int bar = FBarList->currentRow();
    const bool hasBar = bar >= 0 && bar < static_cast<int>(FBars.size());
    FShowBar->setEnabled(hasBar);
    // Anything but the text "False" counts as visible, including a bar whose Visible value is
    // empty.
    FShowBar->setChecked(hasBar && !SameText(FBars[bar]->GetPropValue("Visible"), "False"));
    if (!hasBar)
        return;
    // A bar whose items cannot be read shows an empty list instead of stopping the refresh of the
    // whole window.
    try {
        for (const auto& caption : TBarItems(Designer(), FBars[bar]).Captions())
            FBarItems->addItem(ToQt(caption));
    } catch (const Exception&) {
        return;
    }
    // The designer's focused item wins over the old row when it is on this bar, so that an item
    // moved by key stays chosen at its new place.
    const int wanted = HoldsItemFocus(Designer().Get(), FBars[bar]->GetName()) ? FocusedItem()->Index : row;
    if (wanted >= 0 && wanted < FBarItems->count())
        FBarItems->setCurrentRow(wanted);
}

// Sets the shared commands from the current selection, so it must run after a change to the
// selection or to the lists.
void TCustomizeActnEditDesigner::UpdateCommands() {
    const auto rows = SelectedRows();
    const int own = static_cast<int>(FModel.ActionsOf(Manager()->GetName()).size());
    const bool some = !rows.empty();
    FRemoveAction->setEnabled(some);
    FCut->setEnabled(some);
    FCopy->setEnabled(some);
    FPaste->setEnabled(Designer()->CanPaste());
    const bool movable = some && static_cast<int>(rows.size()) < std::max(own, static_cast<int>(FRows.size()));
    FMoveUp->setEnabled(movable);
    FMoveDown->setEnabled(movable);
    FSelectAll->setEnabled(FActions->count() > 0);
    FDeleteBar->setEnabled(FBarList->currentRow() >= 0);
}

void TCustomizeActnEditDesigner::UpdateCaption() {
    const auto root = Designer()->GetRootComponent();
    const std::string caption =
        root ? Format(sActionListEditorCaption, root->GetName(), ".", Manager()->GetName()) : std::string();
    // The title is compared first, because this runs after each notified change and most changes
    // leave the names alone.
    if (FromQt(windowTitle()) != caption)
        setWindowTitle(ToQt(caption));
}

void TCustomizeActnEditDesigner::CategoryClicked() {
    if (FStateLock > 0)
        return;
    const auto* item = FCategories->currentItem();
    FModel.ChooseCategoryRow(item ? FromQt(item->text()) : std::string());
    UpdateView();
}

// The commands follow at once, but the designer hears of the selection later. FPushPending merges
// the many signals of one gesture, such as a range selection, into a single push.
void TCustomizeActnEditDesigner::ActionsClicked() {
    UpdateCommands();
    if (FUpdateCount > 0 || FStateLock > 0 || FPushPending)
        return;
    // The push waits until the click is over, and until any update that runs has ended.
    FPushPending = true;
    std::function<void()> push = [this, guard = QPointer(this)]() mutable {
        if (!guard)
            return;
        // Still busy: another round is queued and the flag is cleared, because ActionsClicked
        // returns at once while a push counts as pending.
        if (FUpdateCount > 0 || FStateLock > 0) {
            QTimer::singleShot(0, this, [this] { ActionsClicked(); });
            FPushPending = false;
            return;
        }
        FPushPending = false;
        PushSelection();
    };
    // The timer has the window as its context, so it does not fire once the window is destroyed.
    QTimer::singleShot(0, this, [push]() mutable { Guarded(push); });
}

std::vector<int> TCustomizeActnEditDesigner::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < FActions->count(); ++i)
        if (FActions->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

std::vector<Ref<IDesignComponent>> TCustomizeActnEditDesigner::SelectedActions() const {
    std::vector<Ref<IDesignComponent>> actions;
    // During a refresh the list may hold more rows than FRows; those rows have no action to
    // answer.
    for (int row : SelectedRows())
        if (row < static_cast<int>(FRows.size()))
            actions.push_back(FRows[row].Action);
    return actions;
}

// Makes an action visible and selects it alone, without telling the designer, since the lock keeps
// the push back.
void TCustomizeActnEditDesigner::FocusAction(const Ref<IDesignComponent>& action) {
    if (!action)
        return;
    const std::string category = action->GetPropValue("Category");
    // The filter changes just when it hides the action. An action in category File under a filter
    // on Edit switches the filter to File; under the all filter nothing changes.
    const bool shown = FModel.FilterKind() == TCategoryKind::All ||
                       (category.empty() ? FModel.FilterKind() == TCategoryKind::None
                                         : FModel.FilterKind() == TCategoryKind::Category &&
                                               SameText(FModel.FilterCategory(), category));
    if (!shown) {
        FModel.SetFilter(category.empty() ? TCategoryKind::None : TCategoryKind::Category, category);
        UpdateView();
    }
    TScopedValue lock(FStateLock, FStateLock + 1);
    FActions->clearSelection();
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Action.Get() == action.Get()) {
            FActions->item(static_cast<int>(i))->setSelected(true);
            // The Current flag alone neither selects nor clears, so this moves the keyboard
            // position and leaves the selection made above.
            FActions->setCurrentRow(static_cast<int>(i), QItemSelectionModel::Current);
        }
    UpdateCommands();
}

// The open page decides what is sent: the chosen bar, the selected actions, or the manager itself.
// On the actions page an empty selection sends nothing, so the designer keeps what it had.
void TCustomizeActnEditDesigner::PushSelection() {
    if (FSelectionError)
        return;
    try {
        if (FTabs->currentIndex() == 0) {
            const int bar = FBarList->currentRow();
            if (bar >= 0 && bar < static_cast<int>(FBars.size())) {
                // The selection is now a bar, so the actions sent earlier must not be marked again
                // by TakeSelection.
                FItemIDList.clear();
                Designer()->SelectComponent(FBars[bar]);
            }
        } else if (FTabs->currentIndex() == 1 && FCategories->currentRow() >= 0) {
            auto actions = SelectedActions();
            if (!actions.empty()) {
                // Remembered so that TakeSelection can later tell which rows to mark.
                FItemIDList = actions;
                Designer()->SetSelection(actions);
            }
        } else {
            Designer()->SelectComponent(Manager());
        }
    } catch (const Exception& error) {
        // Set before the message appears, because the window becoming active again calls this
        // method and would meet the same error. It stays set, as the window is closing.
        FSelectionError = true;
        ShowError(error.Message());
        close();
    }
}

// Brings the list's selection in line with the designer's, but marks just those actions that
// PushSelection sent and the designer still has selected. An action selected by other means is not
// marked.
void TCustomizeActnEditDesigner::TakeSelection() {
    TScopedValue lock(FStateLock, FStateLock + 1);
    FActions->clearSelection();
    const auto selection = Designer()->GetSelection();
    if (selection.empty() || selection.size() > FModel.ActionsOf(Manager()->GetName()).size() + FRows.size())
        return;
    // A list with fewer rows than the selection may be out of date, so it is read again before the
    // rows are matched.
    if (FActions->count() < static_cast<int>(selection.size()))
        UpdateView();
    for (auto it = FItemIDList.rbegin(); it != FItemIDList.rend();) {
        const auto found =
            std::ranges::find_if(FRows, [&](const TActionRow& row) { return row.Action.Get() == it->Get(); });
        const bool chosen = std::ranges::any_of(selection, [&](const auto& each) { return each.Get() == it->Get(); });
        if (found == FRows.end() || !chosen) {
            // A reverse iterator points one place past its element, so std::next(it).base() is the
            // element itself. In a, b, c with it at b, erasing b answers c, and the reverse
            // iterator made from that stands at a, the next one to visit.
            it = decltype(it)(FItemIDList.erase(std::next(it).base()));
            continue;
        }
        FActions->item(static_cast<int>(found - FRows.begin()))->setSelected(true);
        ++it;
    }
    UpdateCommands();
}

// Refreshes the lists for a change in any designer, but adjusts the focus and selection just for a
// change in the editor's own.
void TCustomizeActnEditDesigner::ItemsModified(const Ref<IDesigner>& designer) {
    if (FUpdateCount == 0) {
        const int row = FActions->currentRow();
        // The current action is taken before UpdateView, which replaces FRows and may reset the
        // filter.
        Ref<IDesignComponent> current = row >= 0 && row < static_cast<int>(FRows.size()) ? FRows[row].Action : nullptr;
        // A named category follows the action to its new one, even when the old one went with the change; the
        // actions without one stay what is shown, and an action that took a category leaves them.
        const bool follow = FModel.FilterKind() != TCategoryKind::None;
        UpdateView();
        if (designer.Get() == Designer().Get()) {
            if (current && (follow || current->GetPropValue("Category").empty()))
                FocusAction(current);
            TakeSelection();
        }
    }
    // The names in the title may have changed too, so this runs even while the lists are held
    // back.
    UpdateCaption();
}

void TCustomizeActnEditDesigner::SetCommonActionClass(std::string_view className) {
    // An empty class name falls back to TAction, for which the command is hidden at the end.
    FCommonActionClass = className.empty() ? std::string("TAction") : std::string(className);
    const std::string name = ShortClassName(FCommonActionClass);
    FNewCommonAction->setText(ToQt(Format("New %s", name)));
    FNewCommonAction->setToolTip(ToQt(Format("New %s", name)));
    FNewCommonAction->setStatusTip(ToQt(Format("Create new %s", name)));
    FNewCommonAction->setVisible(!SameText(FCommonActionClass, "TAction"));
}

// ---------------------------------------------------------------------------------------------------------------
// Window

void TCustomizeActnEditDesigner::Release() {
    // A value far above what nested locks reach. It silences the handlers and tells closeEvent
    // that the manager or designer is going, so that closeEvent leaves the designer's selection
    // alone.
    FStateLock = 1 << 20;
    if (FNotification)
        FNotification->FEditor = nullptr;
    close();
    // Qt deletes the object once even if closing has already asked for it.
    deleteLater();
}

QMimeData* TCustomizeActnEditDesigner::TBarItemsList::mimeData(const QList<QListWidgetItem*>& items) const {
    QMimeData* data = QListWidget::mimeData(items);
    // The bar and row are added for a single item on a known bar. Otherwise the list's ordinary
    // drag data goes out unchanged.
    if (const std::string bar = FBarName(); data && items.size() == 1 && !bar.empty())
        SetDraggedBarItem(*data, bar, row(items.front()));
    return data;
}

bool TCustomizeActnEditDesigner::FromActionList(const QDropEvent& drag) const {
    // Another of the window's lists is no source; a drag from outside counts only with rows that it shows.
    return (drag.source() == nullptr || drag.source() == FActions) && !DraggedActions(drag.mimeData()).empty();
}

bool TCustomizeActnEditDesigner::eventFilter(QObject* watched, QEvent* event) {
    // The lists hear of their parents while the window is still being made.
    if (!FCategories || !FActions || !FBarList || !FBarItems)
        return TForm::eventFilter(watched, event);
    const bool onCategories = watched == FCategories->viewport(), onBars = watched == FBarList->viewport(),
               onItems = watched == FBarItems->viewport();
    // The three lists share one path for drags; they differ in which rows accept a drop and in
    // what the drop does.
    if (onCategories || onBars || onItems) {
        auto* list = onCategories ? FCategories : onBars ? FBarList : FBarItems;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                const auto* row = list->itemAt(drag->position().toPoint());
                // Actions go to a category or a bar; never to the row of all actions.
                const bool accepted =
                    FromActionList(*drag) &&
                    (onItems || (row && (!onCategories || !SameText(FromQt(row->text()), sActionCategoryAll))));
                if (accepted) {
                    // The row under the mouse shows where the actions go; the filter stays what it was.
                    if (row && !onItems) {
                        // Choosing the row would otherwise run CategoryClicked, which changes the
                        // filter and rebuilds the action list in the middle of the drag.
                        TScopedValue lock(FStateLock, FStateLock + 1);
                        list->setCurrentItem(const_cast<QListWidgetItem*>(row));
                    }
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                // The event ends here whether accepted or not, so the list's own drag handling
                // cannot overrule the answer.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                // A foreign drop is swallowed, so that QListWidget does not insert the dragged
                // rows as items of its own.
                if (!FromActionList(*drop))
                    return true;
                // The bar and category lists take the row under the mouse, while a drop on the
                // item list goes to the bar that is chosen.
                Guarded([&] {
                    const auto actions = DraggedActions(drop->mimeData());
                    if (onCategories)
                        MoveToCategory(actions, list->row(list->itemAt(drop->position().toPoint())));
                    else if (onBars)
                        AddToBar(actions, list->row(list->itemAt(drop->position().toPoint())));
                    else
                        AddToBar(actions, FBarList->currentRow());
                });
                drop->acceptProposedAction();
                return true;
            }
            default: break;
        }
    }
    if (watched == FBarItems && event->type() == QEvent::KeyPress) {
        // The item list takes the keys that the designer gives a bar's item.
        auto* key = static_cast<QKeyEvent*>(event);
        const int bar = FBarList->currentRow();
        if (bar < 0 || bar >= static_cast<int>(FBars.size()) || FBarItems->currentRow() < 0)
            return false;
        TSelectionMessage message{
            .Kind = TSelectionMessage::TKind::KeyDown, .Key = KeyOf(*key), .Shift = ShiftStateOf(*key)};
        // Other keys go back to the list, so Up and Down still move between the items.
        if (message.Key != vkLeft && message.Key != vkRight && message.Key != vkInsert && message.Key != vkDelete)
            return false;
        bool handled = false;
        Guarded([&] {
            // ItemKey is not given an index, so the shared focus has to name the item before the
            // call.
            if (TItemFocus* focus = FocusedItem()) {
                focus->Designer = Designer().Get();
                focus->Bar = FBars[bar]->GetName();
                focus->Index = FBarItems->currentRow();
            }
            handled = ItemKey(Designer(), FBars[bar], message);
            // The key may have moved, added or removed an item, so the captions are read again and
            // the focused one is chosen.
            UpdateBarItems();
        });
        return handled;
    }
    return TForm::eventFilter(watched, event);
}

// On activation the lists are read again first, then matched with the designer's selection, and
// what is left selected is sent back. TakeSelection needs current rows, so the order matters.
bool TCustomizeActnEditDesigner::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Guarded([&] {
            UpdateView();
            TakeSelection();
            PushSelection();
        });
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key reaches the window when the focused control has not used it, and then moves the
        // user on to the Object Inspector.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { ActivateInspector(); });
            return true;
        }
    }
    return TForm::event(event);
}

void TCustomizeActnEditDesigner::ActivateInspector() {
    // The IDE's own command: it brings the Object Inspector up with the keyboard in it, wherever the focus was.
    const auto services = Service<INTAServices>();
    // Each step may be missing, the service, its list or the command, and then Return does
    // nothing.
    TActionList* commands = services ? services->GetActionList() : nullptr;
    if (TAction* command = commands ? commands->Find(ViewInspectorCommand) : nullptr)
        command->trigger();
}

// Answers the IDE's Edit menu by the same conditions that UpdateCommands uses for the window's own
// commands.
TEditState TCustomizeActnEditDesigner::GetEditState() {
    TEditState state;
    if (Designer()->CanPaste())
        state |= TEditAbility::CanPaste;
    if (!SelectedRows().empty())
        state |= TEditState(TEditAbility::CanCut) | TEditAbility::CanCopy | TEditAbility::CanDelete;
    if (FActions->count() > 0)
        state |= TEditAbility::CanSelectAll;
    return state;
}

// False for an action that the editor does not know leaves it to the caller.
bool TCustomizeActnEditDesigner::EditAction(TEditAction action) {
    switch (action) {
        case TEditAction::Cut: CutActions(); return true;
        case TEditAction::Copy: CopyActions(); return true;
        case TEditAction::Paste: PasteActions(); return true;
        case TEditAction::Delete: RemoveAction(); return true;
        case TEditAction::SelectAll: SelectAll(); return true;
        default: return false;
    }
}

void TCustomizeActnEditDesigner::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    RestoreSettings();
}

void TCustomizeActnEditDesigner::closeEvent(QCloseEvent* event) {
    // The guard lets the window go on closing when the designer or the settings raise an error.
    Guarded([&] {
        // A paste that still waits for another program would put on the form what joins no manager: the form chosen
        // in the manager's place drops it.
        if (FStateLock < (1 << 20) && FPastesWaiting > 0)
            Designer()->SelectComponent(Designer()->GetRootComponent());
        else if (FStateLock < (1 << 20) && Manager())
            Designer()->SelectComponent(Manager());
        SaveSettings();
    });
    // From here on the handlers do nothing. A push that still waits finds the lock and queues
    // ActionsClicked, which returns without sending anything.
    FStateLock = 1 << 20;
    TForm::closeEvent(event);
}

void TCustomizeActnEditDesigner::SaveSettings() {
    auto settings = EditorSettings();
    if (!settings)
        return;
    // The section is emptied first, so that no value from an earlier save stays beside the new
    // ones.
    settings->EraseSection(EditorClassName);
    settings->WriteInteger(EditorClassName, "Width", width());
    settings->WriteInteger(EditorClassName, "Height", height());
    settings->WriteInteger(EditorClassName, "Top", y());
    settings->WriteInteger(EditorClassName, "Left", x());
    settings->WriteString(EditorClassName, "ActionClass", FCommonActionClass);
    settings->UpdateFileAside();
}

void TCustomizeActnEditDesigner::RestoreSettings() {
    auto settings = EditorSettings();
    if (settings && settings->SectionExists(EditorClassName)) {
        // A value missing from the section falls back to the window's present place or size.
        setGeometry(settings->ReadInteger(EditorClassName, "Left", x()),
                    settings->ReadInteger(EditorClassName, "Top", y()),
                    settings->ReadInteger(EditorClassName, "Width", width()),
                    settings->ReadInteger(EditorClassName, "Height", height()));
    } else if (HasApplication()) {
        // Below the IDE's main window, near its left.
        if (QWidget* main = Application().MainForm())
            move(200, main->frameGeometry().bottom() + 2);
    }
    // A main window that fills the screen, or a placement kept from another screen, would leave it out of sight.
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        // The size is cut to the screen's, since a larger window would put the upper limit below
        // the lower one, which std::clamp does not allow.
        const QSize size = frameGeometry().size().boundedTo(room.size());
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a
        // window 440 wide can start at 1480 at most, so a kept position of 2500 becomes 1480.
        move(std::clamp(x(), room.left(), room.right() - size.width() + 1),
             std::clamp(y(), room.top(), room.bottom() - size.height() + 1));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The open editors

TCustomizeActnEditDesigner* ShowActionManagerDesigner(const Ref<IDesigner>& designer,
                                                      const Ref<IDesignComponent>& manager) {
    // A window for the same designer and manager is brought forward instead of a second one, which
    // would edit the same actions with a filter of its own.
    for (const auto& editor : Editors())
        if (editor && editor->Designer().Get() == designer.Get() && editor->Manager().Get() == manager.Get()) {
            editor->Show();
            editor->raise();
            return editor.data();
        }
    TCustomizeActnEditDesigner* editor = nullptr;
    const bool made = Guarded([&] {
        editor = new TCustomizeActnEditDesigner(designer, manager);
        // The first refresh reads the manager and may throw. The window is then deleted, which
        // also unregisters it, and the pointer is cleared before the error goes on to Guarded.
        try {
            editor->UpdateView();
            editor->UpdateCaption();
            editor->Show();
        } catch (...) {
            delete editor;
            editor = nullptr;
            throw;
        }
    });
    return made ? editor : nullptr;
}

// Answers a copy with the null entries left out, so the caller may destroy windows while walking
// it.
std::vector<TCustomizeActnEditDesigner*> OpenActionManagerEditors() {
    std::vector<TCustomizeActnEditDesigner*> open;
    for (const auto& editor : Editors())
        if (editor)
            open.push_back(editor.data());
    return open;
}

void CloseActionManagerEditors() {
    // The walk uses the copy because each destructor erases its entry from Editors(). The windows
    // are deleted outright and not closed, so closeEvent does not run: no settings are saved and
    // the designer's selection is not changed.
    for (auto* editor : OpenActionManagerEditors())
        delete editor;
}

}  // namespace caddow
