/*
 * Edits the order of the component toolbar's tabs and of the components on them, through an
 * options page. The edits go to a copy of the frame's tabs, filled when the page first shows, and
 * the two lists are rebuilt from that copy after a change. Row 0 of the page list stands for all
 * components, so the page in row n has index n - 1 in the copy. The copy reaches the settings when
 * the dialog closes accepted and something was modified; a reset deletes the stored mapping at
 * once. On closing, the frame reads the palette anew in either case.
 */
#include "pellory/PelloryOptions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "base/IniFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellory {
namespace {

using K = TControlKind;
// The constructor looks controls up by these names and takes button captions from here by object
// name, so a name changed here has to change there too.
constexpr TDescribedControl Controls[] = {
    {K::Label, "LabelPages", "&Pages:", "", "ListBoxPages"},
    {K::Label, "LabelComponents", "&Components:", "", "ListViewComponents"},
    {K::Button, "ButtonAddPage", "&Add..."},
    {K::Button, "ButtonDeletePage", "&Delete"},
    {K::Button, "ButtonRenamePage", "&Rename"},
    {K::Button, "ButtonMoveUp", "Move &Up"},
    {K::Button, "ButtonMoveDown", "Move Do&wn"},
    {K::Button, "ButtonReset", "&Reset to default order"},
};
constexpr TPageDescription ComponentToolbarPage{"TComponentToolbarPropertySheet", sComponentToolbarCaption,
                                                tavrin::EnvironmentOptionsArea, 2104, Controls};

// Finds the first tab whose name SameText takes as equal, or -1; adding and renaming pages use it
// to keep names apart.
int IndexOfText(const std::vector<TToolbarTab>& tabs, std::string_view name) {
    for (size_t index = 0; index < tabs.size(); ++index)
        if (SameText(tabs[index].Name, name))
            return static_cast<int>(index);
    return -1;
}

// Compares identity, not names: two different items with equal names both count as present.
bool Holds(const TPalItemList& items, const Ref<IOTAComponentPaletteItem>& item) {
    return std::ranges::any_of(items, [&](const auto& each) { return each.Get() == item.Get(); });
}

}  // namespace

// The pages being edited

void TComponentToolbarPages::InitData(TComponentToolbarFrame& frame) {
    // The filter has to go first: under a search text the frame lists matching components alone,
    // and the copy would lack the others.
    frame.ClearFilter();
    // Hidden components are listed too, so that they can be arranged and keep their place when the
    // mapping is saved.
    frame.InitializePalette(true, true);
    FTabs.clear();
    FAllItems.clear();
    for (int index = 0; index < frame.GetTabCount(); ++index) {
        TToolbarTab tab{frame.GetTab(index), {}};
        for (const auto& item : frame.GetTabItem(index)) {
            // A component enters a tab once, however often the frame lists it there, but may still
            // be on several tabs.
            if (!Holds(tab.Items, item))
                tab.Items.push_back(item);
            // The list of all components holds each once, in the order in which the tabs first
            // name it.
            if (!Holds(FAllItems, item))
                FAllItems.push_back(item);
        }
        FTabs.push_back(std::move(tab));
    }
    // Loading is no edit: closing the dialog right after it writes no mapping.
    FModified = false;
}

// Returns the index of the page to show: the new one at the end, or the existing one when the name
// is taken, which modifies nothing. A name that is blank after trimming gives -1.
int TComponentToolbarPages::AddPage(const std::string& name) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty())
        return -1;
    if (const int existing = IndexOfText(FTabs, trimmed); existing >= 0)
        return existing;
    FTabs.push_back({trimmed, {}});
    FModified = true;
    return static_cast<int>(FTabs.size()) - 1;
}

// Only an empty page can go, so its components have to be moved off it first; returns false when
// nothing was deleted.
bool TComponentToolbarPages::DeletePage(int index) {
    if (index < 0 || index >= static_cast<int>(FTabs.size()) || !FTabs[index].Items.empty())
        return false;
    FTabs.erase(FTabs.begin() + index);
    FModified = true;
    return true;
}

