/*
 * Shows the palette's components as a row of buttons under a tab bar, and keeps the picked tool in
 * step with the palette services. Data runs one way: InitializePalette reads the services into
 * FGroups, FillTabs maps those to FTabs through the settings, SyncTabs matches the tab bar to
 * them, and TabSwitched hands the current tab's items to the buttons, which PositionButtons lays
 * out. Tab i of the bar must stay FTabs[i], and button i must stay item i of the current tab.
 * Changes during a services' update are held back, and one posted refill follows it.
 */
#include "pellory/PelloryFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <map>
#include <set>
#include <utility>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Packages.h"
#include "base/Scope.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/PropertySheets.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellory {
namespace {

// Pixels. PositionButtons steps by ButtonWidth, the same width that the button's constructor
// fixes, so the two have to change together.
constexpr int ButtonWidth = 27, ButtonHeight = 26, ScrollButtonWidth = 11;
// Compared with the sum of the horizontal and vertical distance since the press: a move by (1, 1)
// is still a click, one by (2, 1) starts a drag.
constexpr int DragDistance = 2;
// Milliseconds from the last change of the search text to the search.
constexpr int SearchDelay = 500;
// The wheel angle that counts as one step, and so as one button.
constexpr int WheelStep = 120;

// Null matches nothing, not even another null, so callers can pass an empty pick without testing
// it first.
bool SameItem(const Ref<IOTABasePaletteItem>& a, const Ref<IOTABasePaletteItem>& b) {
    return a && b && a.Get() == Supports<IOTABasePaletteItem>(b).Get();
}

/// The frame's ears on the palette services; the services may outlive the frame.
class TPaletteNotifier : public IOTAPaletteNotifier {
public:
    explicit TPaletteNotifier(TComponentToolbarFrame& frame) : FFrame(&frame) {}

    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        if (FFrame)
            FFrame->ItemAdded(group, item);
    }
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        if (FFrame)
            FFrame->ItemRemoved(group, item);
    }
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& item) override {
        if (FFrame)
            FFrame->SelectedToolChanged(item);
    }
    void BeginUpdate() override {
        if (FFrame)
            FFrame->BeginUpdate();
    }
    void EndUpdate() override {
        if (FFrame)
            FFrame->EndUpdate();
    }
    void Destroyed() override {
        if (FFrame)
            FFrame->Destroyed();
    }

private:
    // Turns null by itself when the frame is destroyed, which is why each notification tests it
    // before passing on.
    QPointer<TComponentToolbarFrame> FFrame;
};

/// "Group.Name" entries of a value, or of the Tool Palette's ids of that category.
TStrings MappedEntries(const TCustomIniFile& settings, const std::string& section, const std::string& tab) {
    TStrings entries;
    // Blank entries are dropped, so "A.X;;B.Y" gives two entries and an empty value gives none.
    for (auto& entry : ParseDelimitedText(settings.ReadString(section, tab), {.Delimiter = ';', .Strict = true}))
        if (!Trim(entry).empty())
            entries.push_back(Trim(entry));
    return entries;
}

/// The listed components by group and name, for the entries of a mapping: each group's names are read on the first
/// entry that names it, so that a mapping costs what it names, not what is installed; the first of equal names wins,
/// as a walk in order finds it.
class TListedIndex {
public:
    // Keeps a reference, and the maps point into its items: the groups must outlive the index and
    // stay unchanged while it is in use.
    explicit TListedIndex(const std::vector<TPaletteGroupItems>& groups) : FGroups(groups) {}

    const Ref<IOTAComponentPaletteItem>* Find(std::string_view group, std::string_view name) const {
        // Built on the first search. Groups of equal name are collected under one key, in their
        // order, so a name is looked for in all of them. Unlike tab names, these keys compare with
        // case.
        if (FByGroup.empty())
            for (const auto& each : FGroups)
                FByGroup[each.Name].Groups.push_back(&each);
        const auto listed = FByGroup.find(group);
        if (listed == FByGroup.end())
            return nullptr;
        auto& names = listed->second;
        if (!names.Read) {
            // try_emplace leaves an existing key alone, which is what lets the first of equal
            // names win.
            for (const auto* each : names.Groups)
                for (const auto& item : each->Items)
                    names.Items.try_emplace(item->GetName(), &item);
            names.Read = true;
        }
        const auto item = names.Items.find(name);
        return item == names.Items.end() ? nullptr : item->second;
    }
    /// The first group that lists a component of the name; null for none.
    const std::string* GroupOf(std::string_view name) const {
        // A map of its own, by component name alone, because the ids kept by the Tool Palette are
        // looked up here without a group.
        if (FGroupOfName.empty())
            for (const auto& group : FGroups)
                for (const auto& item : group.Items)
                    FGroupOfName.try_emplace(item->GetName(), group.Name);
        const auto group = FGroupOfName.find(name);
        return group == FGroupOfName.end() ? nullptr : &group->second;
    }

    /// The component of a "Group.Name" entry. A group's name may hold dots of its own ("Vendor.Grids"), so each dot
    /// is tried, from the first, as the one between the two.
    const Ref<IOTAComponentPaletteItem>* FindEntry(std::string_view entry) const {
        // For "Vendor.Grids.TGrid" the first dot gives group "Vendor" and name "Grids.TGrid",
        // which is not found; the second gives "Vendor.Grids" and "TGrid". An entry without a dot
        // finds nothing.
        for (size_t dot = entry.find('.'); dot != std::string_view::npos; dot = entry.find('.', dot + 1))
            if (const auto* item = Find(entry.substr(0, dot), entry.substr(dot + 1)))
                return item;
        return nullptr;
    }

private:
    // The groups that share one name, and their items by name once Read is set. Items points at
    // the references held in the groups, so it copies none of them.
    struct TGroupNames {
        std::vector<const TPaletteGroupItems*> Groups;
        std::map<std::string, const Ref<IOTAComponentPaletteItem>*, std::less<>> Items;
        bool Read = false;
    };

