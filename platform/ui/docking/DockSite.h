#pragma once

#include "ui/docking/DockClient.h"
#include "ui/docking/DockLayout.h"

inline namespace tessel {

class TCustomIniFile;
class TDockCaption;
class TDockHost;
class TDockSplitter;
class TDockTabs;

/// The names under which a site is stored in a section.
struct TDockKeys {
    std::string Clients, Data;
};

/// Shows the open forms of a layout, with their captions, tabs and splitters. It is a panel of a TDockArea, the inside
/// of a floating TDockHost, or else a work area: one that shows document windows, without captions.
class TDockSite : public TFrame {
public:
    explicit TDockSite(std::string_view name, QWidget* parent = nullptr);
    /// Forms that are still open go to their default places.
    ~TDockSite() override;

    IDockArea* Area() const { return FArea.Get(); }
    TDockHost* Host() const { return FHost.Get(); }
    bool IsWorkArea() const { return !FArea && !FHost; }
    bool Accepts(const TDockClient& client) const;

    const TDockLayout& Layout() const { return FLayout; }
    /// The open forms, in the layout's order.
    std::vector<TDockClient*> OpenClients() const;
    /// Whether it has anything to show: an open form that is not auto-hidden.
    bool IsOccupied() const;
    const std::vector<TDockArrangement::TGroup>& Groups() const { return FArrangement.Groups; }

    /// Takes the names from wherever they are.
    void Insert(const TStrings& names, TDockSide side, std::string_view anchor = {});
    /// Brings the client's tab to the front. One that showed already, in front, is left as it is.
    void Select(const TDockClient& client, bool showing = false);

    bool CanAutoHide() const { return FCanAutoHide; }
    bool IsAutoHidden(std::string_view name) const { return FAutoHidden.contains(name); }
    void SetAutoHidden(std::string_view name, bool hidden);

    void SaveState(TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) const;
    /// When the data is missing or damaged, the listed clients become tabs.
    void LoadState(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys);
    /// False when data is stored there but cannot be read: the file was damaged or tampered with.
    static bool IsReadable(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys);

    /// Sent before it arranges its forms anew.
    TEvent<> Changed;

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TDockArea;
    friend TDockClient;
    friend TDockHost;
    friend class TDockManager;

    void Remove(std::string_view name);
    void Rename(std::string_view name, std::string_view newName);
    bool Shows(const std::string& name) const;
    void Arrange();
    void ArrangeGroup(size_t index);
    void ArrangeGaps();

    TDockLayout FLayout;
    TDockArrangement FArrangement;
    TTextSet FAutoHidden;
    /// The area around a panel, whose slid-out form the panel leaves alone.
    TWeak<IDockArea> FArea;
    TWeak<TDockHost> FHost;
    bool FCanAutoHide = false;
    /// These are used again rather than deleted, since the change often comes from one of their handlers.
    std::vector<TDockCaption*> FCaptions;
    std::vector<TDockTabs*> FTabs;
    std::vector<TDockSplitter*> FSplitters;
};

}  // namespace tessel
