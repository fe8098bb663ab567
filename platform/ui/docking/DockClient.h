#pragma once

#include <QPointer>
#include <optional>
#include <string>

#include "ui/Forms.h"
#include "ui/docking/DockLayout.h"

inline namespace tessel {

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

}  // namespace tessel