    const std::vector<TPaletteGroupItems>& FGroups;
    mutable std::map<std::string, TGroupNames, std::less<>> FByGroup;
    /// Only a mapping taken over from the Tool Palette asks for it.
    mutable std::map<std::string, std::string, std::less<>> FGroupOfName;
};

}  // namespace

// The mapping

std::vector<TToolbarTab> MapTabs(const std::vector<TPaletteGroupItems>& groups, const TCustomIniFile& settings,
                                 bool toolPaletteExists) {
    // Works in three passes: the tabs in their saved order, then the items that the mapping puts
    // into them, then the items no mapping placed, which go to the tab named after their own
    // group. So a newly installed component shows up without any change to the settings.
    std::vector<TToolbarTab> tabs;
    // Tab names compare without case.
    TTextMap<int> tabIndices;
    const auto tabIndex = [&](std::string_view name) {
        // Answers -1 for a name that has no tab yet; the callers below use that to skip duplicates
        // and unknown names.
        const auto found = tabIndices.find(name);
        return found == tabIndices.end() ? -1 : found->second;
    };
    const auto addTab = [&](const std::string& name) {
        tabIndices.emplace(name, static_cast<int>(tabs.size()));
        tabs.push_back({name, {}});
    };
    // The value with the empty name holds the order of the tabs. A tab listed here is made even if
    // no group has its name, since it may hold items of several groups.
    for (const auto& name : ParseDelimitedText(settings.ReadString(ComponentToolbarMapping, ""), {.Strict = true}))
        if (const std::string trimmed = Trim(name); !trimmed.empty() && tabIndex(trimmed) < 0)
            addTab(trimmed);

    // The Tool Palette's settings are consulted only while the toolbar has no tab order of its
    // own.
    const bool fallback = tabs.empty() && toolPaletteExists;
    if (fallback) {
        // Without a saved order, the names of the values in the section serve as one.
        TStrings names = ParseDelimitedText(settings.ReadString(ToolPaletteMapping, ""));
        if (names.empty())
            names = settings.ReadSection(ToolPaletteMapping);
        for (const auto& name : names) {
            const std::string trimmed = Trim(name);
            // Names taken over from the Tool Palette become tabs only if a listed group still has
            // that name, compared without case.
            const bool known =
                std::ranges::any_of(groups, [&](const auto& group) { return SameText(group.Name, trimmed); });
            if (!trimmed.empty() && tabIndex(trimmed) < 0 && known)
                addTab(trimmed);
        }
    }

    const TListedIndex listed(groups);
    // Items already in a tab, by address. It keeps an item from showing in two tabs: the first
    // mention in the mapping wins, and the last pass adds just what is missing here.
    std::set<const IOTAComponentPaletteItem*> placed;
    // Even in the fallback, entries that the toolbar itself has stored are read first; the other
    // section is walked only when the toolbar's is empty.
    const std::string section = fallback && settings.ReadSection(ComponentToolbarMapping).empty()
                                    ? std::string(ToolPaletteMapping)
                                    : std::string(ComponentToolbarMapping);
    for (const auto& valueName : settings.ReadSection(section)) {
        // The empty name is the tab order, not a tab, and values of tabs that were not made above
        // are passed over.
        const int tab = valueName.empty() ? -1 : tabIndex(valueName);
        if (tab < 0)
            continue;
        TStrings entries =
            section == ComponentToolbarMapping ? MappedEntries(settings, section, valueName) : TStrings{};
        // Reached for the Tool Palette's section, and also for a toolbar value that turned out
        // empty during the fallback.
        if (fallback && entries.empty()) {
            // The Tool Palette keeps ids; the part after the last "." names the item.
            for (const auto& id : ParseDelimitedText(settings.ReadString(ToolPaletteMapping, valueName))) {
                // An id "Some.Path.TButton" gives "TButton". Without a dot, rfind answers npos,
                // and npos + 1 wraps to 0, so the whole id is the name. An id that ends in
                // ".Frames." would give an empty name, hence the case of its own.
                const std::string name = id.ends_with(".Frames.") ? "Frames" : id.substr(id.rfind('.') + 1);
                // The id is turned into the same "Group.Name" form as a stored entry, so that one
                // loop below places both kinds. Ids of components that are not listed are skipped.
                if (const std::string* group = listed.GroupOf(name))
                    entries.push_back(*group + "." + name);
            }
        }
        for (const auto& entry : entries)
            if (const auto* item = listed.FindEntry(entry); item && placed.insert(item->Get()).second)
                tabs[tab].Items.push_back(*item);
    }

    for (const auto& group : groups) {
        // What is left of this group, in the group's own order.
        TPalItemList rest;
        for (const auto& item : group.Items)
            if (!placed.contains(item.Get()))
                rest.push_back(item);
        int tab = tabIndex(group.Name);
        if (tab < 0) {
            // A group whose items were all mapped elsewhere gets no tab; otherwise the bar would
            // show an empty one for it.
            if (rest.empty())
                continue;
            tab = static_cast<int>(tabs.size());
            addTab(group.Name);
        }
        auto& items = tabs[tab].Items;
        items.insert(items.end(), rest.begin(), rest.end());
        // Marked after the whole group is done, so that a later group listing the same item does
        // not show it again.
        for (const auto& item : rest)
            placed.insert(item.Get());
    }
    return tabs;
}

void SaveTabOrder(TCustomIniFile& settings, const std::vector<std::string>& tabs) {
    settings.WriteString(ComponentToolbarMapping, "", ToDelimitedText(tabs));
}

