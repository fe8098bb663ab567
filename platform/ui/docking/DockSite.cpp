/*
 * Turns a site's layout, which holds names, into widgets on the screen. Insert, Select,
 * SetAutoHidden and LoadState change the layout and leave the widgets to the manager's Refresh.
 * Arrange does the moving: it computes groups and gaps for the forms that Shows lets through, then
 * fits captions, tabs, forms and splitters to them, from pools that grow but do not shrink. Gaps
 * belong to the layout they were computed from, so Insert, Remove and LoadState empty them before
 * they change it.
 */
#include "ui/docking/DockSite.h"

#include <QPainter>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "base/StringList.h"
#include "base/Threads.h"
#include "ui/docking/DockChrome.h"
#include "ui/docking/DockManager.h"

inline namespace tessel {
namespace {

constexpr size_t MaxListedClients = 256;

/// The widget at that index of the pool, made if need be.
template <class T, class... TArgs>
T& Pooled(std::vector<T*>& pool, size_t index, QWidget* parent, TArgs&... args) {
    // Missing earlier widgets are made too, and none is taken out, so an index keeps naming the
    // same widget. The parent owns them.
    while (pool.size() <= index)
        pool.push_back(new T(parent, args...));
    return *pool[index];
}

// With three captions made and two groups left, `first` is 2 and the third caption is hidden.
template <class T>
void HideFrom(const std::vector<T*>& pool, size_t first) {
    for (size_t index = first; index < pool.size(); ++index)
        pool[index]->hide();
}

}  // namespace

// Until it is given an area or a host, a new site counts as a work area.
TDockSite::TDockSite(std::string_view name, QWidget* parent) : TFrame(parent) {
    SetComponentName(this, name);
    DockManager().FSites.push_back(this);
}

TDockSite::~TDockSite() {
    Expire();
    // Off the list first, so that what follows cannot find this site through the manager.
    std::erase(DockManager().FSites, this);
    // Qt deletes a widget's children with it, so the forms are moved out before that. The list is
    // copied in case it changes as they move.
    for (TDockClient* client : std::vector(DockManager().Clients()))
        if (client->parentWidget() == this)
            client->Place(nullptr, false);
    // Not at once: the main window may be on its way out, and the forms with it.
    if (!OpenClients().empty())
        Post(nullptr, [] { DockManager().Refresh(); });
}

// A work area takes both kinds of form, a panel or a host only tool windows. The ancestor test
// keeps a form out of a site that lies inside it, which would make a cycle of parents.
bool TDockSite::Accepts(const TDockClient& client) const {
    return (IsWorkArea() || client.IsToolWindow()) && !client.isAncestorOf(this);
}

std::vector<TDockClient*> TDockSite::OpenClients() const {
    std::vector<TDockClient*> clients;
    // A layout can keep names whose form is closed or does not exist; they are passed over.
    for (const auto& name : FLayout.Names())
        if (TDockClient* client = DockManager().FindClient(name); client && client->IsOpen())
            clients.push_back(client);
    return clients;
}

bool TDockSite::Shows(const std::string& name) const {
    TDockClient* client = DockManager().FindClient(name);
    return client && client->IsOpen() && Accepts(*client) && !IsAutoHidden(name);
}

bool TDockSite::IsOccupied() const {
    return std::ranges::any_of(FLayout.Names(), [this](const std::string& name) { return Shows(name); });
}

// Taking the names out first keeps each in one layout at most, and lets a form move within this
// site too.
void TDockSite::Insert(const TStrings& names, TDockSide side, std::string_view anchor) {
    for (const auto& name : names)
        DockManager().Remove(name);
    // Until the site is arranged again, a splitter that is dragged finds no gap and moves nothing.
    FArrangement.Gaps.clear();
    FLayout.Insert(names, side, anchor);
    DockManager().Refresh();
}

// Does not refresh; the caller must. The auto-hidden mark goes too, so a name that comes back
// starts out pinned.
void TDockSite::Remove(std::string_view name) {
    FArrangement.Gaps.clear();
    FAutoHidden.erase(std::string(name));
    FLayout.Remove(name);
}

void TDockSite::Rename(std::string_view name, std::string_view newName) {
    // The mark moves only if the old name had one; otherwise renaming would hide a pinned form.
    if (FAutoHidden.erase(std::string(name)) > 0)
        FAutoHidden.emplace(newName);
    FLayout.Rename(name, newName);
}

void TDockSite::Select(const TDockClient& client, bool showing) {
    // Arranging the docks again would repaint the whole window, as each step of the debugger reveals its line.
    if (FLayout.Select(client.DockName()) || !showing)
        DockManager().Refresh();
}

// Does nothing where forms cannot be auto-hidden or the name is not here. Pinning a hidden form
// also selects it, so that it does not come back behind another tab.
void TDockSite::SetAutoHidden(std::string_view name, bool hidden) {
    if (!FCanAutoHide || !FLayout.Contains(name))
        return;
    if (hidden)
        FAutoHidden.emplace(name);
    else if (FAutoHidden.erase(std::string(name)) > 0)
        FLayout.Select(name);
    DockManager().Refresh();
}

// The plain list repeats the names of the layout's text, for LoadState to fall back on.
// Auto-hidden marks are not written here.
void TDockSite::SaveState(TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) const {
    ini.WriteString(section, keys.Clients, ToDelimitedText(FLayout.Names()));
    ini.WriteString(section, keys.Data, FLayout.Text());
}

void TDockSite::LoadState(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) {
    auto layout = TDockLayout::Parse(ini.ReadString(section, keys.Data));
    if (!layout) {
        TStrings listed = ParseDelimitedText(ini.ReadString(section, keys.Clients));
        // Of 300 listed names 256 stay; of 3 all stay, as the minimum keeps resize from adding
        // empty names.
        listed.resize(std::min(listed.size(), MaxListedClients));
        layout.emplace().Insert(listed, TDockSide::Tab);
    }
    FArrangement.Gaps.clear();
    FAutoHidden.clear();
    // The new layout waits in the local until its names are taken from their old places. Were it
    // in FLayout already, the loop would take them out of it again.
    FLayout = {};
    for (const auto& name : layout->Names())
        DockManager().Remove(name);
    FLayout = std::move(*layout);
    DockManager().Refresh();
}

bool TDockSite::IsReadable(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) {
    // Nothing stored is no damage, so empty data passes without being parsed.
    const std::string data = ini.ReadString(section, keys.Data);
    return data.empty() || TDockLayout::Parse(data).has_value();
}

void TDockSite::Arrange() {
    auto update = Updating(DockManager());  // What the forms' handlers change waits until the end.
    FArrangement = FLayout.Arrange(rect(), [this](const std::string& name) { return Shows(name); });
    ArrangeGaps();
    for (size_t index = 0; index < Groups().size(); ++index)
        ArrangeGroup(index);
    HideFrom(FCaptions, Groups().size());
    HideFrom(FTabs, Groups().size());

    // Accepted forms that do not show still become hidden children of the site. The one slid out
    // over the area is skipped, or it would be pulled back and hidden.
    for (const auto& name : FLayout.Names())
        if (TDockClient* client = DockManager().FindClient(name); client && !Shows(name) && Accepts(*client))
            if (!FArea || FArea->SlidOut() != client)
                client->Place(this, false);
    QWidget::update();
}

void TDockSite::ArrangeGroup(size_t index) {
    // A copy, since placing forms can run handlers, and an Arrange from one of them replaces the
    // groups.
    const TDockArrangement::TGroup group = Groups()[index];
    // The inset leaves room for the border. For a group of 200 by 100 at the origin, inside covers
    // rows 1 to 98; a caption 20 high takes 1 to 20, tabs 24 high take 75 to 98, and the form gets
    // 21 to 74.
    QRect inside = IsWorkArea() ? group.Bounds : group.Bounds.adjusted(1, 1, -1, -1);

    TDockCaption& caption = Pooled(FCaptions, index, this, DockManager());
    caption.SetClients(group.Names, group.Current);
    caption.setVisible(!IsWorkArea());
    if (!IsWorkArea()) {
        caption.setGeometry(inside.x(), inside.y(), inside.width(), caption.sizeHint().height());
        inside.setTop(caption.geometry().bottom() + 1);
    }

    TDockTabs& tabs = Pooled(FTabs, index, this, DockManager());
    tabs.SetClients(group.Names, group.Current);
    tabs.setVisible(group.Names.size() > 1);
    if (group.Names.size() > 1) {
        const int height = tabs.sizeHint().height();
        inside.setBottom(inside.bottom() - height);
        tabs.setGeometry(inside.x(), inside.bottom() + 1, inside.width(), height);
    }

    for (const auto& name : group.Names) {
        TDockClient* client = DockManager().FindClient(name);
        if (!client)
            continue;
        // Sized before Place shows it, so that it does not first appear at its old size.
        if (name == group.Current)
            client->resize(inside.size());
        client->Place(this, name == group.Current);
        // Set after Place, since Qt moves a widget to the origin of a new parent. Forms behind get
        // the same rectangle, ready for when their tab is selected.
        client->setGeometry(inside);
    }
}

void TDockSite::ArrangeGaps() {
    for (size_t index = 0; index < FArrangement.Gaps.size(); ++index) {
        TDockSplitter& splitter = Pooled(FSplitters, index, this);
        // Set once for each pooled splitter. It captures the index rather than the gap, because
        // each arrangement replaces the gaps, and checks it because there may be fewer by then.
        if (!splitter.OnDrag)
            splitter.OnDrag = [this, index](int position) {
                if (index < FArrangement.Gaps.size())
                    FArrangement.Gaps[index].MoveTo(position);
                Arrange();
            };
        splitter.Place(FArrangement.Gaps[index].Bounds, FArrangement.Gaps[index].Direction);
    }
    HideFrom(FSplitters, FArrangement.Gaps.size());
}

void TDockSite::paintEvent(QPaintEvent*) {
    // Work area groups have no inset, so a border would lie beneath their forms.
    if (IsWorkArea())
        return;
    QPainter painter(this);
    for (const auto& group : Groups())
        DrawDockBorder(painter, group.Bounds);
}

}  // namespace tessel
