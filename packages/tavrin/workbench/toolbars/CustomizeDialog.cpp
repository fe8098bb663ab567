/*
 * Lets the user show, reset and rearrange toolbars while a modeless window is open. An event
 * filter on the whole application turns mouse presses on toolbar buttons into drags, and routes
 * drops on the listed toolbars to DropEvent, which adds or moves a button. FToolbars, FModified
 * and the rows of the toolbar list share one index and must change together. The notifier decides
 * what is listed and carries out showing and resetting; it hears of the changed toolbars when the
 * window is destroyed. Until then the main menu is off and the commands of other windows are held
 * back.
 */
#include "tavrin/workbench/toolbars/CustomizeDialog.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include "base/Format.h"
#include "base/StringList.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/DragAndDrop.h"
#include "ui/Images.h"
#include "ui/Keys.h"

namespace tavrin {
namespace {

// The format tells DropEvent what to do. The first carries a command's name, or nothing for a
// divider, and makes a button; the second carries no bytes and moves the button that the drag
// started from.
constexpr char CommandMime[] = "application/x-orvo-toolbar-command";
constexpr char ItemMime[] = "application/x-orvo-toolbar-item";
constexpr char AllCommands[] = "[All Commands]";
constexpr char SCustomizeSeparator[] = "Separator";
constexpr char SConfirmToolbarReset[] = "Are you sure you want to reset the changes made to the '%s' toolbar?";
constexpr char SConfirmToolbarsReset[] = "Are you sure you want to reset the changes made to the following toolbars?%s";
constexpr int ToolbarsHelp = 2140, CommandsHelp = 2141, OptionsHelp = 2142, DialogHelp = 1648;

// A QPointer turns null when the window is deleted, so nothing has to reset it after a close.
QPointer<TCustomizeDlg> Instance;
/// Where the last window stood when it closed, for the next one.
struct {
    // Invalid until a window has closed, which tells the constructor to use its default size
    // instead.
    QRect Bounds;
    int Page = 0;
} Last;

/// Whether the IDE shows hints at all, and whether those of commands name their shortcuts. Lives as long as the IDE.
class THintSwitch : public QObject {
public:
    bool ShowTips = true;
    bool ShortcutsInTips = false;