bool TComponentToolbarPages::RenamePage(int index, const std::string& name) {
    const std::string trimmed = Trim(name);
    if (index < 0 || index >= static_cast<int>(FTabs.size()) || trimmed.empty())
        return false;
    // A match with the page itself is let through, so a name can be changed to another spelling
    // that SameText takes as equal.
    if (const int existing = IndexOfText(FTabs, trimmed); existing >= 0 && existing != index)
        return false;
    FTabs[index].Name = trimmed;
    FModified = true;
    return true;
}

// Both indexes are positions in the list, and the page ends up at exactly the index given as the
// target. Indexes out of range or equal leave the list and the modified flag alone.
void TComponentToolbarPages::MovePage(int from, int to) {
    const int count = static_cast<int>(FTabs.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto tab = std::move(FTabs[from]);
    FTabs.erase(FTabs.begin() + from);
    // The target counts after the removal: with A, B, C, D, a move from 0 to 2 leaves B, C, D and
    // then inserts to give B, C, A, D.
    FTabs.insert(FTabs.begin() + to, std::move(tab));
    FModified = true;
}

// Works within one page by the rule of MovePage. The list of all components has no page index, so
// its order can't be changed here.
void TComponentToolbarPages::MoveComponent(int page, int from, int to) {
    if (page < 0 || page >= static_cast<int>(FTabs.size()))
        return;
    auto& items = FTabs[page].Items;
    const int count = static_cast<int>(items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto item = items[from];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(item));
    FModified = true;
}

// A negative page stands for the list of all components. From there the item is added to the
// target and stays on its other pages; to there it is just taken off its page. FAllItems doesn't
// change, so a component taken off its last page can still be found and placed again.
void TComponentToolbarPages::MoveComponentToPage(int fromPage, Ref<IOTAComponentPaletteItem> item, int toPage) {
    const int count = static_cast<int>(FTabs.size());
    // The upper bounds alone are tested, as negative indexes have a meaning here.
    if (!item || fromPage == toPage || fromPage >= count || toPage >= count)
        return;
    if (fromPage >= 0)
        std::erase_if(FTabs[fromPage].Items, [&](const auto& each) { return each.Get() == item.Get(); });
    // A target that already holds the item keeps its one entry, at its old place; a new entry goes
    // to the end.
    if (toPage >= 0 && !Holds(FTabs[toPage].Items, item))
        FTabs[toPage].Items.push_back(item);
    FModified = true;
}

// The page

TComponentToolbarPropertySheet::TComponentToolbarPropertySheet(TComponentToolbarFrame* frame)
    : TPropertySheet(ComponentToolbarPage),
      ListBoxPages(Named<QListWidget>("ListBoxPages")),
      ListViewComponents(Named<QTreeWidget>("ListViewComponents")),
      ButtonAddPage(Named<QPushButton>("ButtonAddPage")),
      ButtonDeletePage(Named<QPushButton>("ButtonDeletePage")),
      ButtonRenamePage(Named<QPushButton>("ButtonRenamePage")),
      ButtonMoveUp(Named<QPushButton>("ButtonMoveUp")),
      ButtonMoveDown(Named<QPushButton>("ButtonMoveDown")),
      ButtonReset(Named<QPushButton>("ButtonReset")) {
    FFrame = frame;
    setMinimumSize(441, 300);
    const TPageDescription& d = ComponentToolbarPage;
    for (auto* button : {ButtonAddPage, ButtonDeletePage, ButtonRenamePage, ButtonMoveUp, ButtonMoveDown, ButtonReset})
        button->setText(ToQt(d.CaptionOf(FromQt(button->objectName()))));
    ButtonAddPage->setToolTip("Add new page");
    ButtonDeletePage->setToolTip("Delete page");
    ButtonRenamePage->setToolTip("Rename page");
    ButtonMoveUp->setToolTip("Move up");
    ButtonMoveDown->setToolTip("Move down");
    ButtonReset->setToolTip("Reset component toolbar to default order");
    ListBoxPages->setFixedWidth(150);
    ListBoxPages->setDragEnabled(true);
    ListBoxPages->setAcceptDrops(true);
    // DragDrop rather than InternalMove, since components are dropped here from the other list.
    ListBoxPages->setDragDropMode(QAbstractItemView::DragDrop);
    ListBoxPages->setDefaultDropAction(Qt::MoveAction);
    // Drag and drop events arrive at the viewport and focus events at the list itself, so the
    // filter has to watch both.
    ListBoxPages->viewport()->installEventFilter(this);
    ListBoxPages->installEventFilter(this);
    ListViewComponents->setHeaderLabels({"Name", "Page", "Package"});
    ListViewComponents->setColumnWidth(0, 160);
    ListViewComponents->setColumnWidth(1, 100);
    ListViewComponents->setColumnWidth(2, 80);
    ListViewComponents->setRootIsDecorated(false);
    ListViewComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewComponents->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewComponents->setDragEnabled(true);
    ListViewComponents->setAcceptDrops(true);
    ListViewComponents->setDragDropMode(QAbstractItemView::DragDrop);
    ListViewComponents->viewport()->installEventFilter(this);
    ListViewComponents->installEventFilter(this);

    SetBody(Column{
        Row{Column{Label(d, "LabelPages"), Stretch(ListBoxPages)},
            Stretch(Column{Label(d, "LabelComponents"), Stretch(ListViewComponents)})},
        Row{ButtonAddPage, ButtonDeletePage, ButtonRenamePage, Stretch(), ButtonReset, ButtonMoveUp, ButtonMoveDown}});

    Connect(ListBoxPages, &QListWidget::currentRowChanged, this, [this] { TabChanged(); });
    Connect(ListViewComponents, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    Connect(ButtonAddPage, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::AddPageClick);
    Connect(ButtonDeletePage, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::DeletePageClick);
    Connect(ButtonRenamePage, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::RenamePageClick);
    Connect(ButtonMoveUp, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::MoveUpClick);
    Connect(ButtonMoveDown, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::MoveDownClick);
    Connect(ButtonReset, &QPushButton::clicked, this, &TComponentToolbarPropertySheet::ResetClick);
    // The palette is read at the first showing only, so that edits survive a visit to another
    // options page; the list is filled at each showing.
    OnShow.Add(this, [this] {
        if (!FPageShown) {
            FPageShown = true;
            if (auto* frame = Frame())
                FPages.InitData(*frame);
        }
        PopulatePageListBox();
    });
    On<TCloseMessage>([this](const TCloseMessage& message) { Closed(message.Accepted); });
}

// The frame given to the constructor comes first, then the main window's. The result can be null
// when there is no main window, so callers test it.
TComponentToolbarFrame* TComponentToolbarPropertySheet::Frame() const {
    return FFrame ? FFrame.data() : ComponentToolbarFrame();
}

int TComponentToolbarPropertySheet::ChosenPage() const {
    return ListBoxPages->currentRow();
}

void TComponentToolbarPropertySheet::PopulatePageListBox() {
    // With signals on, clearing and filling would run TabChanged for rows in between; it is called
    // once at the end instead.
    const QSignalBlocker quiet(ListBoxPages);
    ListBoxPages->clear();
    ListBoxPages->addItem(sAllPages);
    for (const auto& tab : FPages.Tabs())
        ListBoxPages->addItem(ToQt(tab.Name));
    ListBoxPages->setCurrentRow(0);
    TabChanged();
}

// Takes a row of the list, not a page index. The list is refilled first, which chooses row 0, and
// then choosing another row runs TabChanged through the signal.
void TComponentToolbarPropertySheet::ChoosePage(int page) {
    PopulatePageListBox();
    ListBoxPages->setCurrentRow(std::clamp(page, 0, ListBoxPages->count() - 1));
}

void TComponentToolbarPropertySheet::TabChanged() {
    const int chosen = ChosenPage();
    // Row 0, and -1 for no row, show all components. The reference is good only until the pages
    // change.
    const TPalItemList& items = chosen > 0 ? FPages.Tabs()[chosen - 1].Items : FPages.AllItems();
    ListViewComponents->clear();
    auto* frame = Frame();
    // The rows must stay in the order of the items, since moves and drops use a row number as the
    // index into them.
    for (const auto& item : items) {
        auto* row = new QTreeWidgetItem(ListViewComponents);
        row->setText(0, ToQt(item->GetName()));
        // This column shows the palette group that the component comes from, which need not be the
        // toolbar page it was put on.
        row->setText(1, ToQt(frame ? frame->GroupNameOf(item) : std::string()));
        row->setText(2, ToQt(item->GetPackageName()));
        QPixmap icon(16, 16);
        // A new pixmap has undefined contents; filled, it gives a blank icon for an item that
        // can't paint itself.
        icon.fill(Qt::transparent);
        if (auto paint = Supports<INTAPalettePaintIcon>(item)) {
            // The painter lives in this block so that it has finished before the pixmap becomes an
            // icon.
            QPainter painter(&icon);
            paint->Paint(painter, 0, 0, 0);
        }
        row->setIcon(0, QIcon(icon));
    }
    UpdateActions();
}

// Has to run whenever the chosen page, the chosen component or the focused list changes, as the
// move buttons depend on all three.
void TComponentToolbarPropertySheet::UpdateActions() {
    const int chosen = ChosenPage();
    const int pages = static_cast<int>(FPages.Tabs().size());
    const bool real = chosen > 0;
    ButtonReset->setVisible(chosen == 0);
    ButtonRenamePage->setVisible(real);
    ButtonDeletePage->setEnabled(real && FPages.Tabs()[chosen - 1].Items.empty());
    if (FMovePages) {
        // Rows 1 to the page count are pages: of three, the one in row 1 can't go up and the one
        // in row 3 can't go down.
        ButtonMoveUp->setEnabled(real && chosen > 1);
        ButtonMoveDown->setEnabled(real && chosen < pages);
    } else {
        const int row = ListViewComponents->currentIndex().row();
        const int rows = ListViewComponents->topLevelItemCount();
        ButtonMoveUp->setEnabled(real && row > 0);
        ButtonMoveDown->setEnabled(real && row >= 0 && row + 1 < rows);
    }
}

void TComponentToolbarPropertySheet::AddPageClick() {
    if (const auto name = InputQuery(sComponentToolbarCaption, sNewPagePrompt))
        if (const int page = FPages.AddPage(*name); page >= 0)
            ChoosePage(page + 1);
}

void TComponentToolbarPropertySheet::DeletePageClick() {
    const int chosen = ChosenPage();
    if (chosen > 0 && FPages.DeletePage(chosen - 1))
        ChoosePage(chosen);
}

void TComponentToolbarPropertySheet::RenamePageClick() {
    const int chosen = ChosenPage();
    if (chosen <= 0)
        return;
    if (const auto name = InputQuery(sComponentToolbarCaption, sNewPagePrompt, FPages.Tabs()[chosen - 1].Name))
        if (FPages.RenamePage(chosen - 1, *name))
            ChoosePage(chosen);
}

void TComponentToolbarPropertySheet::MoveUpClick() {
    const int chosen = ChosenPage();
    if (chosen <= 0)
        return;
    if (FMovePages) {
        if (chosen > 1) {
            // For row 3 this moves the page from index 2 to 1, which is row 2, chosen next.
            FPages.MovePage(chosen - 1, chosen - 2);
            ChoosePage(chosen - 1);
        }
        return;
    }
    const int row = ListViewComponents->currentIndex().row();
    if (row > 0) {
        FPages.MoveComponent(chosen - 1, row, row - 1);
        TabChanged();
        // TabChanged rebuilt the rows, so the moved component is chosen again; repeated clicks
        // then carry it further.
        ListViewComponents->setCurrentItem(ListViewComponents->topLevelItem(row - 1));
    }
}

void TComponentToolbarPropertySheet::MoveDownClick() {
    const int chosen = ChosenPage();
    if (chosen <= 0)
        return;
    if (FMovePages) {
        if (chosen < static_cast<int>(FPages.Tabs().size())) {
            FPages.MovePage(chosen - 1, chosen);
            ChoosePage(chosen + 1);
        }
        return;
    }
    const int row = ListViewComponents->currentIndex().row();
    if (row >= 0 && row + 1 < ListViewComponents->topLevelItemCount()) {
        FPages.MoveComponent(chosen - 1, row, row + 1);
        TabChanged();
        ListViewComponents->setCurrentItem(ListViewComponents->topLevelItem(row + 1));
    }
}

void TComponentToolbarPropertySheet::ResetClick() {
    // The mapping goes before the tabs are read again, so that they come in the default order.
    // This doesn't wait for the dialog to be accepted.
    if (tavrin::HasAppIniFile())
        DeleteMapping(tavrin::AppIniFile());
    if (auto* frame = Frame())
        FPages.InitData(*frame);
    PopulatePageListBox();
}

void TComponentToolbarPropertySheet::Closed(bool accepted) {
    auto* frame = Frame();
    // Saving comes before the palette is read again: the frame's groups still list the hidden
    // components, whose group names the entries need.
    if (accepted && FPages.Modified() && tavrin::HasAppIniFile() && frame)
        SaveMapping(tavrin::AppIniFile(), FPages.Tabs(), frame->Groups());
    if (frame)
        frame->InitializePalette(true);
}

bool TComponentToolbarPropertySheet::eventFilter(QObject* watched, QEvent* event) {
    // A return inside the guarded function leaves that function alone, so the outcome is carried
    // out in this variable.
    bool handled = false;
    Guarded([&] {
        if (event->type() == QEvent::FocusIn) {
            if (watched == ListBoxPages || watched == ListViewComponents) {
                // The list focused last decides what the move buttons move. Clicking a button
                // takes the focus to neither list, so the choice holds.
                FMovePages = watched == ListBoxPages;
                UpdateActions();
            }
            return;
        }
        const bool onPages = watched == ListBoxPages->viewport();
        const bool onComponents = watched == ListViewComponents->viewport();
        if (!onPages && !onComponents)
            return;
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
            return;
        // Drag enter and drag move events derive from QDropEvent in Qt, so one cast serves all
        // three types.
        auto* drop = static_cast<QDropEvent*>(event);
        const QObject* source = drop->source();
        const int chosen = ChosenPage();
        const QPoint at = drop->position().toPoint();
        bool accept = false;
        int target = -1;
        if (onPages) {
            // Over empty space the row is -1, which the tests below refuse.
            target = ListBoxPages->indexAt(at).row();
            if (source == ListViewComponents)
                accept = target >= 0 && target != chosen && ListViewComponents->currentItem();
            else if (source == ListBoxPages)
                accept = target > 0 && chosen > 0 && target != chosen;
        } else {
            target = ListViewComponents->indexAt(at).row();
            accept = source == ListViewComponents && chosen > 0 && target >= 0;
        }
        // Set for refused drags as well, so that the view's own drop code never changes rows
        // behind the copy's back.
        handled = true;
        if (!accept) {
            drop->ignore();
            return;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (event->type() != QEvent::Drop)
            return;
        if (onPages && source == ListBoxPages) {
            // The dragged page takes the target's place: row 1 dropped on row 3 is a move from
            // index 0 to 2, and row 3 is chosen.
            FPages.MovePage(chosen - 1, target - 1);
            ChoosePage(target);
        } else if (onPages) {
            const int row = ListViewComponents->currentIndex().row();
            const TPalItemList& items = chosen > 0 ? FPages.Tabs()[chosen - 1].Items : FPages.AllItems();
            if (row >= 0 && row < static_cast<int>(items.size())) {
                // Held by a reference of its own, because the move erases the entry that items
                // refers to.
                const auto item = items[row];
                // From the list of all components the source index is 0 - 1 = -1, so nothing is
                // removed; a drop on row 0 gives -1 as the target.
                FPages.MoveComponentToPage(chosen - 1, item, target - 1);
                TabChanged();
            }
        } else {
            const int row = ListViewComponents->currentIndex().row();
            // A drop on the component's own row, or with no current row, changes nothing, as
            // MoveComponent tests both.
            FPages.MoveComponent(chosen - 1, row, target);
            TabChanged();
        }
    });
    return handled || TPropertySheet::eventFilter(watched, event);
}

void RegisterComponentToolbarOptions() {
    RegisterPropertySheetClass<TComponentToolbarPropertySheet>(ComponentToolbarPage);
}

void UnregisterComponentToolbarOptions() {
    UnregisterPropertySheetClass(ComponentToolbarPage.ClassName);
}

}  // namespace pellory
