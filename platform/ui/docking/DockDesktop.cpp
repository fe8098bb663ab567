/*
 * Writes the floating windows that hold several forms to a desktop file, and makes them again from
 * it. Each gets a section, DockSite0 and up, with its type, bounds and layout, and DockHosts keeps
 * their number. Loading first clears the layouts of the present windows, then creates one for each
 * section with usable bounds and a known type. The two bounds functions work on any section.
 */
#include "ui/docking/DockDesktop.h"

#include <QGuiApplication>
#include <QScreen>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/docking/DockModel.h"

inline namespace tessel {
namespace {

constexpr int MaxHosts = 256;

enum THostType { JoinHost = 0, TabHost = 1 };
const TDockKeys HostKeys{"Clients", "Data"};

}  // namespace

void SaveDockHosts(TCustomIniFile& desktop) {
    int count = 0;
    for (TDockHost* host : DockManager().Hosts()) {
        const TDockSite& site = host->Site();
        // The count moves on only for windows that are written, so the section numbers have no
        // gaps: windows with 2, 1 and 3 forms give DockSite0, DockSite1 and a count of 2.
        if (site.Layout().Names().size() < 2)
            continue;
        const std::string section = Format("DockSite%d", count++);
        desktop.WriteInteger(section, "DockSiteType", site.Layout().IsOneGroup() ? TabHost : JoinHost);
        WriteWindowBounds(desktop, section, host->geometry());
        site.SaveState(desktop, section, HostKeys);
    }
    // Loading stops at this count, so sections left from a longer save are not read.
    desktop.WriteInteger("DockHosts", "DockHostCount", count);
}

void LoadDockHosts(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    // Loading from an empty file empties each layout, so that old places do not stand beside those
    // read below.
    for (TDockHost* host : DockManager().Hosts())
        host->Site().LoadState(TMemIniFile(), {}, HostKeys);
    const int count = std::min(desktop.ReadInteger("DockHosts", "DockHostCount"), MaxHosts);
    for (int index = 0; index < count; ++index) {
        const std::string section = Format("DockSite%d", index);
        // The default of -1 is neither type, so a missing section creates no window.
        const int type = desktop.ReadInteger(section, "DockSiteType", -1);
        if (auto bounds = ReadWindowBounds(desktop, section); bounds && (type == JoinHost || type == TabHost))
            TDockHost::Create(*bounds).Site().LoadState(desktop, section, HostKeys);
    }
}

void WriteWindowBounds(TCustomIniFile& ini, std::string_view section, const QRect& bounds) {
    ini.WriteBool(section, "PercentageSizes", false);
    ini.WriteInteger(section, "Left", bounds.x());
    ini.WriteInteger(section, "Top", bounds.y());
    ini.WriteInteger(section, "Width", bounds.width());
    ini.WriteInteger(section, "Height", bounds.height());
}

std::optional<QRect> ReadWindowBounds(const TCustomIniFile& ini, std::string_view section) {
    constexpr int Farthest = 32'000;
    // Parts of a screen are parts of the one that shows the window it opens from.
    const QWidget* owner = Application().DialogOwner();
    // With no screen at all, sizes kept as parts of one are read as none.
    const QScreen* shows = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect screen = shows ? shows->availableGeometry() : QRect();
    const bool percentages = ini.ReadBool(section, "PercentageSizes");
    // A percentage counts from the screen's origin: Left 25 on a screen that starts at 1920 and is
    // 1920 wide gives 1920 + 480 = 2400. The clamp comes first and keeps the product within an
    // int.
    auto read = [&](std::string_view key, int origin, int whole) {
        const int value = std::clamp(ini.ReadInteger(section, key), -Farthest, Farthest);
        return percentages ? origin + value * whole / 100 : value;
    };
    const QSize size(read("Width", 0, screen.width()), read("Height", 0, screen.height()));
    // Checked before the minimum size is applied, which would make a missing or negative size look
    // valid.
    if (size.isEmpty())
        return std::nullopt;
    const QPoint corner(read("Left", screen.x(), screen.width()), read("Top", screen.y(), screen.height()));
    return FitToScreen({corner, size.expandedTo(MinDockWindowSize)});
}

}  // namespace tessel