    // The filter is installed on first use, which is when the first Customize window is built;
    // until then hints appear as Qt shows them. qApp must exist by then, as it becomes the parent.
    static THintSwitch& Get() {
        static THintSwitch* one = [] {
            auto* filter = new THintSwitch;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
            return filter;
        }();
        return *one;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        // Returning true swallows the event, so no widget in the application shows a hint.
        if (!ShowTips)
            return true;
        if (!qobject_cast<QToolBar*>(watched->parent()))
            return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        // Without a shortcut to add, Qt shows its usual hint.
        if (!ShortcutsInTips || !button || !button->defaultAction() || button->defaultAction()->shortcut().isEmpty())
            return false;
        // A button whose hint is "Run" and whose shortcut is F9 shows "Run (F9)". The event is
        // then taken, or Qt would put up the plain hint as well.
        const QAction& action = *button->defaultAction();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           action.toolTip() + " (" + action.shortcut().toString(QKeySequence::NativeText) + ")",
                           button);
        return true;
    }
};

// "FileOpenCommand" gives "FileOpenButton", and a name without the suffix, such as "Cut", gives
// "CutButton".
std::string ButtonBase(std::string name) {
    constexpr std::string_view suffix = "Command";
    if (name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    return name + "Button";
}

/// A name that no component of the window has yet.
std::string FreeName(const QWidget& window, std::string base) {
    // The bare base is tried first: if "CutButton" is taken the next tries are "CutButton1" and
    // "CutButton2".
    std::string name = base;
    for (int n = 1; FindComponent(&window, name); ++n)
        name = base + std::to_string(n);
    return name;
}

/// The pointer tells what letting go would do: make a button, move one, or remove it.
void ShowDropCursors(QDrag& drag, bool madeFromCommand) {
    constexpr int size = 22;
    drag.setDragCursor(ThemeIcon("list-remove").pixmap(size), Qt::IgnoreAction);
    if (madeFromCommand)
        drag.setDragCursor(ThemeIcon("list-add").pixmap(size), Qt::CopyAction);
    else
        drag.setDragCursor(ThemeIcon("transform-move").pixmap(size), Qt::MoveAction);
}

/// Starts dragging a command from the list at once, as soon as the mouse moves far enough.
class TCommandList : public QListWidget {
public:
    TCommandList() {
        setIconSize({16, 16});
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    // Replaces Qt's own drag so that the data holds the command's name and the cursors fit. The
    // name comes from the row's user data, as a notifier may have changed the text shown.
    void startDrag(Qt::DropActions) override {
        QListWidgetItem* item = currentItem();
        if (!item || !CustomizeDialog())
            return;
        const std::string name = FromQt(item->data(Qt::UserRole).toString());
        auto* drag = new QDrag(this);
        drag->setMimeData(CustomizeDialog()->CommandData(QuorvelIDE->GetActionList()->Find(name)));
        drag->setPixmap(item->icon().pixmap(16));
        ShowDropCursors(*drag, true);
        // Blocks until the user lets go. The result is not needed, because the drop itself makes
        // the button.
        drag->exec(Qt::CopyAction);
    }
};

}  // namespace

// Collects each category once, in the order of the set. The filter may reword what is shown or
// drop the category, while Name keeps the original text that Commands compares with.
auto TCommandChoice::Categories(const TActionList& actions, INTAToolbarNotifier* filter) -> std::vector<TCategory> {
    TTextSet found;
    for (TAction* action : actions.Actions())
        if (!action->Category().empty())
            found.insert(action->Category());
    std::vector<TCategory> categories;
    for (const auto& category : found) {
        std::string shown = category;
        if (!filter || filter->FilterCategory(shown))
            categories.push_back({category, std::move(shown)});
    }
    return categories;
}

// An empty category asks for every command, and the filter is told so through `all`. It may change
// the shown text or leave the action out.
auto TCommandChoice::Commands(const TActionList& actions, std::string_view category, INTAToolbarNotifier* filter)
    -> std::vector<TCommand> {
    const bool all = category.empty();
    std::vector<TCommand> commands;
    for (TAction* action : actions.Actions()) {
        if (!all && !SameText(action->Category(), category))
            continue;
        std::string shown = StripHotkey(action->Caption());
        if (!filter || filter->FilterAction(*action, all, shown))
            commands.push_back({action, std::move(shown)});
    }
    // The full list is sorted by shown text, with equal texts left in the order of the action
    // list. A single category keeps that order throughout.
    if (all)
        std::ranges::stable_sort(commands, [](const TCommand& a, const TCommand& b) {
            return CompareText(a.DisplayName, b.DisplayName) < 0;
        });
    return commands;
}

// One caption goes into the sentence itself. With "Edit" and "View" the question is followed by an
// empty line and then each name on its own line. The captions must not be empty; ResetToolbars
// returns before asking if they are.
std::string ResetQuestion(const TStrings& captions) {
    if (captions.size() == 1)
        return Format(SConfirmToolbarReset, captions.front());
    std::string list;
    for (const auto& caption : captions)
        list += "\n" + caption;
    return Format(SConfirmToolbarsReset, "\n" + list);
}

// One item with a menu that DropDownMenuOf does not give rules the whole toolbar out. A toolbar
// without items qualifies.
bool TCustomizeDlg::Customizable(const QToolBar& toolbar) {
    return std::ranges::none_of(toolbar.actions(),
                                [](QAction* item) { return item->menu() && !DropDownMenuOf(*item); });
}

TCustomizeDlg::TCustomizeDlg(TActionList& actions, const std::vector<QToolBar*>& toolbars,
                             Ref<INTAToolbarNotifier> notifier, bool dockAllControls)
    : TForm("Customize", Application().MainForm()),
      FActions(actions),
      FNotifier(std::move(notifier)),
      FDockAllControls(dockAllControls) {
    SetComponentName(this, "CustomizeDlg");
    // Closing therefore ends in the destructor, which gives the toolbars back and reports the
    // changes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint));
    SetHelpContext(this, DialogHelp);

    FToolbarList = ListBox("ToolbarList");
    FToolbarList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FCategoryList = ListBox("CategoryList");
    FCommandList = Named<TCommandList>("CommandList");
    // The selected rows are gathered first, because resetting can remove rows and clear their
    // selection.
    auto* reset = Button("ResetButton", "&Reset...", [this] {
        std::vector<int> chosen;
        for (int row = 0; row < FToolbarList->count(); ++row)
            if (FToolbarList->item(row)->isSelected())
                chosen.push_back(row);
        ResetToolbars(chosen);
    });
    reset->setEnabled(false);
    auto* tips = CheckBox("ShowTooltipsCheck", "Show &tooltips", THintSwitch::Get().ShowTips);
    auto* shortcuts =
        CheckBox("ShowShortcutsCheck", "Show shortcut &keys on tooltips", THintSwitch::Get().ShortcutsInTips);
    // The switches take effect at once and belong to THintSwitch, so they stay as set after the
    // window is gone.
    OnChange({tips, shortcuts}, [tips, shortcuts] {
        THintSwitch::Get().ShowTips = tips->isChecked();
        THintSwitch::Get().ShortcutsInTips = shortcuts->isChecked();
    });

    FPages = Tabs("PageControl1",
                  {{"Toolbars", Row{Stretch(Column{"Toolb&ars:", FToolbarList}), Column{reset, Stretch()}}},
                   {"Commands", Column{Stretch(Row{Stretch(Column{"Cate&gories:", FCategoryList}),
                                                   Stretch(Column{"Comman&ds:", FCommandList}, 2)}),
                                       Note("DragNote",
                                            "To add command buttons, drag and drop commands onto a toolbar. To remove "
                                            "command buttons, drag them off of a Toolbar.")}},
                   {"Options", Column{tips, shortcuts, Stretch()}}});
    // The contexts must follow the order of the pages above: the first page becomes TabSheet1 with
    // ToolbarsHelp, the third TabSheet3 with OptionsHelp.
    for (int page = 0; const int context : {ToolbarsHelp, CommandsHelp, OptionsHelp}) {
        SetComponentName(FPages->widget(page), Format("TabSheet%d", page + 1));
        SetHelpContext(FPages->widget(page++), context);
    }
    auto* help =
        Button("HelpButton", "Help", [this] { Application().HelpContext(HelpContextOf(FPages->currentWidget())); });
    SetBody(Column{Stretch(FPages), Row{help, Stretch(), Button("CloseButton", "Close", [this] { close(); })}});
    Shown.Add(this, [help] { help->setVisible(Application().HelpAvailable()); });
    auto* own = new TActionList(this, "ActionList1");
    // The action list belongs to this window, so Escape passes both the action gate and the
    // shortcut filter set up below.
    addAction(own->Add({.Name = "CloseAction", .Shortcut = "Escape", .Execute = [this] { close(); }}));

    for (QToolBar* toolbar : toolbars) {
        // A toolbar that is passed over gets neither an entry nor a row, which keeps row numbers
        // and FToolbars indexes equal.
        if (!toolbar || !Customizable(*toolbar))
            continue;
        FToolbars.emplace_back(toolbar);
        auto* entry = new QListWidgetItem(toolbar->windowTitle(), FToolbarList);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        MakeDraggable(*toolbar);
    }
    FModified.assign(FToolbars.size(), false);
    SyncTicks();

    for (const auto& category : TCommandChoice::Categories(FActions, FNotifier.Get())) {
        auto* entry = new QListWidgetItem(ToQt(category.DisplayName), FCategoryList);
        entry->setData(Qt::UserRole, ToQt(category.Name));
    }
    // This row must stay last, since ListCommands knows it by its position.
    FCategoryList->addItem(AllCommands);
    FCategoryList->setCurrentRow(0);
    // Called by hand because the signal that refills the list is connected only afterwards.
    ListCommands();

    Connect(FCategoryList, &QListWidget::currentRowChanged, this, [this] { ListCommands(); });
    Connect(FToolbarList, &QListWidget::itemSelectionChanged, this,
            [this, reset] { reset->setEnabled(!FToolbarList->selectedItems().empty()); });
    // This signal also comes when code changes a row. FSyncing holds back the ticks that SyncTicks
    // sets, and a row whose tick already agrees with its toolbar needs nothing done.
    Connect(FToolbarList, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        QToolBar* toolbar = FToolbars.at(FToolbarList->row(entry));
        const bool wanted = entry->checkState() == Qt::Checked;
        if (FSyncing || !toolbar || wanted == toolbar->isVisibleTo(toolbar->parentWidget()))
            return;
        FNotifier->ShowToolbar(*toolbar, wanted);
        // Reads the state back, so that the tick shows what the notifier really did.
        SyncTicks();
    });
    // Keeps the ticks right when a toolbar is shown, hidden or destroyed by something other than
    // this list.
    Application().Idle.Add(this, &TCustomizeDlg::SyncTicks);

    // No other command runs while the window is open: the menus are off, and shortcuts reach nothing.
    if (QuorvelIDE && QuorvelIDE->GetMainMenu())
        QuorvelIDE->GetMainMenu()->setEnabled(false);
    qApp->installEventFilter(this);
    SetActionGate([this](const TAction& action) {
        // An action counts as the window's own if the window is anywhere above it in the chain of
        // owners, as it is for CloseAction through its action list.
        for (const QObject* owner = action.parent(); owner; owner = owner->parent())
            if (owner == this)
                return true;
        return false;
    });

    if (Last.Bounds.isValid())
        setGeometry(FitToScreen(Last.Bounds));
    else
        resize(sizeHint().expandedTo({480, 400}));
    FPages->setCurrentIndex(Last.Page);
}

// Runs for a close as well as for CloseCustomize. The gate, the filter and the menu are put back
// and the toolbars stop taking drops before the notifier is called, so it finds them in their
// normal state.
TCustomizeDlg::~TCustomizeDlg() {
    SetActionGate(nullptr);
    qApp->removeEventFilter(this);
    if (QuorvelIDE && QuorvelIDE->GetMainMenu())
        QuorvelIDE->GetMainMenu()->setEnabled(true);
    for (const auto& toolbar : FToolbars)
        if (toolbar)
            ReleaseToolbar(*toolbar);
    // Reports each changed toolbar once, however many changes it had. One destroyed meanwhile
    // reads as null and is passed over.
    for (size_t index = 0; index < FToolbars.size(); ++index)
        if (FModified[index] && FToolbars[index])
            Guarded([&] { FNotifier->ToolbarModified(*FToolbars[index]); });
}

void TCustomizeDlg::closeEvent(QCloseEvent* event) {
    // Only a close comes through here: CloseCustomize deletes the window directly and leaves the
    // remembered place as it was.
    Last = {geometry(), FPages->currentIndex()};
    TForm::closeEvent(event);
}

void TCustomizeDlg::ListCommands() {
    const int row = FCategoryList->currentRow();
    // No selection counts as all commands. With three categories the list has four rows, so row 3,
    // the last, also means all.
    const bool all = row < 0 || row >= FCategoryList->count() - 1;
    const std::string category = all ? "" : FromQt(FCategoryList->item(row)->data(Qt::UserRole).toString());
    FCommandList->clear();
    // An empty picture of the same size keeps the texts of commands without an icon in line with
    // the rest.
    static const QIcon blank = [] {
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        return QIcon(none);
    }();
    // The divider goes in first, so within one category it stays above the commands.
    auto* separator = new QListWidgetItem(ThemeIcon("filename-divider"), SCustomizeSeparator, FCommandList);
    separator->setData(Qt::UserRole, QString());
    for (const auto& [command, shown] : TCommandChoice::Commands(FActions, category, FNotifier.Get())) {
        auto* item = new QListWidgetItem(command->icon().isNull() ? blank : command->icon(), ToQt(shown));
        item->setData(Qt::UserRole, ToQt(command->Name()));
        if (all) {  // The divider sorts among the commands.
            int at = 0;
            // The commands arrive sorted, but the divider is already in the list, so each one
            // looks for its own place: "Save" goes before "Separator" and "Tile" after it.
            while (at < FCommandList->count() &&
                   CompareText(FromQt(FCommandList->item(at)->text()), FromQt(item->text())) < 0)
                ++at;
            FCommandList->insertItem(at, item);
        } else {
            FCommandList->addItem(item);
        }
    }
}

void TCustomizeDlg::SyncTicks() {
    // Setting a tick sends itemChanged, which would otherwise be taken for the user's own click.
    FSyncing = true;
    for (int row = 0; row < FToolbarList->count() && row < static_cast<int>(FToolbars.size()); ++row) {
        const QToolBar* toolbar = FToolbars[row];
        // isVisibleTo asks whether the toolbar would show if its parent did, so a hidden main
        // window does not clear the ticks. A destroyed toolbar reads as not shown.
        const bool shown = toolbar && toolbar->isVisibleTo(toolbar->parentWidget());
        FToolbarList->item(row)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    FSyncing = false;
}

// Called again after each change, because a button that was just inserted is a new widget that
// does not take drops yet.
void TCustomizeDlg::MakeDraggable(QToolBar& toolbar) {
    // The window hears the events of every widget; these only need to take drops.
    toolbar.setAcceptDrops(true);
    for (QAction* item : toolbar.actions())
        if (QWidget* button = toolbar.widgetForAction(item); button && Draggable(*item))
            button->setAcceptDrops(true);
}

void TCustomizeDlg::ReleaseToolbar(QToolBar& toolbar) {
    toolbar.setAcceptDrops(false);
    for (QAction* item : toolbar.actions())
        if (QWidget* button = toolbar.widgetForAction(item))
            button->setAcceptDrops(false);
}

bool TCustomizeDlg::Draggable(const QAction& item) const {
    // Plain buttons and dividers can be dragged in any case, other controls only if the caller
    // asked for it.
    return FDockAllControls || IsPlainToolItem(item);
}

// Climbs from the widget under the mouse to the direct child of a toolbar and finds the item shown
// by it. `shown` is set only when an item is returned. Widgets outside the listed toolbars give
// null, and so do a toolbar's children that stand for no item.
QAction* TCustomizeDlg::DraggableItemOf(const QWidget& widget, QWidget*& shown) const {
    // A control's own parts, such as the field of a combo box, belong to it; a button has none.
    for (const QWidget* part = &widget; part && !part->isWindow(); part = part->parentWidget()) {
        auto* toolbar = qobject_cast<QToolBar*>(part->parentWidget());
        if (!toolbar)
            continue;
        if (IndexOf(toolbar) < 0)
            return nullptr;
        for (QAction* item : toolbar->actions())
            if (toolbar->widgetForAction(item) == part) {
                if (!Draggable(*item) || (part != &widget && IsPlainToolItem(*item)))
                    return nullptr;
                shown = const_cast<QWidget*>(part);
                return item;
            }
        return nullptr;
    }
    return nullptr;
}

int TCustomizeDlg::IndexOf(const QObject* toolbar) const {
    // The test for null matters: an entry whose toolbar was destroyed is null too and would
    // otherwise match.
    for (size_t index = 0; index < FToolbars.size(); ++index)
        if (toolbar && FToolbars[index] == toolbar)
            return static_cast<int>(index);
    return -1;
}

void TCustomizeDlg::MarkModified(const QObject* toolbar) {
    if (const int index = IndexOf(toolbar); index >= 0)
        FModified[index] = true;
}

// A null command stands for a divider and leaves the data empty. Naming the command list as the
// dragged control lets DropEvent tell this window's drags from others.
QMimeData* TCustomizeDlg::CommandData(TAction* command) const {
    auto* data = new TControlDataObject(*FCommandList);
    data->setData(CommandMime, command ? ToQt(command->Name()).toUtf8() : QByteArray());
    return data;
}

// The format alone marks the drag; DropEvent gets the button back through DraggedControl, so no
// name is needed.
QMimeData* TCustomizeDlg::ItemData(QToolBar& toolbar, QAction& item) {
    auto* data = new TControlDataObject(*toolbar.widgetForAction(&item));
    data->setData(ItemMime, {});
    return data;
}

QWidget& TCustomizeDlg::DropCommand(TAction* command, QToolBar& target, QAction* before) {
    // Dividers have no command to be named after, so they become "Divider", "Divider1" and so on.
    const std::string base = command ? ButtonBase(command->Name()) : "Divider";
    if (command && target.actions().contains(command))
        MoveItem(target, *command, target, before);  // A toolbar shows a command once.
    // Asked again after the move: a command that was already here has its button by now, and only
    // a new one or a divider is inserted.
    QWidget& button = command && target.actions().contains(command)
                          ? *target.widgetForAction(command)
                          : InsertToolButton(target, FreeName(*target.window(), base), command, before);
    // The notifier is told of a button that was only moved, too, since moving makes a new widget.
    FNotifier->CreateButton(button);
    MarkModified(&target);
    MakeDraggable(target);
    return button;
}

void TCustomizeDlg::MoveItem(QToolBar& from, QAction& item, QToolBar& target, QAction* before) {
    // Dropped on its own place: removing it would lose the item that marks the position.
    if (&item == before)
        return;
    // Read before the item is removed, since the widget that bears the name goes with it. The new
    // button takes the name over.
    const std::string name = ComponentName(from.widgetForAction(&item));
    const bool control = !IsPlainToolItem(item);
    if (!control)
        SetComponentName(from.widgetForAction(&item), {});  // Qt deletes the old button only later.
    from.removeAction(&item);
    // A divider and a control belong to the toolbar that shows them, where the stored layout looks for a control.
    if ((item.isSeparator() || control) && item.parent() == &from)
        item.setParent(&target);
    InsertToolButton(target, name, &item, before);
    // Both ends are marked, since each has a new layout; within one toolbar this is the same mark
    // twice.
    MarkModified(&from);
    MarkModified(&target);
    MakeDraggable(target);
}

void TCustomizeDlg::RemoveItem(QToolBar& from, QAction& item) {
    if (IsPlainToolItem(item))
        SetComponentName(from.widgetForAction(&item), {});
    from.removeAction(&item);  // A control stays with the toolbar, hidden, by its name.
    // A divider belonging to this toolbar has no other use and is destroyed, though later, as a
    // drag that involves it may still be finishing. A command's action stays in its list.
    if (item.isSeparator() && item.parent() == &from)
        item.deleteLater();
    MarkModified(&from);
}

void TCustomizeDlg::ResetToolbars(const std::vector<int>& indexes) {
    TStrings captions;
    std::vector<QPointer<QToolBar>> chosen;
    for (int index : indexes)
        if (index >= 0 && index < static_cast<int>(FToolbars.size()) && FToolbars[index]) {
            chosen.push_back(FToolbars[index]);
            captions.push_back(FromQt(FToolbars[index]->windowTitle()));
        }
    // With no toolbar left to reset, the question is not asked.
    if (chosen.empty() || MessageDlg(ResetQuestion(captions), TMsgDlgType::Confirmation, Yes | No) != TModalResult::Yes)
        return;
    const int currentRow = FToolbarList->currentRow();
    // Held as a pointer to the toolbar instead of a row number, because rows move up when one is
    // removed.
    QPointer<QToolBar> current = currentRow >= 0 ? FToolbars[currentRow] : nullptr;
    // A toolbar put back may take a control from another, which then shows less than it stored.
    std::vector<std::pair<QPointer<QToolBar>, QList<QAction*>>> before;
    for (const auto& toolbar : FToolbars)
        if (toolbar)
            before.emplace_back(toolbar, toolbar->actions());
    // Entries are found anew before each reset, as one that the notifier removed moves those below it up.
    for (const auto& toolbar : chosen) {
        const int index = IndexOf(toolbar);
        if (index < 0)
            continue;
        // The result may be the same toolbar, another in its place, or null if there is none any
        // more. The old one may be destroyed in the call, hence the test of `toolbar` that
        // follows.
        QToolBar* replacement = FNotifier->ResetToolbar(*toolbar);
        if (toolbar && toolbar != replacement)
            ReleaseToolbar(*toolbar);
        UpdateToolbar(index, replacement);
        if (replacement) {
            FModified[index] = false;  // What the notifier put back is stored by it.
            FToolbarList->item(index)->setSelected(false);
            // The current row follows the replacement, so that the same entry stays current after
            // the reset.
            if (current == toolbar)
                current = replacement;
        }
    }
    // The toolbars that were reset are left out; any other whose items differ from the snapshot is
    // marked, so it is reported when the window goes.
    for (const auto& [toolbar, items] : before)
        if (toolbar && std::ranges::find(chosen, toolbar) == chosen.end() && toolbar->actions() != items)
            MarkModified(toolbar);
    // NoUpdate moves the current row without selecting it again, as the reset rows have just been
    // deselected.
    if (const int row = IndexOf(current); row >= 0)
        FToolbarList->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    SyncTicks();
}

void TCustomizeDlg::UpdateToolbar(int index, QToolBar* toolbar) {
    if (index < 0 || index >= static_cast<int>(FToolbars.size()))
        return;
    // Without a toolbar the entry leaves both vectors and the list in one step, so the indexes
    // still agree. takeItem hands the row over, so it must be deleted here.
    if (!toolbar) {
        FToolbars.erase(FToolbars.begin() + index);
        FModified.erase(FModified.begin() + index);
        delete FToolbarList->takeItem(index);
        return;
    }
    // Stored before the text is set, because setText sends itemChanged, whose handler looks the
    // toolbar up by its row.
    FToolbars[index] = toolbar;
    FToolbarList->item(index)->setText(toolbar->windowTitle());
    MakeDraggable(*toolbar);
}

// Sees the events of every widget in the application. Returning true keeps an event from its
// receiver.
bool TCustomizeDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            // A shortcut goes to its action, whose owner is a widget or an action list on one.
            QObject* owner = watched;
            while (owner && !owner->isWidgetType())
                owner = owner->parent();
            auto* widget = static_cast<QWidget*>(owner);
            // Shortcuts outside this window are swallowed, and so are those with no widget above
            // them.
            return !(widget && (widget == this || isAncestorOf(widget)));
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (auto* toolbar = qobject_cast<QToolBar*>(watched); toolbar && IndexOf(toolbar) >= 0)
                return DropEvent(*toolbar, event);
            if (auto* toolbar = qobject_cast<QToolBar*>(watched->parent());
                toolbar && IndexOf(toolbar) >= 0 && watched->isWidgetType()) {
                // Over a button: the toolbar decides, in its own coordinates.
                auto* button = static_cast<QWidget*>(watched);
                auto* drop = static_cast<QDropEvent*>(event);
                // A drop at x 5 on a button that starts at x 40 of the toolbar becomes x 45.
                const QPointF at = button->mapTo(toolbar, drop->position().toPoint());
                if (event->type() == QEvent::Drop) {
                    QDropEvent moved(at, drop->possibleActions(), drop->mimeData(), drop->buttons(), drop->modifiers());
                    const bool handled = DropEvent(*toolbar, &moved);
                    // Qt reads the outcome from the original event, so acceptance and action are
                    // copied back. Without the action, DragItem could take a finished move for a
                    // drop on nothing and remove the button.
                    drop->setAccepted(moved.isAccepted());
                    if (moved.isAccepted())
                        drop->setDropAction(moved.dropAction());
                    return handled;
                }
                // Stands for DragEnter as well as DragMove; DropEvent only asks whether the event
                // is a drop.
                QDragMoveEvent moved(at.toPoint(), drop->possibleActions(), drop->mimeData(), drop->buttons(),
                                     drop->modifiers());
                const bool handled = DropEvent(*toolbar, &moved);
                drop->setAccepted(moved.isAccepted());
                return handled;
            }
            return false;
        default:
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                // Any other event is looked at only if it hits a draggable item of a listed
                // toolbar; ItemEvent then takes just the mouse events.
                QWidget* shown = nullptr;
                if (QAction* item = DraggableItemOf(*widget, shown))
                    return ItemEvent(*shown, *item, event);
            }
            return false;
    }
}

