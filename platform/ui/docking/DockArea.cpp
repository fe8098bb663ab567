/*
 * Lays out dock panels and their splitters round a centre widget, with strips of tabs for
 * auto-hidden forms and a flyout that shows one such form over the rest. Arrange does the whole
 * layout from the stored panel sizes: it cuts strips, then panels, off the area, gives the centre
 * what is left and places the flyout last. Sliding a form out or in only records it in the flyout
 * and refreshes the dock manager; the refresh reaches Arrange through the top site's Changed
 * event. Dragging a splitter changes a stored size and arranges again.
 */
#include "ui/docking/DockArea.h"

#include <QMouseEvent>
#include <QPainter>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "base/StringList.h"
#include "ui/Application.h"
#include "ui/docking/DockChrome.h"
#include "ui/docking/DockModel.h"

inline namespace tessel {
namespace {

// The first is what the panels together should leave to the centre, the second the ceiling for a
// stored panel size.
constexpr int MinCenterExtent = 120, MaxPanelSize = 4000;
// How near to an edge of the centre, or to the bottom of the whole area, a drop counts as meant
// for that edge.
constexpr int DropMargin = 48, OuterDropMargin = 16;

/// In the order of TDockEdge.
constexpr struct TPanelInfo {
    // Must match the row's position: SideOf finds the row by using the edge as an index.
    TDockEdge Edge;
    // Not unique: two panels stand at the bottom, one across the area and one under the centre
    // alone, so a side does not identify a panel.
    TDockSide Side;
    // Used at the start, and when the stored size is not positive.
    int UsualSize;
    const char *Name, *SizeKey, *ClientsKey, *DataKey;
} PanelInfos[] = {
    {TDockEdge::Top, TDockSide::Top, 180, "EditorDockTopPanel", "TopPanelSize", "TopPanelClients", "TopPanelData"},
    {TDockEdge::Left, TDockSide::Left, 260, "DockLeftPanel", "LeftPanelSize", "LeftPanelClients", "LeftPanelData"},
    {TDockEdge::Right, TDockSide::Right, 260, "DockRightPanel", "RightPanelSize", "RightPanelClients",
     "RightPanelData"},
    {TDockEdge::Bottom, TDockSide::Bottom, 180, "DockBottomPanel", "BottomPanelSize", "BottomPanelClients",
     "BottomPanelData"},
    // The last key is spelt so in stored desktops.
    {TDockEdge::BottomCenter, TDockSide::Bottom, 180, "DockBottomCenterPanel", "BottomMiddlePanelSize",
     "BottomMiddlePanelClients", "BottomMiddelPanelData"},
};

// Arrange cuts the strips in this order, so the left one has the full height, the bottom one
// starts beside it and the right one ends above the bottom one.
constexpr struct {
    TDockSide Side;
    QTabBar::Shape Shape;
    const char *Name, *ClientsKey;
} StripInfos[] = {{TDockSide::Left, QTabBar::RoundedWest, "LeftDockTabSet", "TabDockLeftClients"},
                  {TDockSide::Bottom, QTabBar::RoundedSouth, "BottomDockTabSet", "TabDockBottomClients"},
                  {TDockSide::Right, QTabBar::RoundedEast, "RightTabDock", "TabDockRightClients"}};

TDockSide SideOf(TDockEdge edge) {
    return PanelInfos[static_cast<size_t>(edge)].Side;
}

bool IsSideways(TDockSide side) {
    return side == TDockSide::Left || side == TDockSide::Right;
}

// The size measured away from the side: bounds of 260 by 500 give 260 for the left and 500 for the
// bottom.
int Extent(const QRect& bounds, TDockSide side) {
    return IsSideways(side) ? bounds.width() : bounds.height();
}

// The time between two looks at whether the flyout is still in use, so a form goes in at the first
// look that finds it left, not at once.
constexpr TMilliseconds Linger{400};

TDockSide Opposite(TDockSide side) {
    return side == TDockSide::Left ? TDockSide::Right : side == TDockSide::Right ? TDockSide::Left : TDockSide::Top;
}

}  // namespace

/// Shows one auto-hidden form over the rest of a TDockArea, for as long as it has the focus or the mouse. Its area alone
/// makes, places and resizes it, and it knows no other.
class TDockFlyout : public TFrame {
public:
    explicit TDockFlyout(QWidget* area);
    ~TDockFlyout() override;

    TDockClient* Client() const { return FClient.Get(); }
    /// Null hides it.
    void SetClient(TDockClient* client);
    /// `side` is the edge of the area at which it stands.
    void ShowAt(const QRect& bounds, TDockSide side);

    // Called without a check for being empty, so it must be set before the splitter can be
    // dragged.
    std::function<void(TDockSide side, int size)> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void HideIfLeft();

    // Can turn null while the form is out; HideIfLeft then clears the flyout.
    TWeak<TDockClient> FClient;
    TDockCaption* FCaption;
    TDockSplitter* FSplitter;
    TDockSide FSide = TDockSide::Left;
    /// Runs only while the form is out.
    TTimer FWatch{[this] { HideIfLeft(); }};
};

TDockFlyout::TDockFlyout(QWidget* area)
    : TFrame(area), FCaption(new TDockCaption(this, DockManager())), FSplitter(new TDockSplitter(this)) {
    // The flyout lies over other widgets, which would show through wherever its children leave a
    // gap.
    setAutoFillBackground(true);
    FSplitter->OnDrag = [this](int position) {
        const int extent = FSide == TDockSide::Bottom ? height() : width();
        // The size leaves out the splitter, as a panel's stored size does; ArrangeFlyout adds the
        // gap again.
        OnResize(FSide, FSide == TDockSide::Left ? position : extent - position - DockGapWidth);
    };
}

TDockFlyout::~TDockFlyout() {
    // Releases the form first, as a widget deletes the children that it still has.
    SetClient(nullptr);
}

// Only records the form and starts the watch; showing it is left to ShowAt, which the next Arrange
// calls.
void TDockFlyout::SetClient(TDockClient* client) {
    // A form that has meanwhile been placed elsewhere has another parent and must not be pulled
    // out of it.
    if (FClient && FClient != client && FClient->parentWidget() == this)
        FClient->Place(nullptr, false);
    FClient = client;
    if (client)
        return FWatch.StartRepeating(Linger);
    FWatch.Stop();
    hide();
}

// Needs a client. The splitter, the caption and the form take their parts of the inside in that
// order, each from what the one before left.
void TDockFlyout::ShowAt(const QRect& bounds, TDockSide side) {
    FSide = side;
    setGeometry(bounds);
    // Leaves one pixel all round for the border that paintEvent draws.
    QRect inside = rect().adjusted(1, 1, -1, -1);
    FSplitter->Place(CutOff(inside, Opposite(side), DockGapWidth),
                     side == TDockSide::Bottom ? Qt::Vertical : Qt::Horizontal);
    FCaption->SetClients({FClient->DockName()}, FClient->DockName());
    FCaption->setGeometry(CutOff(inside, TDockSide::Top, FCaption->sizeHint().height()));
    show();
    raise();
    // Comes before the geometry, which counts from the parent's corner.
    FClient->Place(this, true);
    FClient->setGeometry(inside);
}

void TDockFlyout::HideIfLeft() {
    auto* strip = dynamic_cast<TDockTabs*>(QApplication::widgetAt(QCursor::pos()));
    const bool overItsTab =
        strip && DockManager().FindClient(strip->NameAt(strip->mapFromGlobal(QCursor::pos()))) == Client();
    // A menu or dialog opened from the form is a window of its own, so mouse and focus may be
    // outside while the form is in use. A held button may be dragging the splitter.
    const bool inUse = underMouse() || overItsTab || ContainsFocus(this) || QApplication::activePopupWidget() ||
                       QApplication::activeModalWidget() || QApplication::mouseButtons();
    if (FClient && (inUse || !FClient->ShouldAutoHide()))
        return;
    // Cleared before the refresh, so that Arrange finds no form out and marks no tab as current.
    SetClient(nullptr);
    DockManager().Refresh();
}

void TDockFlyout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawDockBorder(painter, rect());
}

