#pragma once

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <string>
#include <string_view>

#include "tessel-qt/TesselQt.h"

class QAction;
class QMenu;
class QTimer;
class QTreeWidgetItem;
class QVBoxLayout;

/// The widget classes of our own, and what every widget made through the bridge shares.
namespace tesselqt {

/// The kind a widget was made as; kept as a property, so that one Qt class can serve several kinds.
int32_t KindOf(const QWidget* widget);

/// The id of a tree view's node, or 0 for none.
int32_t NodeOf(const QTreeWidgetItem* item);

/// Where the children of a widget go: a form's client area, a scroll box's content.
QWidget* ClientOf(QWidget* widget);

/// Sends TQ_EV_PAINT with a canvas on the painter, if the widget has a handler.
void SendPaint(QWidget* widget, QPainter& painter);

/// The font with the family (kept when empty), the point size (kept when not positive) and the TQ_BOLD... style.
QFont StyledFont(QFont font, const char* name, int32_t length, int32_t size, int32_t style);

/// Wires a new object's signals and events to its handler.
void WireEvents(QWidget* widget, int32_t kind);
void WireAction(QAction* action);
void WireMenu(QMenu* menu);
void WireTimer(QTimer* timer);

/// A check box whose clicks, once it may be grayed, go from unchecked to grayed, to checked, to unchecked.
class TCheckBoxWidget : public QCheckBox {
public:
    void SetAllowGrayed(bool allow) { FAllowGrayed = allow; }

protected:
    void nextCheckState() override;

private:
    bool FAllowGrayed = false;
};

/// A label whose caption marks its accelerator with "&", drawn underlined; "&&" shows one "&". Without accelerators
/// the caption shows as it stands.
class TLabelWidget : public QLabel {
public:
    /// The caption, in UTF-8. A label shows no more than a screen holds: of a caption of megabytes it converts, lays
    /// out and paints only the start, no more lines than the screen is high, which keeps the window live. It keeps
    /// only that start, which is all of any caption that fits: the whole is its owner's, who gave it, and is not
    /// copied again here.
    void SetCaption(std::string_view caption);
    /// The start that shows, as it was given.
    const std::string& Caption() const { return FCaption; }
    void SetAccelerators(bool shown);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Whether the caption has marks to draw as accelerators; any other caption is drawn as a plain label's.
    bool Marked() const;
    int TextFlags() const;
    /// The room that the frame and the margin take, beside the text.
    QSize Extra() const;

    bool FAccelerators = true;
    /// The start of the caption that shows.
    std::string FCaption;
};

/// A top-level window: an optional menu bar above the client area that children are placed in.
/// Marks a form that the designer shows inside a widget of its own.
inline constexpr const char* EmbeddedProperty = "tesselEmbedded";
/// Marks a control in design mode: it and the parts it is made of let the mouse through, and so does every control
/// placed in it later, such as the buttons a radio group makes for its items.
inline constexpr const char* DesigningProperty = "tesselDesigning";
void SetDesignMode(QWidget* widget, bool designing);

class TFormWidget : public QWidget {
public:
    TFormWidget();

    QWidget* Client() const { return FClient; }
    void SetMenuBar(QMenuBar* bar);
    QMenuBar* MenuBar() const { return FMenuBar; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* FLayout;
    QWidget* FClient;
    /// The bar may be destroyed while it is shown: the window then shows none.
    QPointer<QMenuBar> FMenuBar;
    /// The bar's height that the window's size last made room for.
    int FMenuBarHeight = 0;
};

/// Draws only what its handler paints: shapes, bevels, paint boxes, splitters.
class TPaintedWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A frame with its caption in the middle, then what its handler paints.
class TPanelWidget : public QFrame {
public:
    explicit TPanelWidget(QWidget* parent) : QFrame(parent) {}
    void SetCaption(QString caption) {
        FCaption = std::move(caption);
        update();
    }
    const QString& Caption() const { return FCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
};

/// Shows an image, stretched, centred or at its top left, then what its handler paints.
class TImageWidget : public QWidget {
public:
    using QWidget::QWidget;
    void SetImage(QImage image, int32_t flags) {
        FImage = std::move(image);
        FFlags = flags;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
    int32_t FFlags = 0;
};

/// A scroll area whose content grows to hold its children.
class TScrollBoxWidget : public QScrollArea {
public:
    explicit TScrollBoxWidget(QWidget* parent);
    void FitContent();
};

}  // namespace tesselqt