void DeleteMapping(TCustomIniFile& settings) {
    // The order is blanked rather than deleted, and the loop then skips the empty name. MapTabs
    // reads a blank order as none.
    settings.WriteString(ComponentToolbarMapping, "", "");
    for (const auto& name : settings.ReadSection(ComponentToolbarMapping))
        if (!name.empty())
            settings.DeleteKey(ComponentToolbarMapping, name);
}

void SaveMapping(TCustomIniFile& settings, const std::vector<TToolbarTab>& tabs,
                 const std::vector<TPaletteGroupItems>& groups) {
    // The old values go first: the value of a tab that was renamed or removed would otherwise stay
    // in the section beside the new ones.
    DeleteMapping(settings);
    TStrings names;
    for (const auto& tab : tabs)
        names.push_back(tab.Name);
    SaveTabOrder(settings, names);
    for (const auto& tab : tabs) {
        TStrings entries;
        // Written as "Group.Name", the form that MapTabs reads back. The group is the one that
        // lists the item, not the tab it is shown in, since the two differ once an item is moved.
        for (const auto& item : tab.Items)
            entries.push_back(GroupNameOf(groups, item) + "." + item->GetName());
        settings.WriteString(ComponentToolbarMapping, tab.Name, Join(entries, ";"));
    }
}

std::string GroupNameOf(const std::vector<TPaletteGroupItems>& groups, const Ref<IOTAComponentPaletteItem>& item) {
    // Compares by address, not by name. The answer is empty if no group holds the item.
    for (const auto& group : groups)
        if (std::ranges::any_of(group.Items, [&](const auto& listed) { return listed.Get() == item.Get(); }))
            return group.Name;
    return {};
}

// The button

TPalItemSpeedButton::TPalItemSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setCheckable(true);
    setFixedSize(ButtonWidth, ButtonHeight);
    // A click must not take the focus from where the user is working.
    setFocusPolicy(Qt::NoFocus);
}

void TPalItemSpeedButton::SetPalItem(const Ref<IOTAComponentPaletteItem>& item) {
    // A refill hands most buttons the item they already have; returning here spares them a
    // repaint.
    if (item.Get() == FItem.Get())
        return;
    FItem = item;
    setObjectName(item ? ToQt(item->GetName()) : QString());
    setToolTip(item ? ToQt(item->GetHintText()) : QString());
    update();
}

void TPalItemSpeedButton::paintEvent(QPaintEvent* event) {
    // The base class draws first, frame and pressed state included, so that the icon lands on top
    // of it. The offsets centre a 24 pixel square: (27 - 24) / 2 and (26 - 24) / 2 both give 1.
    QToolButton::paintEvent(event);
    if (auto icon = Supports<INTAPalettePaintIcon>(FItem)) {
        QPainter painter(this);
        Guarded([&] { icon->Paint(painter, (width() - 24) / 2, (height() - 24) / 2, 1); });
    }
}

// The frame

TComponentToolbarFrame::TComponentToolbarFrame(QWidget* parent, Ref<IOTAPaletteServices> services)
    : QWidget(parent),
      TabControl(new QTabBar(this)),
      FilterEdit(new QLineEdit(this)),
      tbSelector(new QToolButton(this)),
      PanelButtons(new QWidget(this)),
      SpeedButtonScrollLeft(new QToolButton(this)),
      SpeedButtonRemaining(new QToolButton(this)),
      SpeedButtonScrollRight(new QToolButton(this)),
      SearchTimer(new QTimer(this)) {
    setObjectName("ComponentToolbarFrame");
    SetComponentName(TabControl, "TabControl");
    SetComponentName(FilterEdit, "FilterEdit");
    SetComponentName(tbSelector, "tbSelector");
    SetComponentName(PanelButtons, "PanelButtons");
    SetComponentName(SpeedButtonScrollLeft, "SpeedButtonScrollLeft");
    SetComponentName(SpeedButtonRemaining, "SpeedButtonRemaining");
    SetComponentName(SpeedButtonScrollRight, "SpeedButtonScrollRight");
    SearchTimer->setObjectName("SearchTimer");

    TabControl->setMovable(true);
    TabControl->setExpanding(false);
    TabControl->setUsesScrollButtons(true);
    TabControl->setDocumentMode(true);
    FilterEdit->setPlaceholderText("Search");
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setMinimumWidth(120);
    FilterEdit->setMaximumWidth(162);
    tbSelector->setCheckable(true);
    tbSelector->setChecked(true);
    tbSelector->setAutoRaise(true);
    tbSelector->setText("\u2196");
    tbSelector->setToolTip("Deselect the current Component Palette item");
    for (const auto& [button, text] :
         {std::pair{SpeedButtonScrollLeft, "\u2039"}, std::pair{SpeedButtonRemaining, "\u00BB"},
          std::pair{SpeedButtonScrollRight, "\u203A"}}) {
        button->setAutoRaise(true);
        button->setText(text);
        button->setFixedSize(ScrollButtonWidth + 4, ButtonHeight);
    }
    SpeedButtonRemaining->setToolTip("More components");
    PanelButtons->setMinimumHeight(ButtonHeight);
    // Resize and Wheel of the panel arrive in eventFilter, which lays the buttons out again or
    // scrolls them.
    PanelButtons->installEventFilter(this);
    SearchTimer->setSingleShot(true);
    SearchTimer->setInterval(SearchDelay);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(TabControl, 1);
    header->addWidget(tbSelector);
    header->addWidget(FilterEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(SpeedButtonScrollLeft);
    buttons->addWidget(PanelButtons, 1);
    buttons->addWidget(SpeedButtonRemaining);
    buttons->addWidget(SpeedButtonScrollRight);
    // Given this frame as parent, the column becomes its layout and takes over the two rows added
    // to it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(buttons);
    setMinimumWidth(400);

    // Filling, syncing and clearing change the current tab many times over while FTabs may not
    // match the bar. They set FFillingTabs, and the switch is handled once after them.
    Connect(TabControl, &QTabBar::currentChanged, this, [this] {
        if (!FFillingTabs)
            TabSwitched();
    });
    Connect(TabControl, &QTabBar::tabMoved, this, &TComponentToolbarFrame::TabMoved);
    for (QWidget* area : {static_cast<QWidget*>(TabControl), PanelButtons}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        Connect(area, &QWidget::customContextMenuRequested, this,
                [this, area](const QPoint& point) { ShowTabList(area->mapToGlobal(point)); });
    }
    // The arrow stands for "no component": choosing it clears the pick and any lock.
    Connect(tbSelector, &QToolButton::clicked, this, [this] { SetSelectedButtonItem(nullptr); });
    Connect(SpeedButtonScrollLeft, &QToolButton::clicked, this, [this] { ScrollButtons(-1); });
    Connect(SpeedButtonScrollRight, &QToolButton::clicked, this, [this] { ScrollButtons(1); });
    Connect(SpeedButtonRemaining, &QToolButton::clicked, this, &TComponentToolbarFrame::ShowRemaining);
    // Cleared text shows everything again at once. For other text, start() restarts a running
    // timer, so a quickly typed word leads to one refill, not one for each letter.
    Connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Trim(FromQt(text)).empty()) {
            SearchTimer->stop();
            SetCurrentFilter({});
        } else {
            SearchTimer->start();
        }
    });
    Connect(SearchTimer, &QTimer::timeout, this, &TComponentToolbarFrame::ApplySearch);
    FilterEdit->installEventFilter(this);

    // A caller can hand in services of its own; with null, the registered ones are looked up.
    // There may be none, so the uses of FPalServices below test it.
    FPalServices = services ? std::move(services) : Service<IOTAPaletteServices>();
    if (FPalServices)
        FNotifierSlot.Add(FPalServices, New<TPaletteNotifier>(*this));
    if (tavrin::HasAppIniFile())
        FAutoShowInUndocked = tavrin::AppIniFile().ReadBool(ComponentToolbarSection, AutoShowInUndockedValue, true);
    // No item of a package that goes may stay here.
    FUnloadHandler = PackageUnloading().Add([this](TLibraryModule&) { Clear(); });
}

