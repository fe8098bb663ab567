#pragma once

#include <QDialog>
#include <functional>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

class QScreen;
class QSpacerItem;

inline namespace tessel {

/// A part of a window, such as an option page.
class TFrame : public QWidget, public virtual TObject {
public:
    explicit TFrame(QWidget* parent = nullptr) : QWidget(parent) {}
    ~TFrame() override { Expire(); }

    void SetBody(TLayoutItem body, TMargins margins = TMargins::None) { SetLayout(this, body, margins); }
};

/// A window that is not modal. Closing hides it; its owner destroys it.
class TForm : public QWidget, public virtual TObject {
public:
    /// With an owner it stays above that window.
    explicit TForm(std::string_view caption = {}, QWidget* owner = nullptr);
    ~TForm() override { Expire(); }

    void SetBody(TLayoutItem body, TMargins margins = TMargins::Usual) { SetLayout(this, body, margins); }
    std::string Caption() const { return FromQt(windowTitle()); }
    void SetCaption(std::string_view caption) { setWindowTitle(ToQt(caption)); }

    /// Shows it, restored if it was minimized, in front and active.
    virtual void Show();
    /// Whether it can also be a part of another window.
    virtual bool CanBeEmbedded() const { return false; }

    TEvent<> Shown, Hidden, Activated, Closed;

protected:
    /// Answering false, or throwing, keeps the window open.
    virtual bool CloseQuery() { return true; }

    bool event(QEvent* event) override;
};

/// Brings the window to the front with the windows that it owns above it, as a window manager keeps them; without
/// one, nothing else would, and the owner would cover them. Only asks the display: it waits for no answer.
void RaiseWithOwned(QWidget& window);

/// A modal window, usually a local variable: `if (TRenameDialog(plan).Execute()) ...`
class TDialog : public QDialog, public virtual TObject, public TModalWindow {
public:
    explicit TDialog(std::string_view caption, int helpContext = 0);
    ~TDialog() override { Expire(); }

    void SetBody(TLayoutItem body, TMargins margins = TMargins::Usual) { SetLayout(this, body, margins); }
    void SetCaption(std::string_view caption) { setWindowTitle(ToQt(caption)); }
    /// One of those that Buttons made, or null.
    QPushButton* StandardButton(TModalResult button) const;

    /// The handlers run in order on OK. One that throws keeps the dialog open; throw EAbort to do so in silence.
    void OnAccept(std::function<void()> handler) { FAcceptHandlers.push_back(std::move(handler)); }

    /// Escape and the close box answer Cancel. A dialog without a name is given its class's, less the "T".
    TModalResult ShowModal();
    bool Execute() { return ShowModal() == Ok; }
    /// Ends the dialog as that button would.
    void EndModal(TModalResult result) override;

    /// Sent however the dialog ended.
    TEvent<TModalResult> Closed;
    /// Whether the end of the desktop session ends it as OK would, asking nothing, where it cancels any other: for a
    /// dialog whose OK changes a document that is kept unsaved for the next start.
    bool KeepsAtSessionEnd = false;

    void done(int code) override;

protected:
    /// Asked before the accept handlers. Answering false, or throwing, keeps the dialog open.
    virtual bool CloseQuery(TModalResult) { return true; }

    void showEvent(QShowEvent* event) override;

private:
    /// Widens contents narrower than the title, which the window manager would cut.
    void MakeRoomForTitle();

    std::vector<std::function<void()>> FAcceptHandlers;
    TModalResult FResult = TModalResult::None;
    /// From showing until a control of the dialog takes the focus.
    bool FSelectOnEntry = false;
    /// The room that the dialog's contents keep for its title, once it needed some.
    QSpacerItem* FTitleRoom = nullptr;
};

/// For running one of Qt's own dialogs: keeps it above the active window, and suspends the wait cursor.
class [[nodiscard]] TModalScope {
public:
    explicit TModalScope(QDialog& dialog);
    TModalScope(const TModalScope&) = delete;
    ~TModalScope();

private:
    bool FWasWaiting;
};

/// The screen that holds the point, or else the one nearest to it, as the point just past a screen's last row is;
/// null only where there is no screen at all.
QScreen* ScreenNearest(QPoint point);

/// The rectangle, moved and shrunk as far as needed to lie on a screen; as it stands where there is no screen.
QRect FitToScreen(const QRect& bounds);

/// Where a popup of the size goes beside a line of text, both in global coordinates, on the screen that holds the
/// line: below the line, or above it when that screen has no room for it below and more above, and moved left or right
/// as far as it must to lie on that screen. Never over the line.
QPoint BesideLine(const QRect& line, const QSize& size);

/// Where a popup of the size goes beside a line, as BesideLine places it, no larger than the screen that holds the
/// line: where neither side holds it whole, it takes the room of the side it goes to. As it stands where there is no
/// screen.
QRect FitBesideLine(const QRect& line, const QSize& size);

/// Where a window of the size opens at a point, both in global coordinates, on the screen that holds the point: right
/// of and below the point, or left of it or above it where that screen has no room on that side, and moved as far as it
/// must to lie within that screen's available area.
QPoint BesidePoint(QPoint point, const QSize& size);

}  // namespace tessel