TDockArea::TDockArea(QWidget* center, QWidget* parent) : TFrame(parent), FCenter(center) {
    center->setParent(this);
    for (const auto& info : PanelInfos) {
        TPanel& panel = FPanels[static_cast<size_t>(info.Edge)];
        panel = {new TDockSite(info.Name, this), new TDockSplitter(this), info.UsualSize};
        panel.Site->FArea = this;
        // There is no strip at the top to hold the tab of a hidden form.
        panel.Site->FCanAutoHide = info.Side != TDockSide::Top;
        panel.Splitter->OnDrag = [this, edge = info.Edge](int position) { DragSplitter(edge, position); };
    }
    Panel(TDockEdge::Top).Changed.Add(this, &TDockArea::Arrange);  // A refresh tells every site; one will do.
    for (const auto& info : StripInfos) {
        auto* tabs = Named<TDockTabs>(info.Name, this, DockManager(), info.Shape);
        // Without tracking, Qt sends moves only while a button is down, and eventFilter slides a
        // form out only when none is.
        tabs->setMouseTracking(true);
        tabs->installEventFilter(this);
        FStrips.push_back({info.Side, tabs});
    }
}

TDockArea::~TDockArea() {
    Expire();
    // Done here, while the members still exist, and not left to the base class that deletes
    // children. The exchange makes SlidOut give null while the flyout goes.
    delete std::exchange(FFlyout, nullptr);
}

