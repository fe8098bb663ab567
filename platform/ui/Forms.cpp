#include "ui/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>

#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/DesktopWindows.h"

inline namespace tessel {

TForm::TForm(std::string_view caption, QWidget* owner) : QWidget(owner, Qt::Window) {
    SetCaption(caption);
}

void TForm::Show() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    RaiseWithOwned(*this);
    activateWindow();
}

void RaiseWithOwned(QWidget& window) {
    window.raise();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top != &window && top->isVisible() && !top->isMinimized() && type != Qt::Popup && type != Qt::ToolTip &&
            top->parentWidget() && top->parentWidget()->window() == &window)
            RaiseWithOwned(*top);
    }
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        bool mayClose = false;
        Guarded([&] { mayClose = CloseQuery(); });
        if (!mayClose) {
            event->ignore();
            return true;
        }
    }
    const bool handled = QWidget::event(event);
    const TEvent<>* news = nullptr;
    switch (event->type()) {
        case QEvent::Show: news = event->spontaneous() ? nullptr : &Shown; break;
        case QEvent::Hide: news = event->spontaneous() ? nullptr : &Hidden; break;
        case QEvent::WindowActivate:
            news = isWindow() ? &Activated : nullptr;
            // A window that the user clicks comes to the front where no window manager brings it there; where one
            // does, it decides, as when the focus follows the mouse and windows stay where they are.
            if (isWindow() && !WindowManagerActivates())
                RaiseWithOwned(*this);
            break;
        case QEvent::Close: news = event->isAccepted() ? &Closed : nullptr; break;
        default: break;
    }
    if (news)
        Guarded([&] { news->Send(); });
    return handled;
}

TDialog::TDialog(std::string_view caption, int helpContext) {
    SetCaption(caption);
    SetHelpContext(this, helpContext);
    // The field that takes the focus when the dialog opens has what was filled in selected, so that typing
    // replaces it and Enter keeps it.
    Connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!FSelectOnEntry || !now || !isAncestorOf(now))
            return;
        FSelectOnEntry = false;
        auto* combo = qobject_cast<QComboBox*>(now);
        if (auto* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(now); edit && !edit->isReadOnly())
            edit->selectAll();
    });
}

QPushButton* TDialog::StandardButton(TModalResult button) const {
    for (auto* candidate : findChildren<QPushButton*>())
        if (candidate->property(StandardButtonProperty) == static_cast<int>(button))
            return candidate;
    return nullptr;
}

TModalResult TDialog::ShowModal() {
    if (objectName().isEmpty()) {
        const std::string name = ClassName(typeid(*this));
        SetComponentName(this, name.substr(name.starts_with('T') ? 1 : 0));
    }
    TModalScope modal(*this);
    FResult = TModalResult::None;
    TWeak self(this);
    exec();
    return self && FResult != TModalResult::None ? FResult : Cancel;
}

void TDialog::EndModal(TModalResult result) {
    bool mayClose = false;
    Guarded([&] {
        if (!CloseQuery(result))
            return;
        if (result == Ok)
            for (const auto& handler : FAcceptHandlers)
                handler();
        mayClose = true;
    });
    if (!mayClose)
        return;
    FResult = result;
    QDialog::done(result == Ok || result == Yes ? Accepted : Rejected);
    Guarded([&] { Closed.Send(result); });
}

void TDialog::done(int code) {
    EndModal(code == Accepted ? Ok : Cancel);
}

namespace {

/// Whether a part of the window can use more height than it asks for: a list, a tree, a text, pages.
bool GrowsWithRoom(const QWidget& window) {
    return std::ranges::any_of(window.findChildren<QWidget*>(), [&](const QWidget* part) {
        return !part->isWindow() && part->isVisibleTo(&window) &&
               (part->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    });
}

}  // namespace

void TDialog::MakeRoomForTitle() {
    // The window manager puts the title between the frame's icon and its buttons, and cuts it where the window is
    // narrower: this is their room, with the gaps between them, as the usual themes draw them.
    constexpr int FrameControlsWidth = 120;
    if (!layout() || windowTitle().isEmpty())
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    int needed = QFontMetrics(font).horizontalAdvance(windowTitle()) + FrameControlsWidth;
    if (screen())
        needed = std::min(needed, screen()->availableGeometry().width() / 2);
    if (!FTitleRoom) {
        FTitleRoom = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout()->addItem(FTitleRoom);
    }
    const QMargins margins = layout()->contentsMargins();
    FTitleRoom->changeSize(std::max(0, needed - margins.left() - margins.right()), 0, QSizePolicy::Minimum,
                           QSizePolicy::Fixed);
    layout()->invalidate();
}

void TDialog::showEvent(QShowEvent* event) {
    // A dialog of fields and buttons only keeps the size of its contents, as a dialog's border would, so that no
    // window manager offers to stretch it into empty room. One that was given a size keeps that choice. This is
    // settled before the window maps, so that the window manager is told.
    if (!event->spontaneous())
        MakeRoomForTitle();
    if (!event->spontaneous() && layout() && !testAttribute(Qt::WA_Resized) && !GrowsWithRoom(*this)) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        layout()->activate();
    }
    if (std::ranges::none_of(findChildren<QPushButton*>(), &QPushButton::isDefault))
        for (auto result : {Ok, Yes, TModalResult::Close})
            if (auto* button = StandardButton(result)) {
                button->setDefault(true);
                break;
            }
    if (auto* help = StandardButton(Help); help && !Application().HelpAvailable())
        help->hide();
    if (!event->spontaneous())
        FSelectOnEntry = true;
    QWindow* owner = windowHandle() ? windowHandle()->transientParent() : nullptr;
    const bool placed = event->spontaneous() || testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    if (owner && !placed) {
        QRect bounds = geometry();
        bounds.moveCenter(owner->geometry().center());
        setGeometry(FitToScreen(bounds));
    }
}