TComponentToolbarFrame::~TComponentToolbarFrame() {
    // The handler captures this frame, so it has to be gone before the frame is.
    PackageUnloading().Remove(FUnloadHandler);
    if (tavrin::HasAppIniFile())
        tavrin::AppIniFile().WriteBool(ComponentToolbarSection, AutoShowInUndockedValue, FAutoShowInUndocked);
    FNotifierSlot.Remove();
}

bool TComponentToolbarFrame::FilterItem(const Ref<IOTAComponentPaletteItem>& item) const {
    // Expects an item that is not null. FFilter is kept in upper case by SetCurrentFilter, so
    // upper-casing the name is enough for a search without case: "GRID" finds "TStringGrid".
    return (FForceVisible || item->GetVisible()) &&
           (FFilter.empty() || UpperCase(item->GetName()).find(FFilter) != std::string::npos);
}

void TComponentToolbarFrame::InitializePalette(bool reloadGroups, bool forceVisible) {
    // Builds the whole bar anew. Pass false for reloadGroups when FGroups has already been brought
    // up to date by hand, as ItemAdded and ItemRemoved do; the services are then not read again.
    const int current = TabControl->currentIndex();
    // The tab is remembered by its caption, since its index may mean another tab after the refill.
    const std::string caption = current >= 0 ? FromQt(TabControl->tabText(current)) : std::string();
    FItemLocked = false;
    // Forgets the pick here without telling the services, so their tool stays as it is. A caller
    // that wants to keep showing it must read it back, as RefillAfterUpdates does.
    FSelectedButtonItem = nullptr;
    FCurrentTab = -1;
    const std::string state = FPalServices ? FPalServices->GetPaletteState() : std::string();
    // Items that are not visible are left out only while a designer is active and no code editor
    // is. With an empty state, or with both words in it, everything is listed.
    FForceVisible = forceVisible || state.empty() || state.find("CodeEditorActive") != std::string::npos ||
                    state.find("DesignerActive") == std::string::npos;
    if (reloadGroups) {
        FGroups.clear();
        if (auto base = FPalServices ? FPalServices->GetBaseGroup() : nullptr)
            for (int index = 0; index < base->GetCount(); ++index)
                if (auto group = Supports<IOTAPaletteGroup>(base->GetItem(index))) {
                    TPaletteGroupItems listed{group->GetName(), {}};
                    for (int child = 0; child < group->GetCount(); ++child)
                        if (auto item = Supports<IOTAComponentPaletteItem>(group->GetItem(child));
                            item && FilterItem(item))
                            listed.Items.push_back(item);
                    // A group with no item that passes the filter is not kept. ItemAdded may
                    // therefore fail to find a group that the services do have.
                    if (!listed.Items.empty())
                        FGroups.push_back(std::move(listed));
                }
    }
    FillTabs();
    int select = -1;
    for (int index = 0; index < TabControl->count(); ++index)
        if (FromQt(TabControl->tabText(index)) == caption)
            select = index;
    // The remembered tab is gone: take the first one. With no tabs at all, select stays -1.
    if (select < 0 && TabControl->count() > 0)
        select = 0;
    {
        const TScopedValue filling(FFillingTabs, true);
        TabControl->setCurrentIndex(select);
    }
    // Called directly, because the bar signals a change only when the index differs, while the
    // items behind an unchanged index may be new.
    TabSwitched();
}

