#include "controls/TabSet.h"

#include <QApplication>
#include <QMouseEvent>

#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

/// QVariant cannot hold a std::any itself: each would convert to the other.
struct TTabObject {
    std::any Value;
};

}  // namespace

TTabSet::TTabSet(std::string_view name, TEdge edge) {
    SetComponentName(this, name);
    setShape(edge == TEdge::Top ? RoundedNorth : RoundedSouth);
    setDocumentMode(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::NoFocus);
    Connect(this, &QTabBar::currentChanged, this, [this](int index) { OnChange.Send(index); });
    Connect(this, &QTabBar::tabCloseRequested, this, [this](int index) { OnCloseTab.Send(index); });
    Connect(this, &QTabBar::tabMoved, this, [this](int from, int to) { OnTabMoved.Send(from, to); });
}

int TTabSet::InsertTab(int index, std::string_view caption, std::any object) {
    // Nobody hears of the tab before it has its object.
    QSignalBlocker quiet(this);
    index = insertTab(index, ToQt(caption));
    SetObject(index, std::move(object));
    quiet.unblock();
    if (count() == 1 && !signalsBlocked())
        OnChange.Send(index);
    return index;
}

void TTabSet::Clear() {
    while (count() > 0)
        removeTab(currentIndex() == count() - 1 ? 0 : count() - 1);
}

void TTabSet::SelectNext(bool forward) {
    if (count() > 0)
        SetTabIndex((TabIndex() + (forward ? 1 : count() - 1)) % count());
}

std::string TTabSet::Caption(int index) const {
    return FromQt(tabText(index));
}

void TTabSet::SetCaption(int index, std::string_view caption) {
    setTabText(index, ToQt(caption));
}

int TTabSet::IndexOf(std::string_view caption) const {
    for (int index = 0; index < count(); ++index)
        if (SameText(Caption(index), caption))
            return index;
    return -1;
}

std::any TTabSet::Object(int index) const {
    return tabData(index).value<TTabObject>().Value;
}

void TTabSet::SetObject(int index, std::any object) {
    setTabData(index, QVariant::fromValue(TTabObject{std::move(object)}));
}

void TTabSet::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->pos());
    if (event->button() == Qt::LeftButton && index >= 0 && index != TabIndex() && OnChanging && !OnChanging(index))
        return;
    FPressedTab = index;
    QTabBar::mousePressEvent(event);
    if (event->button() == Qt::MiddleButton)
        event->accept();
}

void TTabSet::mouseMoveEvent(QMouseEvent* event) {
    const int slack = 2 * QApplication::startDragDistance();
    const bool pulledAway = event->pos().y() < -slack || event->pos().y() > height() + slack;
    if (!pulledAway || FPressedTab < 0 || !(event->buttons() & Qt::LeftButton) || !OnDragOut.HasHandlers())
        return QTabBar::mouseMoveEvent(event);

    // A drag swallows the release that QTabBar waits for to put a moving tab down.
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    mouseReleaseEvent(&release);
    OnDragOut.Send(TabIndex());
}

void TTabSet::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = std::exchange(FPressedTab, -1);
    if (event->button() != Qt::MiddleButton)
        QTabBar::mouseReleaseEvent(event);
    else if (pressed >= 0 && pressed == tabAt(event->pos()))
        OnCloseTab.Send(pressed);
}

void TTabSet::contextMenuEvent(QContextMenuEvent* event) {
    event->setAccepted(OnContextMenu.HasHandlers());
    OnContextMenu.Send(tabAt(event->pos()), event->globalPos());
}

}  // namespace kiriv