void TDockArea::SetPanelSize(TDockEdge edge, int size) {
    // This is the size wished for; ArrangePanel may show less in a small window without changing
    // it.
    FPanels[static_cast<size_t>(edge)].Size = std::clamp(size, MinDockExtent, MaxPanelSize);
    Arrange();
}

void TDockArea::Dock(const TStrings& names, TDockEdge edge) {
    // In a left or right panel the forms go below those already there, elsewhere they join as
    // tabs; PreviewBounds shows the same places.
    Panel(edge).Insert(names, IsSideways(SideOf(edge)) ? TDockSide::Bottom : TDockSide::Tab);
}

std::optional<TDockEdge> TDockArea::EdgeAt(QPoint position) const {
    if (!rect().contains(position))
        return std::nullopt;
    // The panel across the whole bottom has no edge of the centre to itself, so while empty it is
    // reached from the area's own lowest pixels.
    if (position.y() >= height() - OuterDropMargin && !Panel(TDockEdge::Bottom).IsOccupied())
        return TDockEdge::Bottom;
    const QRect center = FCenter->geometry();
    if (!center.contains(position))
        return std::nullopt;
    // Pairs compare by distance first. In a centre of 600 by 400 at the origin, the point (30, 20)
    // has distances 30, 569, 20 and 379, so Top wins, and 20 is within the margin.
    const auto [distance, edge] = std::min({std::pair(position.x() - center.left(), TDockEdge::Left),
                                            {center.right() - position.x(), TDockEdge::Right},
                                            {position.y() - center.top(), TDockEdge::Top},
                                            {center.bottom() - position.y(), TDockEdge::BottomCenter}});
    return distance < DropMargin ? std::optional(edge) : std::nullopt;
}

QRect TDockArea::PreviewBounds(TDockEdge edge) const {
    const TDockSide side = SideOf(edge);
    QRect room = Panel(edge).geometry();
    if (Panel(edge).IsOccupied())
        return IsSideways(side) ? CutOff(room, TDockSide::Bottom, room.height() / 2) : room;
    // Top and bottom panels span the area inside the strips, the others only the centre's room, as
    // the cutting order in Arrange has it.
    room = edge == TDockEdge::Top || edge == TDockEdge::Bottom ? FInside : FCenter->geometry();
    // At most half the room: a size of 260 in a centre 400 wide previews as 200.
    return CutOff(room, side, std::min(PanelSize(edge), Extent(room, side) / 2));
}