void TComponentToolbarFrame::FillTabs() {
    // Nests within other holders of the flag: the scoped value is put back at the end of the
    // method.
    const TScopedValue filling(FFillingTabs, true);
    std::vector<TToolbarTab> tabs;
    if (tavrin::HasAppIniFile())
        tabs = MapTabs(FGroups, tavrin::AppIniFile(), tavrin::ToolFormMade());
    else
        for (const auto& group : FGroups)
            tabs.push_back({group.Name, group.Items});
    FTabs.clear();
    // While a filter is set, tabs without a match disappear; without one, empty tabs stay, so that
    // a tab the user made remains in place.
    for (auto& tab : tabs)
        if (FFilter.empty() || !tab.Items.empty())
            FTabs.push_back(std::move(tab));
    SyncTabs();
}

void TComponentToolbarFrame::SyncTabs() {
    // A package's load adds or takes away a few pages: the tabs that stay are kept, so that the bar lays itself out
    // again for what changed, not once for every tab there is.
    const TScopedValue filling(FFillingTabs, true);
    // After each round, the tabs before index match FTabs by name and place. FTabs must hold its
    // final order before this runs.
    int index = 0;
    for (const auto& tab : FTabs) {
        const QString name = ToQt(tab.Name);
        if (index < TabControl->count() && TabControl->tabText(index) != name) {
            // A tab further on with this name means that the ones before it went.
            int found = index + 1;
            while (found < TabControl->count() && TabControl->tabText(found) != name)
                ++found;
            // Runs down from the tab before the match to index. With A, B, C in the bar and A, C
            // wanted, found is 2 at index 1, so tab 1 is removed once and C moves into its place.
            if (found < TabControl->count())
                while (found-- > index)
                    TabControl->removeTab(index);
        }
        // No such tab further on, so it is new. With A, C in the bar and A, B, C wanted, B goes in
        // at 1 and C is met in the next round.
        if (index >= TabControl->count() || TabControl->tabText(index) != name)
            TabControl->insertTab(index, name);
        ++index;
    }
    // Whatever still follows belongs to no entry of FTabs.
    while (TabControl->count() > index)
        TabControl->removeTab(TabControl->count() - 1);
}

void TComponentToolbarFrame::SaveTabOrder() {
    if (!tavrin::HasAppIniFile())
        return;
    TStrings names;
    for (const auto& tab : FTabs)
        names.push_back(tab.Name);
    pellory::SaveTabOrder(tavrin::AppIniFile(), names);
}

void TComponentToolbarFrame::Clear() {
    // Comes first, so that the services let go of the tool as well. The steps after it drop the
    // other references to items: the groups, the tabs and the buttons.
    SetSelectedButtonItem(nullptr);
    FGroups.clear();
    FTabs.clear();
    FCurrentTab = -1;
    for (auto* button : FButtons)
        button->SetPalItem(nullptr);
    const TScopedValue filling(FFillingTabs, true);
    while (TabControl->count() > 0)
        TabControl->removeTab(0);
    // TabSwitched is held back by the flag here, so the layout is done directly. With FCurrentTab
    // at -1 the count is 0, and all buttons are hidden.
    PositionButtons();
}

void TComponentToolbarFrame::ClearFilter() {
    // Resets the search without refilling the bar: the blocked signal keeps textChanged from doing
    // so. The tabs show the change at the next InitializePalette that reloads the groups.
    SearchTimer->stop();
    const QSignalBlocker quiet(FilterEdit);
    FilterEdit->clear();
    FFilter.clear();
}

void TComponentToolbarFrame::SetCurrentFilter(const std::string& text) {
    // Compared in the form it is stored in, so adding a space or changing the case of the text
    // does not refill the bar.
    const std::string filter = UpperCase(Trim(text));
    if (filter == FFilter)
        return;
    FFilter = filter;
    InitializePalette(true);
}

void TComponentToolbarFrame::ApplySearch() {
    // Enter may come before the timer is due; stopping it avoids a second run for the same text.
    SearchTimer->stop();
    SetCurrentFilter(FromQt(FilterEdit->text()));
}

std::string TComponentToolbarFrame::GroupNameOf(const Ref<IOTAComponentPaletteItem>& item) const {
    return pellory::GroupNameOf(FGroups, item);
}

// Buttons

void TComponentToolbarFrame::TabSwitched() {
    const int index = TabControl->currentIndex();
    // -1 means that no tab is shown. The methods below test for it before they use FCurrentTab as
    // an index into FTabs.
    FCurrentTab = index >= 0 && index < GetTabCount() ? index : -1;
    // The scroll position belongs to the tab that was left. A caller that wants to keep it has to
    // save it before and restore it after, as RefillAfterUpdates does.
    FLeftButtonIndex = 0;
    SyncButtons();
    PositionButtons();
}

// Buttons are made as needed and then reused, never taken away here: after a tab of 12 items, one
// of 5 leaves 7 buttons with no item, which PositionButtons hides.
void TComponentToolbarFrame::SyncButtons() {
    static const TPalItemList none;
    const TPalItemList& items = FCurrentTab >= 0 ? FTabs[FCurrentTab].Items : none;
    while (FButtons.size() < items.size()) {
        auto* button = new TPalItemSpeedButton(PanelButtons);
        button->installEventFilter(this);
        // The item is read at the time of the click, since the same button serves other items
        // after a switch of tabs.
        Connect(button, &QToolButton::clicked, this, [this, button] {
            if (button->PalItem())
                ButtonClicked(*button);
        });
        FButtons.push_back(button);
    }
    for (size_t index = 0; index < FButtons.size(); ++index)
        FButtons[index]->SetPalItem(index < items.size() ? items[index] : nullptr);
}

std::vector<TPalItemSpeedButton*> TComponentToolbarFrame::ShownButtons() const {
    std::vector<TPalItemSpeedButton*> shown;
    // isHidden asks about the button itself, so the answer also holds while the frame is not on
    // screen, when isVisible would be false for all of them.
    for (auto* button : FButtons)
        if (button->PalItem() && !button->isHidden())
            shown.push_back(button);
    return shown;
}

