#pragma once

#include <QTabBar>
#include <functional>

#include "base/Object.h"
#include "base/Text.h"
#include "ui/CaptionLayout.h"

class QToolButton;

/// The small widgets around docked forms. They know the forms by name only, so never hold a dead one, and ask the
/// docking model for the rest.
inline namespace tessel {

class TForm;

/// What the chrome asks of the docking model, which hands it to each piece that it makes. A name that no form has
/// shows nothing and does nothing.
class IDockForms {
public:
    /// Null where no form has the name.
    virtual TForm* Form(std::string_view name) const = 0;
    virtual bool CanAutoHide(std::string_view name) const = 0;
    virtual bool IsAutoHidden(std::string_view name) const = 0;
    /// Auto-hides the group of forms where it is docked, or pins it again, as `current` is now.
    virtual void TogglePin(const TStrings& names, std::string_view current) = 0;
    /// The left button went down on the caption of a group: shows `current` and lets the mouse move the group.
    virtual void PressCaption(const TStrings& names, const std::string& current, QPoint pressed) = 0;
    /// The same on the tab of one form, which moves only that form.
    virtual void PressTab(const std::string& name, QPoint pressed) = 0;
    /// A docked form floats; one that floats docks in the main window.
    virtual void ToggleDocked(std::string_view name) = 0;
    virtual void ShowMenu(std::string_view name, QPoint position) = 0;
    virtual void Reveal(std::string_view name) = 0;

protected:
    ~IDockForms() = default;
};

void DrawDockBorder(QPainter& painter, const QRect& bounds);

/// The title of a group of forms, with the pin and the close button. Dragging it moves the group.
class TDockCaption : public QWidget, public virtual TObject {
public:
    TDockCaption(QWidget* parent, IDockForms& forms);

    void SetClients(const TStrings& names, const std::string& current);
    /// The form in front, or null.
    TForm* Current() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TogglePin();
    void UpdateActive();

    IDockForms& FForms;
    TStrings FNames;
    std::string FCurrent;
    QToolButton *FPin, *FClose;
    /// The front form's title as the last paint laid it out.
    TCaptionLayout FTitle;
    bool FActive = false;
};

/// Tabs that stand for forms: below a group, or on the auto-hide strip at an edge. Dragging one moves its form.
class TDockTabs : public QTabBar {
public:
    TDockTabs(QWidget* parent, IDockForms& forms, Shape shape = RoundedSouth);

    void SetClients(const TStrings& names, const std::string& current);
    /// The name of the form whose tab is there; empty where there is none.
    std::string NameAt(QPoint position) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent*) override {}

private:
    IDockForms& FForms;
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
