#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QAbstractSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"
#include "ui/Connect.h"
#include "ui/Keys.h"

namespace tesselqt {

namespace {

/// Kinds that have no mouse behaviour of their own: their clicks are ours, and do not go on to their parent.
bool IsPassive(int32_t kind) {
    switch (kind) {
        case TQ_FORM:
        case TQ_LABEL:
        case TQ_GROUPBOX:
        case TQ_PANEL:
        case TQ_CUSTOM:
        case TQ_IMAGE:
        case TQ_SPLITTER:
        case TQ_TABSHEET:
        case TQ_STATUSBAR: return true;
    }
    return false;
}

int32_t ShiftOf(const QInputEvent& event) {
    return int32_t(ShiftStateOf(event).Bits());
}

int32_t ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return TQ_BUTTON_RIGHT;
        case Qt::MiddleButton: return TQ_BUTTON_MIDDLE;
        default: return TQ_BUTTON_LEFT;
    }
}

/// Translates the events of every bridged widget into handler calls.
class TEventFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Mouse(QWidget* widget, QMouseEvent& event);
    bool Key(QWidget* widget, QKeyEvent& event);
    /// A key event reaches the filter once for each widget it propagates through; the first is the one.
    bool Seen(const QKeyEvent& event);

    QPointer<QWidget> FPressed;
    const QEvent* FLastKey = nullptr;
    QEvent::Type FLastKeyType = QEvent::None;
    quint64 FLastKeyTime = 0;
};

TEventFilter& Filter() {
    static auto* filter = new TEventFilter;
    return *filter;
}

bool TEventFilter::Seen(const QKeyEvent& event) {
    const bool seen = FLastKey == &event && FLastKeyType == event.type() && FLastKeyTime == event.timestamp();
    FLastKey = &event, FLastKeyType = event.type(), FLastKeyTime = event.timestamp();
    return seen;
}

bool TEventFilter::Mouse(QWidget* widget, QMouseEvent& event) {
    const int32_t kind = KindOf(widget);
    const QPoint point = event.position().toPoint();
    tq_event sent{.x = point.x(), .y = point.y(), .button = ButtonOf(event.button()), .shift = ShiftOf(event)};
    QPointer alive(widget);
    bool swallowed = false;
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            FPressed = widget;
            sent.kind = TQ_EV_MOUSEDOWN;
            swallowed = Registry().Send(widget, sent) && sent.result == 0;
            break;
        case QEvent::MouseButtonRelease:
            sent.kind = TQ_EV_MOUSEUP;
            swallowed = Registry().Send(widget, sent) && sent.result == 0;
            if (alive && IsPassive(kind) && FPressed == widget && event.button() == Qt::LeftButton &&
                widget->rect().contains(point)) {
                tq_event click{.kind = TQ_EV_CLICK, .x = point.x(), .y = point.y()};
                Registry().Send(widget, click);
            }
            FPressed = nullptr;
            break;
        case QEvent::MouseButtonDblClick:
            sent.kind = TQ_EV_DBLCLICK;
            Registry().Send(widget, sent);
            break;
        case QEvent::MouseMove:
            sent.kind = TQ_EV_MOUSEMOVE;
            swallowed = Registry().Send(widget, sent) && sent.result == 0;
            break;
        default: return false;
    }
    return IsPassive(kind) || !alive || swallowed;
}

bool TEventFilter::Key(QWidget* widget, QKeyEvent& event) {
    if (Seen(event))
        return false;
    QPointer alive(widget);
    tq_event sent{.shift = ShiftOf(event), .key = KeyOf(event)};
    if (event.type() == QEvent::KeyRelease) {
        sent.kind = TQ_EV_KEYUP;
        Registry().Send(widget, sent);
        return !alive || sent.key == 0;
    }
    sent.kind = TQ_EV_KEYDOWN;
    if (sent.key != 0 && Registry().Send(widget, sent) && (sent.key == 0 || !alive))
        return true;
    const QByteArray text = event.text().toUtf8();
    if (text.isEmpty() || (static_cast<unsigned char>(text[0]) < 0x20 && text[0] != '\r' && text[0] != '\x1b' &&
                           text[0] != '\b' && text[0] != '\t'))
        return false;
    tq_event press{.kind = TQ_EV_KEYPRESS, .shift = sent.shift, .text = text.constData(),
                   .text_length = int32_t(text.size())};
    return (Registry().Send(widget, press) && press.result == 0) || !alive;
}