void TDockArea::SlideOut(TDockClient& client) {
    if (!FFlyout) {
        FFlyout = new TDockFlyout(this);
        FFlyout->OnResize = [this](TDockSide side, int size) {
            // The side alone cannot tell the two bottom panels apart, so the form's own site
            // decides. The size goes to the panel, which keeps it when the form is docked again.
            for (const auto& info : PanelInfos)
                if (info.Side == side && SlidOut() && SlidOut()->Site() == &Panel(info.Edge))
                    SetPanelSize(info.Edge, size);
        };
    }
    FFlyout->SetClient(&client);
    DockManager().Refresh();
}

TDockClient* TDockArea::SlidOut() const {
    return FFlyout ? FFlyout->Client() : nullptr;
}

// The strips show open forms only, while SaveState asks for the closed ones too, so that they stay
// auto-hidden when next loaded.
TStrings TDockArea::AutoHiddenNames(TDockSide side, bool openOnly) const {
    TStrings names;
    for (const auto& info : PanelInfos)
        for (const auto& name : Panel(info.Edge).Layout().Names()) {
            TDockClient* client = DockManager().FindClient(name);
            if (info.Side == side && Panel(info.Edge).IsAutoHidden(name) && (!openOnly || (client && client->IsOpen())))
                names.push_back(name);
        }
    return names;
}

void TDockArea::SaveState(TCustomIniFile& ini, std::string_view section) const {
    for (const auto& info : PanelInfos) {
        ini.WriteInteger(section, info.SizeKey, PanelSize(info.Edge));
        Panel(info.Edge).SaveState(ini, section, {info.ClientsKey, info.DataKey});
    }
    for (const auto& strip : StripInfos)
        ini.WriteString(section, strip.ClientsKey, ToDelimitedText(AutoHiddenNames(strip.Side, false)));
}

void TDockArea::LoadState(const TCustomIniFile& ini, std::string_view section) {
    auto update = Updating(DockManager());
    for (const auto& info : PanelInfos) {
        const int size = ini.ReadInteger(section, info.SizeKey);
        // Set directly, since SetPanelSize would arrange the area with the layouts half loaded. A
        // stored 9000 becomes 4000.
        FPanels[static_cast<size_t>(info.Edge)].Size =
            size > 0 ? std::clamp(size, MinDockExtent, MaxPanelSize) : info.UsualSize;
        Panel(info.Edge).LoadState(ini, section, {info.ClientsKey, info.DataKey});
    }
    // Runs after the layouts are loaded. A strip's key tells the side but not the panel, so a name
    // from the bottom strip goes to both bottom panels.
    for (const auto& strip : StripInfos)
        for (const auto& name : ParseDelimitedText(ini.ReadString(section, strip.ClientsKey)))
            for (const auto& info : PanelInfos)
                if (info.Side == strip.Side)
                    Panel(info.Edge).SetAutoHidden(name, true);
}

bool TDockArea::IsReadable(const TCustomIniFile& ini, std::string_view section) {
    // Looks at the panels' layouts alone, and changes nothing; sizes and strip lists are not
    // checked.
    return std::ranges::all_of(PanelInfos, [&](const auto& info) {
        return TDockSite::IsReadable(ini, section, {info.ClientsKey, info.DataKey});
    });
}

bool TDockArea::eventFilter(QObject* watched, QEvent* event) {
    if (auto* strip = dynamic_cast<TDockTabs*>(watched); strip && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TDockClient* client = DockManager().FindClient(strip->NameAt(mouse->pos()));
        // A form already out is left alone, and a drag across the tabs brings none out.
        if (client && client != SlidOut() && !mouse->buttons())
            SlideOut(*client);
    }
    // The strip still gets the move for its own use.
    return false;
}