// Takes presses, moves, releases and double clicks, so that a button can be dragged but does not
// run its command. `button` is the direct child of the toolbar, as found by DraggableItemOf, which
// makes the cast of its parent valid.
bool TCustomizeDlg::ItemEvent(QWidget& button, QAction& item, QEvent* event) {
    auto* toolbar = static_cast<QToolBar*>(button.parent());
    switch (event->type()) {
        case QEvent::MouseButtonPress: FPressedAt = static_cast<QMouseEvent*>(event)->position().toPoint(); return true;
        case QEvent::MouseMove:
            // The distance is the sum of both directions: from (5, 5) to (11, 9) it is 6 + 4 = 10.
            // Smaller moves are swallowed without starting a drag.
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton &&
                (static_cast<QMouseEvent*>(event)->position().toPoint() - FPressedAt).manhattanLength() >=
                    QApplication::startDragDistance())
                DragItem(*toolbar, item);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return true;
        default: return false;
    }
}

void TCustomizeDlg::DragItem(QToolBar& toolbar, QAction& item) {
    // The drag runs its own event loop, in which the toolbar or the item may be destroyed, so both
    // are watched.
    QPointer<QToolBar> from = &toolbar;
    QPointer<QAction> dragged = &item;
    auto* drag = new QDrag(this);
    drag->setMimeData(ItemData(toolbar, item));
    drag->setPixmap(toolbar.widgetForAction(&item)->grab());
    ShowDropCursors(*drag, false);
    // Returns after the drop has been handled. DropEvent has then moved the item and set
    // MoveAction, which leaves nothing to do here.
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    // Dropped anywhere but on a toolbar of the window: the button goes.
    if (done == Qt::IgnoreAction && from && dragged && from->actions().contains(dragged))
        RemoveItem(*from, *dragged);
}