TPalItemSpeedButton& TComponentToolbarFrame::ButtonAt(int index) const {
    // Checked against the tab's items rather than the buttons, because a spare button has no item,
    // and QA_GetButtonName uses the item without a test.
    const int count = FCurrentTab >= 0 ? static_cast<int>(FTabs[FCurrentTab].Items.size()) : 0;
    if (index < 0 || index >= count)
        throw EListError(Format("List index out of bounds (%d)", index));
    return *FButtons[index];
}

int TComponentToolbarFrame::QA_GetButtonLeft(int index) const {
    return ButtonAt(index).x();
}

int TComponentToolbarFrame::QA_GetButtonTop(int index) const {
    return ButtonAt(index).y();
}

std::string TComponentToolbarFrame::QA_GetButtonName(int index) const {
    return ButtonAt(index).PalItem()->GetClassName();
}

void TComponentToolbarFrame::PositionButtons() {
    const int count = FCurrentTab >= 0 ? static_cast<int>(FTabs[FCurrentTab].Items.size()) : 0;
    // Keeps the first shown index valid after the tab has shrunk; for an empty tab the range is
    // just 0.
    FLeftButtonIndex = std::clamp(FLeftButtonIndex, 0, std::max(0, count - 1));
    int x = 0;
    FVisibleButtonCount = 0;
    for (int index = 0; index < static_cast<int>(FButtons.size()); ++index) {
        auto* button = FButtons[index];
        // With a panel 100 wide and 10 items scrolled to 2, the places 0, 27 and 54 fit, and 81 +
        // 27 = 108 does not: items 2 to 4 are shown. x stays where it is after the first that does
        // not fit, so none after it is shown either.
        const bool fits = index < count && index >= FLeftButtonIndex && x + ButtonWidth <= PanelButtons->width();
        if (fits) {
            button->move(x, 0);
            x += ButtonWidth;
            ++FVisibleButtonCount;
        }
        button->setVisible(fits);
    }
    SpeedButtonScrollLeft->setEnabled(FLeftButtonIndex > 0);
    SpeedButtonScrollRight->setEnabled(FLeftButtonIndex + FVisibleButtonCount < count);
    // Also enabled when the hidden items are all on the left, since ShowRemaining lists both
    // sides.
    SpeedButtonRemaining->setEnabled(FVisibleButtonCount < count);
    UpdateButtonStates();
}

void TComponentToolbarFrame::UpdateButtonStates() {
    // A checkable button toggles itself on a click, so the checks are set from the pick again each
    // time: a second click on the picked button leaves it down. The test for a pick keeps spare
    // buttons from matching, as null would equal null.
    for (auto* button : FButtons)
        button->setChecked(FSelectedButtonItem && button->PalItem().Get() == FSelectedButtonItem.Get());
    tbSelector->setChecked(!FSelectedButtonItem);
}

void TComponentToolbarFrame::ScrollButtons(int delta) {
    // Negative scrolls to the left. Both loops stop at their end: with 10 items, 3 shown and the
    // first at 6, a delta of 5 moves to 7, as 7 + 3 reaches the count.
    const int count = FCurrentTab >= 0 ? static_cast<int>(FTabs[FCurrentTab].Items.size()) : 0;
    for (; delta < 0 && FLeftButtonIndex > 0; ++delta)
        --FLeftButtonIndex;
    for (; delta > 0 && FLeftButtonIndex + FVisibleButtonCount < count; --delta)
        ++FLeftButtonIndex;
    PositionButtons();
}

