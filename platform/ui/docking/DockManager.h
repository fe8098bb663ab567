#pragma once

#include <QRect>
#include <string_view>
#include <vector>

#include "base/Text.h"

inline namespace tessel {

class TDockClient;
class TDockHost;
class TDockSite;

/// Knows all dock clients and sites. The sites' layouts are the truth, and a name is in at most one of them; after
/// every change, Refresh makes the widgets agree.
class TDockManager {
public:
    const std::vector<TDockClient*>& Clients() const { return FClients; }
    const std::vector<TDockSite*>& Sites() const { return FSites; }
    std::vector<TDockHost*> Hosts() const;
    TDockClient* FindClient(std::string_view name) const;
    TDockSite* SiteOf(std::string_view name) const;

    /// Takes the windows from where they are and makes them float, tool windows as tabs of one host.
    void Float(const TStrings& names, const QRect& bounds);
    /// Forgets the place of a name.
    void Remove(std::string_view name);
    /// Auto-hides the forms of a group, or pins them again, where they are docked.
    void SetAutoHidden(const TStrings& names, bool hidden);

    /// Between these no widget moves, so a layout can be loaded in any order. They nest.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Refresh();

    /// Whether dragging docks unless Ctrl is down, or only if it is.
    bool AutoDragDocking = true;

private:
    friend TDockClient;
    friend TDockSite;

    void FindPlace(TDockClient& client);
    void RefreshOnce();

    std::vector<TDockClient*> FClients;
    std::vector<TDockSite*> FSites;
    int FUpdateCount = 0;
    bool FStale = false;
};

TDockManager& DockManager();

}  // namespace tessel