bool TCustomizeDlg::DropEvent(QToolBar& toolbar, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData& data = *drop->mimeData();
    // An item is dragged only while it is on one of the toolbars.
    QWidget* shown = nullptr;
    QWidget* dragged = data.hasFormat(ItemMime) ? DraggedControl(data) : nullptr;
    QAction* item = dragged ? DraggableItemOf(*dragged, shown) : nullptr;
    // A command must come from this window's own list and an item from a listed toolbar. Anything
    // else is left to the toolbar's normal handling.
    const bool ours = (data.hasFormat(CommandMime) && DraggedControl(data) == FCommandList) || item;
    if (!ours)
        return false;
    if (event->type() != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    const QPoint at = drop->position().toPoint();
    // Empty space gives null, which puts the button at the end.
    QAction* before = toolbar.actionAt(at);
    if (before) {
        const QRect bounds = toolbar.actionGeometry(before);
        // A button 22 wide at x 40 has its middle at x 50: a drop at 45 goes before it and one at
        // 55 after it. Vertical toolbars compare y instead.
        const bool pastMiddle =
            toolbar.orientation() == Qt::Horizontal ? at.x() > bounds.center().x() : at.y() > bounds.center().y();
        // Past the middle the next item becomes the mark. After the last one value() gives null,
        // which means the end.
        if (pastMiddle)
            before = toolbar.actions().value(toolbar.actions().indexOf(before) + 1);
    }
    if (data.hasFormat(CommandMime)) {
        const std::string name = FromQt(QString::fromUtf8(data.data(CommandMime)));
        // An empty name asks for a divider, which DropCommand takes as a null command.
        DropCommand(name.empty() ? nullptr : FActions.Find(name), toolbar, before);
    } else {
        MoveItem(*static_cast<QToolBar*>(shown->parentWidget()), *item, toolbar, before);
    }
    // This is what the drag's exec returns: DragItem removes the button if it gets IgnoreAction.
    drop->setDropAction(data.hasFormat(CommandMime) ? Qt::CopyAction : Qt::MoveAction);
    drop->accept();
    return true;
}

TCustomizeDlg* Customize(const std::vector<QToolBar*>& toolbars, Ref<INTAToolbarNotifier> notifier,
                         bool dockAllControls) {
    // One window at a time: a second call gives null and leaves the open window alone. The IDE's
    // action list is needed, as it supplies the commands.
    if (Instance || !QuorvelIDE || !QuorvelIDE->GetActionList())
        return nullptr;
    // A plain notifier stands in for a missing one, because the window calls it without testing
    // for null.
    if (!notifier)
        notifier = New<INTAToolbarNotifier>();
    Instance = new TCustomizeDlg(*QuorvelIDE->GetActionList(), toolbars, std::move(notifier), dockAllControls);
    Instance->Show();
    return Instance;
}

void CloseCustomize() {
    // Deletes at once instead of closing, so the changed toolbars have been reported when this
    // returns. With no window open it does nothing.
    delete Instance.data();
}

TCustomizeDlg* CustomizeDialog() {
    return Instance;
}

}  // namespace tavrin
