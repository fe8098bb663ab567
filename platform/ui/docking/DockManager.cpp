#include "ui/docking/DockManager.h"

#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/docking/DockHost.h"

inline namespace tessel {
namespace {

/// Showing a form runs its handlers, which may make or destroy others.
template <class T>
void ForEachLiving(const std::vector<T*>& objects, const auto& visit) {
    for (const auto& object : std::vector<TWeak<T>>(objects.begin(), objects.end()))
        if (object)
            visit(*object);
}

}  // namespace

std::vector<TDockHost*> TDockManager::Hosts() const {
    std::vector<TDockHost*> hosts;
    for (TDockSite* site : FSites)
        if (site->Host() && !site->Layout().Names().empty())
            hosts.push_back(site->Host());
    return hosts;
}

TDockClient* TDockManager::FindClient(std::string_view name) const {
    auto found =
        std::ranges::find_if(FClients, [&](TDockClient* client) { return SameText(client->DockName(), name); });
    return found == FClients.end() ? nullptr : *found;
}

TDockSite* TDockManager::SiteOf(std::string_view name) const {
    auto found = std::ranges::find_if(FSites, [&](TDockSite* site) { return site->Layout().Contains(name); });
    return found == FSites.end() ? nullptr : *found;
}

void TDockManager::Float(const TStrings& names, const QRect& bounds) {
    auto update = Updating(*this);
    TStrings tools;
    for (const auto& name : names) {
        Remove(name);
        if (TDockClient* client = FindClient(name); !client || client->IsToolWindow())
            tools.push_back(name);
        else
            client->SetFloatingBounds(bounds);
    }
    if (!tools.empty())
        TDockHost::Create(bounds).Site().Insert(tools, TDockSide::Tab);
    Refresh();
}

void TDockManager::Remove(std::string_view name) {
    if (TDockSite* site = SiteOf(name))
        site->Remove(name);
}

void TDockManager::SetAutoHidden(const TStrings& names, bool hidden) {
    auto update = Updating(*this);
    for (const auto& name : names)
        if (TDockSite* site = SiteOf(name))
            site->SetAutoHidden(name, hidden);
}

void TDockManager::EndUpdate() {
    if (--FUpdateCount == 0 && FStale)
        Refresh();
}

void TDockManager::Refresh() {
    FStale = true;
    if (FUpdateCount > 0 || !HasApplication())
        return;
    TScopedValue busy(FUpdateCount, 1);
    while (std::exchange(FStale, false))
        RefreshOnce();
}

void TDockManager::RefreshOnce() {
    ForEachLiving(FClients, [this](TDockClient& client) { FindPlace(client); });
    // The frames come first, so that a form first shows at its final size and inside a visible window.
    ForEachLiving(FSites, [](TDockSite& site) { site.Changed.Send(); });
    ForEachLiving(FSites, [](TDockSite& site) { site.Arrange(); });
}

void TDockManager::FindPlace(TDockClient& client) {
    if (TDockSite* site = client.Site(); site && !site->Accepts(client))
        site->Remove(client.DockName());
    if (client.Site())
        return;
    if (!client.IsToolWindow() || !client.IsOpen())
        return client.Place(nullptr, client.IsOpen());
    if (!client.DefaultEdge || !client.DockInMainWindow(*client.DefaultEdge))
        client.Undock();
}

TDockManager& DockManager() {
    static auto& manager = *new TDockManager;  // Forms may outlive static objects.
    return manager;
}

}  // namespace tessel