bool TEventFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = dynamic_cast<QWidget*>(watched);
    if (!widget || !Registry().HasHandler(widget))
        return false;
    try {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: return Mouse(widget, *static_cast<QMouseEvent*>(event));
            case QEvent::KeyPress:
            case QEvent::KeyRelease: return Key(widget, *static_cast<QKeyEvent*>(event));
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                tq_event sent{.kind = event->type() == QEvent::FocusIn ? TQ_EV_ENTER : TQ_EV_EXIT};
                Registry().Send(widget, sent);
                return false;
            }
            case QEvent::Resize: {
                const QSize size = static_cast<QResizeEvent*>(event)->size();
                tq_event sent{.kind = TQ_EV_RESIZE, .width = size.width(), .height = size.height()};
                Registry().Send(widget, sent);
                return false;
            }
            case QEvent::Move: {
                if (!widget->isWindow())
                    return false;
                const QPoint point = static_cast<QMoveEvent*>(event)->pos();
                tq_event sent{.kind = TQ_EV_MOVE, .x = point.x(), .y = point.y()};
                Registry().Send(widget, sent);
                return false;
            }
            case QEvent::Show:
            case QEvent::Hide: {
                if (event->spontaneous())
                    return false;
                tq_event sent{.kind = event->type() == QEvent::Show ? TQ_EV_SHOW : TQ_EV_HIDE};
                Registry().Send(widget, sent);
                return false;
            }
            case QEvent::ContextMenu: {
                const QPoint point = static_cast<QContextMenuEvent*>(event)->pos();
                tq_event sent{.kind = TQ_EV_CONTEXTMENU, .x = point.x(), .y = point.y()};
                return Registry().Send(widget, sent) && sent.result == 0;
            }
            default: return false;
        }
    } catch (...) {
        EntryFailed();
        return false;
    }
}

/// Sends an event of one kind, with an index, to the widget's handler.
void Notify(QObject* object, int32_t kind, int32_t index = -1) {
    tq_event event{.kind = kind, .index = index};
    Registry().Send(object, event);
}

}  // namespace

void WireEvents(QWidget* widget, int32_t kind) {
    widget->installEventFilter(&Filter());
    if (auto* client = ClientOf(widget); client != widget)
        client->installEventFilter(&Filter());
    auto* line = dynamic_cast<QLineEdit*>(widget);
    if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        Connect(button, &QAbstractButton::clicked, widget, [widget] { Notify(widget, TQ_EV_CLICK); });
    else if (line)
        Connect(line, &QLineEdit::textChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
    else if (auto* memo = dynamic_cast<QPlainTextEdit*>(widget))
        Connect(memo, &QPlainTextEdit::textChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
    else if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
        if (kind == TQ_COMBOBOX)
            Connect(combo, &QComboBox::editTextChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
        else
            Connect(combo, &QComboBox::currentIndexChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
        Connect(combo, &QComboBox::activated, widget, [widget](int index) { Notify(widget, TQ_EV_SELECT, index); });
    } else if (auto* list = dynamic_cast<QListWidget*>(widget))
        Connect(list, &QListWidget::currentRowChanged, widget,
                [widget](int row) { Notify(widget, TQ_EV_SELECT, row); });
    else if (auto* slider = dynamic_cast<QAbstractSlider*>(widget))
        Connect(slider, &QAbstractSlider::valueChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
    else if (auto* spin = dynamic_cast<QSpinBox*>(widget))
        Connect(spin, &QSpinBox::valueChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
    else if (auto* tabs = dynamic_cast<QTabWidget*>(widget))
        Connect(tabs, &QTabWidget::currentChanged, widget, [widget](int page) { Notify(widget, TQ_EV_SELECT, page); });
    else if (auto* grid = dynamic_cast<QTableWidget*>(widget)) {
        Connect(grid, &QTableWidget::currentCellChanged, widget,
                [widget](int row) { Notify(widget, TQ_EV_SELECT, row); });
        Connect(grid, &QTableWidget::cellChanged, widget, [widget] { Notify(widget, TQ_EV_CHANGE); });
    } else if (auto* tree = dynamic_cast<QTreeWidget*>(widget))
        Connect(tree, &QTreeWidget::currentItemChanged, widget, [widget, tree, kind](QTreeWidgetItem* item) {
            if (kind == TQ_TREEVIEW)
                Notify(widget, TQ_EV_SELECT, NodeOf(item));
            else
                Notify(widget, TQ_EV_SELECT, item ? tree->indexOfTopLevelItem(item) : -1);
        });
    // Mouse moves without a button pressed reach only widgets that track the mouse.
    widget->setMouseTracking(true);
    if (auto* client = ClientOf(widget); client != widget)
        client->setMouseTracking(true);
}

void WireAction(QAction* action) {
    Connect(action, &QAction::triggered, action, [action] { Notify(action, TQ_EV_CLICK); });
}

void WireMenu(QMenu* menu) {
    Connect(menu, &QMenu::aboutToShow, menu, [menu] { Notify(menu, TQ_EV_POPUP); });
}

void WireTimer(QTimer* timer) {
    Connect(timer, &QTimer::timeout, timer, [timer] { Notify(timer, TQ_EV_TIMER); });
}

}  // namespace tesselqt
