#pragma once

#include <QTabBar>
#include <functional>

#include "base/Object.h"
#include "base/Text.h"

class QToolButton;

/// The small widgets around docked forms. They know the forms by name only, so never hold a dead one.
inline namespace tessel {

class TDockClient;

void DrawDockBorder(QPainter& painter, const QRect& bounds);

/// The title of a group of forms, with the pin and the close button. Dragging it moves the group.
class TDockCaption : public QWidget, public virtual TObject {
public:
    explicit TDockCaption(QWidget* parent);

    void SetClients(const TStrings& names, const std::string& current);
    TDockClient* Current() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TogglePin();
    void UpdateActive();

    TStrings FNames;
    std::string FCurrent;
    QToolButton *FPin, *FClose;
    bool FActive = false;
};

/// Tabs that stand for forms: below a group, or on the auto-hide strip at an edge. Dragging one moves its form.
class TDockTabs : public QTabBar {
public:
    explicit TDockTabs(QWidget* parent, Shape shape = RoundedSouth);

    void SetClients(const TStrings& names, const std::string& current);
    /// Null where there is no tab.
    TDockClient* ClientAt(QPoint position) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent*) override {}

private:
    TStrings FNames;
};

class TDockSplitter : public QWidget {
public:
    using QWidget::QWidget;

    /// `direction` is the way it moves.
    void Place(const QRect& bounds, Qt::Orientation direction);

    /// Where the user wants its left or top edge, in its parent's coordinates.
    std::function<void(int position)> OnDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Qt::Orientation FDirection = Qt::Horizontal;
    QPoint FGrip;
};

}  // namespace tessel