void TDockArea::DragSplitter(TDockEdge edge, int position) {
    const QRect panel = Panel(edge).geometry();
    const TDockSide side = SideOf(edge);
    const int start = IsSideways(side) ? panel.x() : panel.y();
    // The position counts in the area's coordinates. A right panel at 740, 260 wide, with the
    // splitter dragged to 700 becomes 300 less the gap.
    const int size = side == TDockSide::Left || side == TDockSide::Top
                         ? position - start
                         : start + Extent(panel, side) - position - DockGapWidth;
    // What the centre can still give up. With a centre 200 wide, 80 is spare, so a panel of 260
    // grows to 340 at most; with nothing spare it can only shrink.
    const int spare = std::max(0, Extent(FCenter->geometry(), side) - MinCenterExtent);
    SetPanelSize(edge, std::min(size, Extent(panel, side) + spare));
}

void TDockArea::Arrange() {
    QRect room = rect();
    for (const auto& [side, tabs] : FStrips) {
        const TStrings names = AutoHiddenNames(side, true);
        tabs->SetClients(names, SlidOut() ? SlidOut()->DockName() : "");
        tabs->setVisible(!names.empty());
        if (!names.empty())
            tabs->setGeometry(CutOff(room, side, Extent({{}, tabs->sizeHint()}, side)));
    }
    // The area without the strips, kept for ArrangePanel, ArrangeFlyout and PreviewBounds, so it
    // must be set before the panels are arranged.
    FInside = room;
    // The order settles the corners: top and bottom take the full width, left and right the height
    // between them, and the last only the width between those two.
    for (auto edge : {TDockEdge::Top, TDockEdge::Bottom, TDockEdge::Left, TDockEdge::Right, TDockEdge::BottomCenter})
        ArrangePanel(edge, room);
    FCenter->setGeometry(room);
    ArrangeFlyout();
}

void TDockArea::ArrangePanel(TDockEdge edge, QRect& room) {
    const TPanel& panel = PanelAt(edge);
    if (!panel.Site->IsOccupied()) {
        panel.Site->hide();
        return panel.Splitter->hide();
    }
    // In a small window, the panels that compete for the room shrink alike.
    const TDockSide side = SideOf(edge);
    int wanted = 0;
    for (const auto& info : PanelInfos)
        if (IsSideways(info.Side) == IsSideways(side) && Panel(info.Edge).IsOccupied())
            wanted += PanelSize(info.Edge) + DockGapWidth;
    // This panel is occupied, so its own size is part of wanted, which the division below relies
    // on.
    const int available = std::clamp(Extent(FInside, side) - MinCenterExtent, 0, wanted);
    // Multiplies first, as the integer quotient alone would be 0. With 500 inside, two panels of
    // 260 and a gap of, say, 4, wanted is 528 and available 380, so each gets 187.
    panel.Site->setGeometry(CutOff(room, side, panel.Size * available / wanted));
    panel.Splitter->Place(CutOff(room, side, DockGapWidth), IsSideways(side) ? Qt::Horizontal : Qt::Vertical);
    panel.Site->show();
}

void TDockArea::ArrangeFlyout() {
    if (!FFlyout)
        return;
    TDockClient* client = SlidOut();
    for (const auto& info : PanelInfos)
        if (client && client->IsOpen() && Panel(info.Edge).IsAutoHidden(client->DockName())) {
            // A copy, because CutOff shrinks the room it is given; the flyout covers panels and
            // centre without moving them.
            QRect room = FInside;
            const int size = std::min(PanelSize(info.Edge) + DockGapWidth, Extent(room, info.Side));
            return FFlyout->ShowAt(CutOff(room, info.Side, size), info.Side);
        }
    // The form was closed, is no longer auto-hidden or has gone.
    FFlyout->SetClient(nullptr);
}

}  // namespace tessel