TModalScope::TModalScope(QDialog& dialog) : FWasWaiting(QApplication::overrideCursor()) {
    // The owner does not become the Qt parent, which would delete a dialog that lives on the stack.
    if (QWidget* owner = dialog.parentWidget() ? nullptr : Application().DialogOwner(); owner && owner != &dialog) {
        dialog.createWinId();
        dialog.windowHandle()->setTransientParent(owner->windowHandle());
    }
    if (FWasWaiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

TModalScope::~TModalScope() {
    if (FWasWaiting)
        QApplication::restoreOverrideCursor();
}

QScreen* ScreenNearest(QPoint point) {
    if (QScreen* screen = QGuiApplication::screenAt(point))
        return screen;
    const auto distance = [point](const QRect& room) {
        const qint64 dx = std::max({room.left() - point.x(), 0, point.x() - room.right()});
        const qint64 dy = std::max({room.top() - point.y(), 0, point.y() - room.bottom()});
        return dx * dx + dy * dy;
    };
    QScreen* nearest = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens())
        if (!nearest || distance(screen->geometry()) < distance(nearest->geometry()))
            nearest = screen;
    return nearest;
}

QRect FitToScreen(const QRect& bounds) {
    // Bounds whose middle lies past every screen's edge stay on the screen their corner is nearest.
    QScreen* screen = QGuiApplication::screenAt(bounds.center());
    if (!screen)
        screen = ScreenNearest(bounds.topLeft());
    // With no screen at all there is nothing to fit: the window goes where it is asked to.
    if (!screen)
        return bounds;
    const QRect room = screen->availableGeometry();
    const QSize size = bounds.size().boundedTo(room.size()).expandedTo({1, 1});
    return {std::clamp(bounds.x(), room.x(), room.x() + room.width() - size.width()),
            std::clamp(bounds.y(), room.y(), room.y() + room.height() - size.height()), size.width(), size.height()};
}

QPoint BesideLine(const QRect& line, const QSize& size) {
    QPoint at(line.left(), line.bottom() + 1);
    // The line's own screen: the point below a line on a screen's last row lies on no screen, or on the next one.
    const QScreen* screen = ScreenNearest(line.center());
    if (!screen)
        return at;
    const QRect room = screen->availableGeometry();
    // Where it fits on neither side, it goes where more of it shows.
    if (const int below = room.bottom() - line.bottom(), above = line.top() - room.top();
        size.height() > below && above > below)
        at.setY(line.top() - size.height());
    at.setX(std::max(std::min(at.x(), room.right() + 1 - size.width()), room.left()));
    return at;
}

QRect FitBesideLine(const QRect& line, const QSize& size) {
    const QScreen* screen = ScreenNearest(line.center());
    if (!screen)
        return {BesideLine(line, size), size};
    const QRect room = screen->availableGeometry();
    QRect place(QPoint(), size.boundedTo(room.size()));
    place.moveTopLeft(BesideLine(line, place.size()));
    if (place.top() > line.top())
        place.setBottom(std::min(place.bottom(), room.bottom()));
    else
        place.setTop(std::max(place.top(), room.top()));
    return place;
}

QPoint BesidePoint(QPoint point, const QSize& size) {
    const QScreen* screen = ScreenNearest(point);
    if (!screen)
        return point;
    const QRect room = screen->availableGeometry();
    QPoint at = point;
    if (at.x() + size.width() > room.right() + 1)
        at.rx() -= size.width();
    if (at.y() + size.height() > room.bottom() + 1)
        at.ry() -= size.height();
    at.setX(std::max(std::min(at.x(), room.right() + 1 - size.width()), room.left()));
    at.setY(std::max(std::min(at.y(), room.bottom() + 1 - size.height()), room.top()));
    return at;
}

}  // namespace tessel
