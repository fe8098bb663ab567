#pragma once

#include <QRect>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "ui/docking/DockChrome.h"

inline namespace tessel {

class TDockClient;
class TDockHost;
class TDockSite;

/// Knows all dock clients and sites. The sites' layouts are the truth, and a name is in at most one of them; after
/// every change, Refresh makes the widgets agree. It answers the chrome for the forms that it stands for.
class TDockManager : public IDockForms {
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
    /// Lets the mouse move the named forms from where they are docked.
    void BeginDrag(const TStrings& names, const std::string& current, QPoint pressed);

    TForm* Form(std::string_view name) const override;
    bool CanAutoHide(std::string_view name) const override;
    bool IsAutoHidden(std::string_view name) const override;
    void TogglePin(const TStrings& names, std::string_view current) override;
    void PressCaption(const TStrings& names, const std::string& current, QPoint pressed) override;
    void PressTab(const std::string& name, QPoint pressed) override;
    void ToggleDocked(std::string_view name) override;
    void ShowMenu(std::string_view name, QPoint position) override;
    void Reveal(std::string_view name) override;

    std::vector<TDockClient*> FClients;
    std::vector<TDockSite*> FSites;
    int FUpdateCount = 0;
    bool FStale = false;
};

TDockManager& DockManager();

}  // namespace tessel
