#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "ui/Forms.h"
#include "ui/docking/DockChrome.h"
#include "ui/docking/DockLayout.h"

/// The docking model: the forms that dock, the sites that show them (a panel of a TDockArea, the inside of a floating
/// TDockHost, or a work area) and the manager that knows them all. The chrome and the drags that it starts are handed
/// what they need of it; an area is known to its panels through IDockArea.
inline namespace tessel {

class TCustomIniFile;
class TDockHost;
class TDockSite;

/// The places around the middle of a TDockArea. BottomCenter lies between the left and the right panel.
enum class TDockEdge { Top, Left, Right, Bottom, BottomCenter };

class TDockClient;

/// A TDockArea as its panels know it: it docks forms into its panels, and slides an auto-hidden form out over the
/// rest. The area hands itself so to each panel that it makes.
class IDockArea : public virtual TObject {
public:
    /// The area itself, whose children the panels are.
    virtual QWidget& Widget() = 0;
    virtual void Dock(const TStrings& names, TDockEdge edge) = 0;
    /// The edge whose panel a form dropped at a point of the area goes to, and the room that it would take there.
    virtual std::optional<TDockEdge> EdgeAt(QPoint position) const = 0;
    virtual QRect PreviewBounds(TDockEdge edge) const = 0;
    virtual void SlideOut(TDockClient& client) = 0;
    virtual TDockClient* SlidOut() const = 0;
};

/// A form that can sit in a dock site. `show` and `hide` open and close it; an open form may still be out of sight,
/// behind another tab or auto-hidden, and `Show` brings it forward.
///
/// Its Qt parent changes as it is docked, and never deletes it. It dies with its owner, or else by its maker's hand.
class TDockClient : public TForm {
public:
    /// A tool window docks anywhere, by dragging, and floats above the main window. A document window sits only in a
    /// work area, or is a window of its own.
    enum class TKind { Tool, Document };

    TDockClient(TKind kind, std::string_view caption, QObject* owner);
    ~TDockClient() override;

    bool IsToolWindow() const { return FKind == TKind::Tool; }
    QObject* Owner() const { return FOwner; }

    /// Its name in layouts. A form that has no place yet takes the one that is kept for the name.
    const std::string& DockName() const { return FDockName; }
    void SetDockName(std::string_view name);

    bool IsOpen() const { return FOpen; }
    void setVisible(bool open) override;
    /// Opens it, brings it into sight and gives it the focus.
    void Show() override;
    /// Opens it and brings it into sight, leaving the focus where it is.
    void Reveal();
    bool CanBeEmbedded() const override { return true; }

    /// Null for a window of its own, and for a tool window that was never shown.
    TDockSite* Site() const;
    /// Whether it is a part of some window, rather than alone in one.
    bool IsDocked() const;
    void Dock(TDockSite& site, TDockSide side = TDockSide::Tab, const TDockClient* beside = nullptr);
    /// Docks it at that edge of the main form's area. False when there is none, or it is not dockable.
    bool DockInMainWindow(TDockEdge edge);
    /// Makes it float at its FloatingBounds.
    void Undock();
    /// On the screen: where it floats, or last did.
    QRect FloatingBounds() const;
    void SetFloatingBounds(const QRect& bounds);

    bool IsAutoHidden() const;
    /// Whether it is docked where forms can be auto-hidden.
    bool CanAutoHide() const;
    /// Has an effect only in a panel at the left, right or bottom.
    void SetAutoHidden(bool hidden);
    /// Turning it off undocks the form, and keeps dragging from docking it.
    bool Dockable() const { return FDockable; }
    void SetDockable(bool dockable);
    /// While it floats, it stays above the other floating windows.
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool on);

    /// Whether it may slide away now, if auto-hidden. A form with a drop-down open says no.
    virtual bool ShouldAutoHide() const { return true; }
    /// Called on a right click on its caption, with a screen position.
    virtual void ShowDockMenu(QPoint) {}

    /// Where in the main window it goes when it is opened and no layout has a place for it. Without one it floats.
    std::optional<TDockEdge> DefaultEdge;
    TEvent<> OpenChanged;

protected:
    /// Called each time before it opens.
    virtual void Opening() {}
    bool event(QEvent* event) override;

private:
    friend class TDockManager;
    friend class TDockFlyout;
    friend TDockSite;

    /// Puts the widget into a parent, or with none on the desktop, without opening or closing the form.
    void Place(QWidget* parent, bool visible);

    TKind FKind;
    QPointer<QObject> FOwner;
    std::string FDockName;
    QRect FFloatingBounds;
    bool FNamed = false;
    bool FOpen = false;
    bool FDockable = true;
    bool FStayOnTop = false;
    bool FPlacing = false;
};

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

/// The least size of a floating window, and of a window whose bounds a desktop stores.
inline constexpr QSize MinDockWindowSize{120, 80};

/// A floating window around tool windows. It shows while one of them is open, and deletes itself when the last has
/// left. It has no frame of the desktop's, since a drag of that could not dock it.
class TDockHost : public TForm {
public:
    static TDockHost& Create(const QRect& bounds);

    TDockSite& Site() const { return *FSite; }

protected:
    bool CloseQuery() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TDockHost();

    void SiteChanged();
    Qt::Edges EdgesAt(QPoint position) const;

    TDockSite* FSite;
};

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
