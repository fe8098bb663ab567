// The floating hosts as a desktop stores them (DockHost.h).

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "ui/docking/DockHost.h"
#include "ui/docking/DockManager.h"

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
        if (site.Layout().Names().size() < 2)
            continue;
        const std::string section = Format("DockSite%d", count++);
        desktop.WriteInteger(section, "DockSiteType", site.Layout().IsOneGroup() ? TabHost : JoinHost);
        WriteWindowBounds(desktop, section, host->geometry());
        site.SaveState(desktop, section, HostKeys);
    }
    desktop.WriteInteger("DockHosts", "DockHostCount", count);
}

void LoadDockHosts(const TCustomIniFile& desktop) {
    auto update = Updating(DockManager());
    for (TDockHost* host : DockManager().Hosts())
        host->Site().LoadState(TMemIniFile(), {}, HostKeys);
    const int count = std::min(desktop.ReadInteger("DockHosts", "DockHostCount"), MaxHosts);
    for (int index = 0; index < count; ++index) {
        const std::string section = Format("DockSite%d", index);
        const int type = desktop.ReadInteger(section, "DockSiteType", -1);
        if (auto bounds = ReadWindowBounds(desktop, section); bounds && (type == JoinHost || type == TabHost))
            TDockHost::Create(*bounds).Site().LoadState(desktop, section, HostKeys);
    }
}

}  // namespace tessel