void TComponentToolbarFrame::ShowRemaining() {
    if (FCurrentTab < 0)
        return;
    // Lists the items that have no visible button: those scrolled off to the left, a separator,
    // then those to the right. With the first at 2 and 3 shown, that is 0 and 1, then 5 onwards.
    QMenu menu(this);
    menu.setObjectName("ComponentPopupMenu");
    const auto& items = FTabs[FCurrentTab].Items;
    const int end = FLeftButtonIndex + FVisibleButtonCount;
    bool separated = false;
    for (int index = 0; index < static_cast<int>(items.size()); ++index) {
        if (index >= FLeftButtonIndex && index < end)
            continue;
        // Set before the first item on the right, and only if there are any on the left to part it
        // from.
        if (index >= end && FLeftButtonIndex > 0 && !separated) {
            menu.addSeparator();
            separated = true;
        }
        const auto item = items[index];
        QPixmap icon(16, 16);
        // A new pixmap has undefined contents; without the fill, they would show around the icon.
        icon.fill(Qt::transparent);
        if (auto paint = Supports<INTAPalettePaintIcon>(item)) {
            // The painter ends with this block, before the pixmap is copied into the icon.
            QPainter painter(&icon);
            paint->Paint(painter, 0, 0, 0);
        }
        QAction* entry = menu.addAction(QIcon(icon), ToQt(item->GetName()));
        entry->setToolTip(ToQt(item->GetHintText()));
        entry->setCheckable(true);
        entry->setChecked(item.Get() == FSelectedButtonItem.Get());
        Connect(entry, &QAction::triggered, this,
                [this, item] { SelectItem(item, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    }
    menu.exec(SpeedButtonRemaining->mapToGlobal(QPoint(0, SpeedButtonRemaining->height())));
}

void TComponentToolbarFrame::ShowTabList(const QPoint& where) {
    QMenu menu(this);
    menu.setObjectName("PalettePopupMenu");
    // Sorted by name for the menu, while each entry carries the tab's index in the bar, which is
    // what the choice needs.
    std::vector<std::pair<std::string, int>> sorted;
    for (int index = 0; index < GetTabCount(); ++index)
        sorted.emplace_back(FTabs[index].Name, index);
    std::ranges::sort(sorted, [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    for (const auto& [name, index] : sorted) {
        QAction* entry = menu.addAction(ToQt(name));
        entry->setCheckable(true);
        entry->setChecked(index == FCurrentTab);
        // Goes through the bar, so that its currentChanged signal leads to TabSwitched as a click
        // on the tab would.
        Connect(entry, &QAction::triggered, this, [this, index] { TabControl->setCurrentIndex(index); });
    }
    menu.exec(where);
}

// Picking

void TComponentToolbarFrame::SelectItem(const Ref<IOTAComponentPaletteItem>& item, bool locked) {
    // This order matters: SetSelectedButtonItem clears the lock, so it can be set only afterwards.
    // Null is never locked.
    SetSelectedButtonItem(item);
    FItemLocked = locked && item;
}

void TComponentToolbarFrame::ButtonClicked(TPalItemSpeedButton& button) {
    // Shift picks the tool for several drops; see SelectedToolChanged for how it stays picked.
    SelectItem(button.PalItem(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TComponentToolbarFrame::ButtonDoubleClicked(TPalItemSpeedButton& button) {
    // A reference of its own: the button may be given another item if the bar is refilled while
    // Execute runs.
    const Ref<IOTAComponentPaletteItem> item = button.PalItem();
    if (!item)
        return;
    SetSelectedButtonItem(item);
    item->Execute();
    SetSelectedButtonItem(nullptr);
}

void TComponentToolbarFrame::SetSelectedButtonItem(const Ref<IOTAComponentPaletteItem>& item) {
    // The lock goes even if the item stays the same, so a plain click on a locked tool unlocks it.
    FItemLocked = false;
    if (item.Get() != FSelectedButtonItem.Get()) {
        // Stored before the services are told, so that a notification they send back from within
        // the call finds the pick already in place.
        FSelectedButtonItem = item;
        if (FPalServices)
            FPalServices->SetSelectedTool(item);
    }
    UpdateButtonStates();
}

void TComponentToolbarFrame::SelectedToolChanged(const Ref<IOTABasePaletteItem>& item) {
    // RefillAfterUpdates asks the services for their tool once the update is over.
    if (FUpdateCount > 0)
        return;
    if (FItemLocked && FSelectedButtonItem && !item) {
        // The component was placed; a locked tool stays picked. It is picked again once the palette's views are
        // done with this change, which they may still be passing on.
        QTimer::singleShot(0, this, [this, locked = FSelectedButtonItem] {
            // Things may have changed by the time this runs: the lock must still hold for the same
            // item, the services must still be there, and no other tool may have been picked
            // meanwhile.
            if (FItemLocked && FSelectedButtonItem.Get() == locked.Get() && FPalServices &&
                !FPalServices->GetSelectedTool())
                Guarded([&] { FPalServices->SetSelectedTool(locked); });
        });
        return;
    }
    // Picking the locked tool again, as the call above does, comes back here with the same item
    // and so keeps the lock. Another tool ends it.
    if (!SameItem(FSelectedButtonItem, item))
        FItemLocked = false;
    FSelectedButtonItem = Supports<IOTAComponentPaletteItem>(item);
    UpdateButtonStates();
}

void TComponentToolbarFrame::TabMoved(int from, int to) {
    // The bar also moves tabs while it is being filled, and FTabs is not to be touched then.
    if (FFillingTabs || from < 0 || to < 0 || from >= GetTabCount() || to >= GetTabCount())
        return;
    // The target counts in the list without the moved tab: from 0 to 2, A, B, C becomes B, C after
    // the erase and B, C, A after the insert, which is the order the bar shows.
    auto tab = std::move(FTabs[from]);
    FTabs.erase(FTabs.begin() + from);
    FTabs.insert(FTabs.begin() + to, std::move(tab));
    // Only the index may have changed, not the tab shown, so the buttons need no new items.
    FCurrentTab = TabControl->currentIndex();
    SaveTabOrder();
}

bool TComponentToolbarFrame::eventFilter(QObject* watched, QEvent* event) {
    // A return inside the guarded function leaves only that function, so the result is carried out
    // in this variable.
    bool handled = false;
    Guarded([&] {
        if (watched == FilterEdit && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                ApplySearch();
                handled = true;
            } else if (key->key() == Qt::Key_Escape) {
                SearchTimer->stop();
                FilterEdit->clear();
                // Clearing the edit already resets the filter through textChanged, but an edit
                // that was empty sends no signal. When the filter is reset already, this call does
                // nothing.
                SetCurrentFilter({});
                handled = true;
            }
            return;
        }
        if (watched == PanelButtons) {
            if (event->type() == QEvent::Resize)
                PositionButtons();
            else if (event->type() == QEvent::Wheel) {
                const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                // Turning the wheel up scrolls to the left: 240 gives -2, and -120 gives 1.
                ScrollButtons(delta > 0 ? -(delta / WheelStep) : (-delta) / WheelStep);
                handled = true;
            }
            return;
        }
        auto* button = dynamic_cast<TPalItemSpeedButton*>(watched);
        if (!button || !button->PalItem())
            return;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (mouse->button() == Qt::LeftButton) {
                    // Only noted here and not handled, so that the button still gets the press and
                    // a plain click works as usual.
                    FPressedButton = button;
                    FPalItemDownPt = mouse->position().toPoint();
                }
                break;
            case QEvent::MouseButtonDblClick:
                if (mouse->button() == Qt::LeftButton) {
                    ButtonDoubleClicked(*button);
                    handled = true;
                }
                break;
            case QEvent::MouseMove:
                // Left must be the only button held, and the press must have begun on this same
                // button.
                if (FPressedButton == button && mouse->buttons() == Qt::LeftButton &&
                    (mouse->position().toPoint() - FPalItemDownPt).manhattanLength() > DragDistance) {
                    // Cleared before the drag starts, so that further moves do not start another.
                    FPressedButton = nullptr;
                    const Ref<IOTABasePaletteItem> item = button->PalItem();
                    // The button was pressed but is now the start of a drag, so it must not stay
                    // drawn as held down.
                    button->setDown(false);
                    tavrin::TToolForm::BeginOleDrag(nullptr, item, PanelButtons);
                    SetSelectedButtonItem(nullptr);
                    handled = true;
                }
                break;
            case QEvent::MouseButtonRelease: FPressedButton = nullptr; break;
            default: break;
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

// Palette notifications

void TComponentToolbarFrame::BeginUpdate() {
    if (FUpdateCount++ == 0)
        FPaletteModified = false;
}

void TComponentToolbarFrame::EndUpdate() {
    // An end without a begin is ignored, so the count cannot fall below zero. Of nested updates,
    // only the outermost end goes on to the refill.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // The design packages of a project load one after another, each in an update of its own: the loads of one turn
    // refill the bar once after them, where each laid out every tab again.
    if (std::exchange(FRefillPosted, true))
        return;
    // The frame may be gone by the time the posted call runs, hence the guarded pointer instead of
    // this.
    Post(nullptr, [frame = QPointer(this)] {
        if (frame)
            frame->RefillAfterUpdates();
    });
}

void TComponentToolbarFrame::Start() {
    // If an update is under way, its end fills the bar, so filling it here would be work done
    // twice.
    if (FUpdateCount == 0)
        InitializePalette(true);
}

void TComponentToolbarFrame::RefillAfterUpdates() {
    // Reset before the early return below: the end of the running update could otherwise not post
    // its refill.
    FRefillPosted = false;
    if (FUpdateCount > 0)
        return;  // The update under way refills once it ends.
    // Both are saved first, because InitializePalette clears the pick and the lock.
    const auto before = FSelectedButtonItem;
    const bool locked = FItemLocked;
    // With a code editor active and tabs already there, the tabs are left as they are and only the
    // pick is brought up to date.
    if (!FPalServices || !FPalServices->ContainsPaletteState("CodeEditorActive") || GetTabCount() == 0) {
        const int left = FLeftButtonIndex;
        InitializePalette(true);
        const int count = FCurrentTab >= 0 ? static_cast<int>(FTabs[FCurrentTab].Items.size()) : 0;
        // TabSwitched went back to the first button. A position of 6 is restored if the tab now
        // has 8 items; with 5 it would lie past the end, so the row starts at 0.
        FLeftButtonIndex = left < count ? left : 0;
    }
    // The bar heard of no pick while the update went on: it shows the tool that the services hold now, as the palette
    // does. A load that put the picked tool back may have put a new item with its id in the old one's place, which
    // stays picked for several drops if the old one did; a tool that went with its package has left the arrow.
    const auto picked = FPalServices ? Supports<IOTAComponentPaletteItem>(FPalServices->GetSelectedTool()) : nullptr;
    FSelectedButtonItem = picked;
    // Compared by id, not by address, as a reloaded package brings new objects for the same
    // components. The fields are set directly, since SetSelectedButtonItem would clear the lock
    // and call the services.
    FItemLocked = locked && picked && before && SameText(before->GetIDString(), picked->GetIDString());
    PositionButtons();
}

void TComponentToolbarFrame::ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    if (FUpdateCount > 0) {
        FPaletteModified = true;
        return;
    }
    // A whole group was added, or it is not known where the item went: everything is read again.
    if (Supports<IOTAPaletteGroup>(item) || !group) {
        InitializePalette(true);
        return;
    }
    auto listed = std::ranges::find_if(FGroups, [&](const auto& each) { return each.Name == group->GetName(); });
    // Either new to the toolbar or left out earlier because none of its items passed the filter.
    if (listed == FGroups.end()) {
        InitializePalette(true);
        return;
    }
    // The group is read afresh rather than appended to, so that the new item stands where the
    // services list it.
    listed->Items.clear();
    for (int index = 0; index < group->GetCount(); ++index)
        if (auto child = Supports<IOTAComponentPaletteItem>(group->GetItem(index)); child && FilterItem(child))
            listed->Items.push_back(child);
    InitializePalette(false);
}

void TComponentToolbarFrame::ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    if (FUpdateCount > 0) {
        FPaletteModified = true;
        return;
    }
    if (auto removedGroup = Supports<IOTAPaletteGroup>(item)) {
        // Done while the group is still in FGroups, since its list tells whether the picked tool
        // belongs to it.
        for (const auto& each : FGroups)
            if (each.Name == removedGroup->GetName() && std::ranges::any_of(each.Items, [&](const auto& listed) {
                    return SameItem(listed, FSelectedButtonItem);
                }))
                SetSelectedButtonItem(nullptr);
        std::erase_if(FGroups, [&](const auto& each) { return each.Name == removedGroup->GetName(); });
        InitializePalette(false);
        return;
    }
    // The pick is dropped through SetSelectedButtonItem, so the services are told too, before the
    // item leaves the lists.
    if (SameItem(FSelectedButtonItem, item))
        SetSelectedButtonItem(nullptr);
    const auto gone = [&](const Ref<IOTAComponentPaletteItem>& each) { return SameItem(each, item); };
    // A group emptied by this stays in FGroups; MapTabs makes no tab for it unless the saved order
    // names one.
    for (auto& each : FGroups)
        std::erase_if(each.Items, gone);
    for (auto& tab : FTabs)
        std::erase_if(tab.Items, gone);
    (void)group;
    InitializePalette(false);
}

void TComponentToolbarFrame::Destroyed() {
    // The services are ending and hear nothing more: nothing is left to remove.
    FNotifierSlot.Forget();
    Clear();
    // From here on the frame works without services: the tests for null elsewhere make a later
    // refill come up empty.
    FPalServices = nullptr;
}

}  // namespace pellory
