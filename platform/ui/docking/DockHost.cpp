/*
 * Gives floating tool windows a frameless window whose moving and resizing is done here, and
 * stores window bounds in ini files. The host wraps one dock site and follows its Changed event:
 * SiteChanged sets caption, margins, stacking and visibility from the site, and disposes of the
 * host when the site's layout is empty. Mouse events on the border are sorted by EdgesAt, which
 * serves both the cursor and the press.
 */
#include "ui/docking/DockHost.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "base/IniFile.h"
#include "ui/Application.h"
#include "ui/docking/DockChrome.h"

inline namespace tessel {
namespace {

constexpr int BorderWidth = 4, CornerLength = 16;
/// A host of several groups has a bar to move it by, as each caption moves only its own group.
constexpr int GripHeight = 12;
constexpr QSize MinWindowSize{120, 80};

Qt::CursorShape CursorFor(Qt::Edges edges) {
    const bool sideways = edges & (Qt::LeftEdge | Qt::RightEdge), upright = edges & (Qt::TopEdge | Qt::BottomEdge);
    // Left with top, or right with bottom, lies on the falling diagonal; the two mixed corners lie
    // on the rising one. Without edges the cursor is the one for moving.
    if (sideways && upright)
        return edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    return sideways ? Qt::SizeHorCursor : upright ? Qt::SizeVerCursor : Qt::SizeAllCursor;
}

}  // namespace

// The host is still hidden here; it appears when its site first reports an open form.
TDockHost& TDockHost::Create(const QRect& bounds) {
    auto* host = new TDockHost;
    host->setGeometry(FitToScreen(bounds));
    return *host;
}

TDockHost::TDockHost() : TForm({}, Application().MainForm()), FSite(new TDockSite("HostSite")) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(MinWindowSize);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // change over the border.
    setMouseTracking(true);
    SetBody(FSite, TMargins::None);
    // A child without a cursor of its own takes its parent's, so the resize cursor would otherwise
    // spread over the forms.
    FSite->setCursor(Qt::ArrowCursor);
    FSite->FHost = this;
    FSite->Changed.Add(this, &TDockHost::SiteChanged);
}

void TDockHost::SiteChanged() {
    if (FSite->Layout().Names().empty()) {
        hide();
        // The site is still sending its event, so the host cannot go yet. A form may also be
        // inserted before the posted call runs, hence the second test.
        return Post(this, [this] {
            if (FSite->Layout().Names().empty())
                deleteLater();
        });
    }
    TStrings captions;
    for (TDockClient* client : FSite->OpenClients())
        captions.push_back(client->Caption());
    SetCaption(Join(captions, ", "));

    const int top = FSite->Layout().IsOneGroup() ? BorderWidth : GripHeight;
    setContentsMargins(BorderWidth, top, BorderWidth, BorderWidth);
    const bool onTop = std::ranges::any_of(FSite->OpenClients(), &TDockClient::StayOnTop);
    // Qt hides a window when its flags change, so they are touched only on a real change, and
    // setVisible below brings the window back.
    if (onTop != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setVisible(FSite->IsOccupied());
}

// Closes the open forms in turn. The first that refuses keeps the host open, and those before it
// are not reopened.
bool TDockHost::CloseQuery() {
    for (TDockClient* client : FSite->OpenClients())
        if (!client->close())
            return false;
    return true;
}

void TDockHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawDockBorder(painter, rect());
    if (!FSite->Layout().IsOneGroup())
        painter.fillRect(width() / 2 - CornerLength, GripHeight / 2 - 1, 2 * CornerLength, 2, palette().dark());
}

// Nothing in the interior; on the border, the edges within 16 pixels. At 300 wide, (10, 2) is the
// top left corner and (100, 2) just the top. The minimum size of 120 by 80 keeps opposite edges
// from being set together.
Qt::Edges TDockHost::EdgesAt(QPoint position) const {
    if (rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth).contains(position))
        return {};
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, position.x() < CornerLength);
    edges.setFlag(Qt::TopEdge, position.y() < CornerLength);
    edges.setFlag(Qt::RightEdge, position.x() >= width() - CornerLength);
    edges.setFlag(Qt::BottomEdge, position.y() >= height() - CornerLength);
    return edges;
}

void TDockHost::mouseMoveEvent(QMouseEvent* event) {
    setCursor(CursorFor(EdgesAt(event->pos())));
}

void TDockHost::mousePressEvent(QMouseEvent* event) {
    // A press that a child ignores reaches its parent in Qt, and one on the site must not move the
    // window.
    if (event->button() != Qt::LeftButton || FSite->geometry().contains(event->pos()))
        return;
    if (const Qt::Edges edges = EdgesAt(event->pos()))
        windowHandle()->startSystemResize(edges);
    else
        windowHandle()->startSystemMove();
}

void WriteWindowBounds(TCustomIniFile& ini, std::string_view section, const QRect& bounds) {
    // The numbers below are pixels, so a flag left in the section as true would make the reader
    // take them for percentages.
    ini.WriteBool(section, "PercentageSizes", false);
    ini.WriteInteger(section, "Left", bounds.x());
    ini.WriteInteger(section, "Top", bounds.y());
    ini.WriteInteger(section, "Width", bounds.width());
    ini.WriteInteger(section, "Height", bounds.height());
}

std::optional<QRect> ReadWindowBounds(const TCustomIniFile& ini, std::string_view section) {
    constexpr int Farthest = 32'000;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const bool percentages = ini.ReadBool(section, "PercentageSizes");
    auto read = [&](std::string_view key, int origin, int whole) {
        // The limit keeps the multiplication below within an int. As a percentage, 25 on a screen
        // that starts at 0 and is 1920 wide gives 480.
        const int value = std::clamp(ini.ReadInteger(section, key), -Farthest, Farthest);
        return percentages ? origin + value * whole / 100 : value;
    };
    const QSize size(read("Width", 0, screen.width()), read("Height", 0, screen.height()));
    // A width or height of zero or less counts as no size; a small one is widened to the minimum
    // instead.
    if (size.isEmpty())
        return std::nullopt;
    const QPoint corner(read("Left", screen.x(), screen.width()), read("Top", screen.y(), screen.height()));
    return FitToScreen({corner, size.expandedTo(MinWindowSize)});
}

}  // namespace tessel
