/*
 * Builds the Qt widgets behind the numeric kinds of a C interface and carries out the calls that
 * place, size, label, colour and show them. The creating call tags a widget with its kind, wires
 * its events, registers it for a handle and then places it; later calls turn the handle back into
 * the object and choose what to do by its Qt class or by that tag. Forms and scroll boxes hold
 * their children in an inner client widget, which ClientOf finds. Widgets that let the program
 * paint draw their own part first and then send a paint event with a short-lived canvas.
 */
#include "tessel-qt/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tessel-qt/Registry.h"
#include "ui/QtText.h"

namespace tesselqt {

namespace {

constexpr const char* KindProperty = "tesselKind";

/// The page control that a tab sheet is a page of, or null.
QTabWidget* PagesOf(QWidget* sheet) {
    // QTabWidget keeps its pages in an inner stack, so the page control is not the sheet's direct
    // parent and the search has to climb. The nearest tab widget ends it: for a button lying on a
    // sheet, indexOf gives -1 and the result is null, because the button is not a page itself.
    for (auto* parent = sheet->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* tabs = dynamic_cast<QTabWidget*>(parent))
            return tabs->indexOf(sheet) >= 0 ? tabs : nullptr;
    return nullptr;
}

// The widget comes back without a parent, so the caller owns it until it is placed.
QWidget* MakeWidget(int32_t kind) {
    switch (kind) {
        case TQ_FORM: return new TFormWidget;
        case TQ_LABEL: {
            auto* label = new TLabelWidget;
            // QLabel otherwise guesses the format, and a caption that looks like HTML would be
            // shown as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case TQ_EDIT: return new QLineEdit;
        case TQ_MEMO: return new QPlainTextEdit;
        case TQ_BUTTON: return new QPushButton;
        case TQ_CHECKBOX: return new TCheckBoxWidget;
        case TQ_RADIOBUTTON: return new QRadioButton;
        case TQ_LISTBOX: return new QListWidget;
        case TQ_COMBOBOX:
        case TQ_COMBOBOX_LIST: {
            auto* combo = new QComboBox;
            // Both combo kinds are one Qt class and differ in whether text can be typed.
            combo->setEditable(kind == TQ_COMBOBOX);
            // Without this, pressing Enter in an editable combo would add the typed text to its
            // items.
            combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case TQ_SCROLLBAR: return new QScrollBar(Qt::Horizontal);
        case TQ_GROUPBOX: {
            // A group box hides what lies behind it, as a panel does.
            auto* box = new QGroupBox;
            box->setAutoFillBackground(true);
            return box;
        }
        case TQ_PANEL: {
            auto* panel = new TPanelWidget(nullptr);
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->setAutoFillBackground(true);
            return panel;
        }
        case TQ_CUSTOM: return new TPaintedWidget;
        case TQ_SPLITTER: {
            auto* bar = new TPaintedWidget;
            // The split cursor is given here once; tq_set_cursor leaves it in place when the
            // default cursor is asked for.
            bar->setCursor(Qt::SplitHCursor);
            return bar;
        }
        case TQ_IMAGE: return new TImageWidget;
        case TQ_SCROLLBOX: return new TScrollBoxWidget(nullptr);
        case TQ_PAGECONTROL: return new QTabWidget;
        // A sheet is a bare widget whose caption is kept as its window title, from which
        // PlaceInParent takes the tab's label.
        case TQ_TABSHEET: return new QWidget;
        case TQ_TRACKBAR: {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setTickPosition(QSlider::TicksBelow);
            return slider;
        }
        case TQ_PROGRESSBAR: return new QProgressBar;
        case TQ_UPDOWN: return new QSpinBox;
        case TQ_STATUSBAR: return new QStatusBar;
        case TQ_TOOLBAR: return new QToolBar;
        case TQ_TOOLBUTTON: return new QToolButton;
        case TQ_LISTVIEW: {
            auto* list = new QTreeWidget;
            // A list view is a tree of one level, so the space for expand arrows is dropped.
            list->setRootIsDecorated(false);
            return list;
        }
        case TQ_TREEVIEW: {
            auto* tree = new QTreeWidget;
            tree->setHeaderHidden(true);
            return tree;
        }
        case TQ_STRINGGRID: {
            auto* grid = new QTableWidget(5, 5);
            grid->horizontalHeader()->hide();
            grid->verticalHeader()->hide();
            return grid;
        }
    }
    // Kinds without a case end here.
    Fail(TQ_BAD_ARGUMENT, "There is no widget of kind " + std::to_string(kind));
}

/// Puts the widget where its new parent keeps its children: a page control's sheets become its pages, a tool bar's
/// buttons its items.
void PlaceInParent(QWidget* widget, QWidget* parent) {
    // A form passes with a null parent, where nothing is to be done, and fails with any other.
    if (KindOf(widget) == TQ_FORM) {
        if (parent)
            Fail(TQ_BAD_ARGUMENT, "A form has no parent");
        return;
    }
    // The sheet leaves its old page control first. removeTab takes the page out without deleting
    // it.
    if (auto* tabs = widget->parentWidget() ? PagesOf(widget) : nullptr)
        tabs->removeTab(tabs->indexOf(widget));
    // Changing the parent hides a widget, so its state is read beforehand and restored at the end.
    // isHidden tells whether the widget itself was hidden; isVisible would also be false for a
    // shown widget in a window that is not shown yet.
    const bool visible = !widget->isHidden();
    if (!parent) {
        widget->setParent(nullptr);
        return;
    }
    // A widget of another kind put into a page control does not become a page and falls through to
    // the ordinary placing below.
    if (auto* tabs = dynamic_cast<QTabWidget*>(parent); tabs && KindOf(widget) == TQ_TABSHEET) {
        tabs->addTab(widget, widget->windowTitle());
        return;
    }
    // QToolBar wraps the widget in an action and lays it out itself; a plain setParent would leave
    // it outside the bar's layout.
    if (auto* bar = dynamic_cast<QToolBar*>(parent)) {
        bar->addWidget(widget);
        return;
    }
    // Children of a form go below its menu bar, and those of a scroll box onto the content that
    // scrolls, not onto the outer widget.
    widget->setParent(ClientOf(parent));
    widget->setVisible(visible);
}

/// Places a widget in its new parent, in design mode if the parent is.
void Place(QWidget* widget, QWidget* parent) {
    // The parent's mode is read from the outer widget, where SetDesignMode stores the property,
    // and not from its client. The widget is placed first, so it joins the design surface in its
    // final position in the tree.
    PlaceInParent(widget, parent);
    if (parent && parent->property(DesigningProperty).toBool())
        SetDesignMode(widget, true);
}

// Only the nearest enclosing scroll box is refitted. The content of a scroll box does not follow
// its children by itself, so this has to run after a child's bounds change.
void FitScrollBox(QWidget* widget) {
    for (auto* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* box = dynamic_cast<TScrollBoxWidget*>(parent)) {
            box->FitContent();
            return;
        }
}

}  // namespace

// Mouse events pass through a widget in design mode to what lies behind it. The property goes on
// the given widget alone, while the attribute also goes on the parts Qt built inside it, such as
// the viewport of a memo. The lambda receives itself as an argument because it cannot name itself
// in its own body.
void SetDesignMode(QWidget* widget, bool designing) {
    widget->setProperty(DesigningProperty, designing);
    const auto mark = [designing](auto& self, QWidget* target) -> void {
        target->setAttribute(Qt::WA_TransparentForMouseEvents, designing);
        // Direct children are taken one level at a time, so that skipping a registered control
        // also skips everything below it. A recursive findChildren would reach the parts inside
        // that control.
        for (auto* inner : target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!Registry().HandleOf(inner))  // a control placed inside has a mode of its own
                self(self, inner);
    };
    mark(mark, widget);
}

// A widget that was not given the property, such as an inner part made by Qt, reads 0.
int32_t KindOf(const QWidget* widget) {
    return widget->property(KindProperty).toInt();
}

// Gives the widget that child controls and their coordinates belong to. For anything but a form or
// a scroll box this is the widget itself.
QWidget* ClientOf(QWidget* widget) {
    if (auto* form = dynamic_cast<TFormWidget*>(widget))
        return form->Client();
    if (auto* box = dynamic_cast<TScrollBoxWidget*>(widget))
        return box->widget();
    return widget;
}

// Stores and shows just the start of the caption, cut first by bytes and then by lines, so the
// cost does not grow with the full text.
void TLabelWidget::SetCaption(std::string_view caption) {
    // Far more than a screen holds, and little enough to convert and lay out at once.
    constexpr size_t ShownBytes = 16384;
    size_t shown = std::min(caption.size(), ShownBytes);
    // Nor more lines than the tallest screen holds: each is shaped whenever the label is measured or painted.
    int tallest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        tallest = std::max(tallest, screen->geometry().height());
    // A screen 1080 pixels high and a line spacing of 18 give 1080 / 18 + 1 = 61 lines. With no
    // screen a height of 2160 is assumed, and the spacing is at least 1 so that the division
    // holds.
    const int lines = (tallest > 0 ? tallest : 2160) / std::max(fontMetrics().lineSpacing(), 1) + 1;
    for (size_t at = 0, line = 0; at < shown; ++at)
        if (caption[at] == '\n' && ++line == size_t(lines)) {
            // The cut falls before the newline that was counted last: at the 61st newline, 61
            // lines remain and no empty one follows them.
            shown = at;
            break;
        }
    // The start ends before a character, not inside one: UTF-8 continues a character with bytes 10xxxxxx.
    while (shown > 0 && shown < caption.size() && (static_cast<unsigned char>(caption[shown]) & 0xC0) == 0x80)
        --shown;
    // The cut text is kept in UTF-8 beside the label's own QString, so reading a caption back
    // needs no conversion.
    FCaption.assign(caption.substr(0, shown));
    setText(QString::fromUtf8(FCaption.data(), qsizetype(FCaption.size())));
}

// Whether an ampersand is drawn or taken as a mark changes the text's width, so the layout is told
// as well as the painter.
void TLabelWidget::SetAccelerators(bool shown) {
    FAccelerators = shown;
    updateGeometry();
    update();
}

// Measuring and painting share these flags. If they differed, a caption could wrap or hide its
// marks in one way when measured and in another when drawn, and be cut off.
int TLabelWidget::TextFlags() const {
    int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    if (FAccelerators) {
        QStyleOption option;
        option.initFrom(this);
        // ShowMnemonic turns "&Open" into "Open" with an underlined O. Where the style does not
        // underline shortcuts, HideMnemonic still removes the ampersand but leaves out the line.
        flags |= Qt::TextShowMnemonic;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
    }
    return flags;
}

// What the label needs around its text: the frame and contents margins, found as the difference
// between outer and contents size, and the label's margin on both sides. For a width of 100,
// contents of 96 and a margin of 3 that is 4 + 6 = 10.
QSize TLabelWidget::Extra() const {
    const QRect contents = contentsRect();
    return {width() - contents.width() + 2 * margin(), height() - contents.height() + 2 * margin()};
}

// Captions without an ampersand, or with accelerators off, need no special treatment and are left
// to QLabel in the methods below.
bool TLabelWidget::Marked() const {
    return FAccelerators && text().contains(u'&');
}

// QLabel would measure the ampersand as a visible character and report too wide a text. A wrapped
// caption goes to QLabel here, since its height depends on the width and is answered by
// heightForWidth.
QSize TLabelWidget::sizeHint() const {
    if (!Marked() || wordWrap())
        return QLabel::sizeHint();
    return fontMetrics().size(TextFlags(), text()) + Extra();
}

// An unwrapped marked caption may not shrink below its full size, or its end would be cut off.
QSize TLabelWidget::minimumSizeHint() const {
    return Marked() && !wordWrap() ? sizeHint() : QLabel::minimumSizeHint();
}

int TLabelWidget::heightForWidth(int width) const {
    if (!Marked() || !wordWrap())
        return QLabel::heightForWidth(width);
    const QSize extra = Extra();
    // The text wraps in what is left of the width, at least one pixel, and the room is as tall as
    // Qt allows so that height does not limit it. With a width of 100 and an extra of 10 the text
    // wraps at 90, and the extra height is added back afterwards.
    const QRect room(0, 0, std::max(width - extra.width(), 1), QWIDGETSIZE_MAX);
    return fontMetrics().boundingRect(room, TextFlags(), text()).height() + extra.height();
}

void TLabelWidget::paintEvent(QPaintEvent* event) {
    if (!Marked())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    // QLabel's own painting is skipped for a marked caption, so its frame has to be drawn here.
    drawFrame(&painter);
    // The same margins that Extra adds are taken off, which makes the text fit the size that was
    // measured.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, TextFlags(), palette(), isEnabled(), text(), foregroundRole());
}

// Qt calls this on a click. With grayed allowed the states run unchecked, grayed, checked,
// unchecked; without it the grayed step is left out, yet a box that the program set to grayed
// still moves on to checked.
void TCheckBoxWidget::nextCheckState() {
    switch (checkState()) {
        case Qt::Unchecked: setCheckState(FAllowGrayed ? Qt::PartiallyChecked : Qt::Checked); break;
        case Qt::PartiallyChecked: setCheckState(Qt::Checked); break;
        case Qt::Checked: setCheckState(Qt::Unchecked); break;
    }
}

TFormWidget::TFormWidget() : FLayout(new QVBoxLayout(this)), FClient(new QWidget) {
    // Its own colour, also where it is placed inside another widget, as on the design surface.
    setBackgroundRole(QPalette::Window);
    FClient->setBackgroundRole(QPalette::Window);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    // The stretch gives the client all the room that the menu bar leaves.
    FLayout->addWidget(FClient, 1);
    // Closing the last form does not end the application by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// Replaces or removes the menu bar. A window 300 high without a bar becomes 322 when a bar of 22
// is set, and goes back to 300 when it is taken away. The old bar is detached but not deleted.
void TFormWidget::SetMenuBar(QMenuBar* bar) {
    if (FMenuBar == bar)
        return;
    // The window keeps its client size: the bar is added above the client, or taken from above it. The client
    // widget itself has no size of its own until the window was first laid out, so it is measured as the window less
    // the bar it had.
    const QSize client(width(), std::max(height() - (FMenuBar ? FMenuBar->sizeHint().height() : 0), 0));
    // A window that was neither shown nor sized keeps its freedom to choose a first size: resize
    // would mark it as sized and fix it too early.
    const bool sized = isVisible() || testAttribute(Qt::WA_Resized);
    if (FMenuBar) {
        FLayout->setMenuBar(nullptr);
        FMenuBar->hide();
        // As long as the bar stayed a child of the window it would be deleted together with it.
        FMenuBar->setParent(nullptr);
    }
    FMenuBar = bar;
    if (bar) {
        FLayout->setMenuBar(bar);
        bar->show();
    }
    // The window's least size follows the bar before the window is given its new size.
    FLayout->activate();
    // The height is remembered so that event can tell a later change of the bar from other layout
    // requests.
    FMenuBarHeight = bar ? bar->sizeHint().height() : 0;
    if (sized)
        resize(client.width(), client.height() + FMenuBarHeight);
}

bool TFormWidget::event(QEvent* event) {
    // A bar whose height changes, as an empty one does when its first item comes, keeps the client's size too: the
    // window grows or shrinks by what the bar did.
    if (event->type() == QEvent::LayoutRequest && FMenuBar)
        if (const int height = FMenuBar->sizeHint().height(); height != FMenuBarHeight) {
            // A bar that goes from 4 to 22 pixels makes the window 18 higher; a shrinking bar
            // gives a negative number.
            const int grown = height - FMenuBarHeight;
            // Noted before resizing, so that a layout request that follows finds no difference and
            // does not grow the window again. It is noted for an unsized window too.
            FMenuBarHeight = height;
            if (isVisible() || testAttribute(Qt::WA_Resized))
                resize(width(), std::max(this->height() + grown, 0));
        }
    return QWidget::event(event);
}

// Asks the program twice: the first event can refuse the closing, the second announces it and can
// still refuse. A result of 0 refuses, and counts only where Send returned true; otherwise the
// window closes.
void TFormWidget::closeEvent(QCloseEvent* event) {
    tq_event query{.kind = TQ_EV_CLOSEQUERY};
    // The handler of the first event may destroy the form. The guarded pointer then turns null,
    // and the second event must not be sent from a deleted object. After the second event nothing
    // of the form is touched, so no check follows it.
    QPointer self(this);
    if (Registry().Send(this, query) && query.result == 0) {
        event->ignore();
        return;
    }
    if (!self)
        return;
    tq_event close{.kind = TQ_EV_CLOSE};
    if (Registry().Send(this, close) && close.result == 0) {
        event->ignore();
        return;
    }
    event->accept();
}

// Draws nothing of its own; what shows besides the background comes from the program's handler.
void TPaintedWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SendPaint(this, painter);
}

// The program paints last, over the frame and the centred caption.
void TPanelWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!FCaption.isEmpty())
        painter.drawText(contentsRect(), Qt::AlignCenter, FCaption);
    SendPaint(this, painter);
}

void TImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FImage.isNull()) {
        // Without flags the image lies at the top left in its own size, and the widget clips what
        // sticks out.
        QRect target(QPoint(0, 0), FImage.size());
        if (FFlags & TQ_IMAGE_STRETCH) {
            QSize size = FImage.size();
            // An image of 200 by 100 in a widget of 100 by 100 becomes 100 by 50 when
            // proportional, and 100 by 100 otherwise.
            size.scale(this->size(), FFlags & TQ_IMAGE_PROPORTIONAL ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
            target.setSize(size);
        } else if (FFlags & TQ_IMAGE_PROPORTIONAL && (FImage.width() > width() || FImage.height() > height())) {
            target.setSize(FImage.size().scaled(this->size(), Qt::KeepAspectRatio));
        }
        // Centring comes last because it needs the final size. An image larger than the widget
        // then sticks out evenly on both sides.
        if (FFlags & TQ_IMAGE_CENTER)
            target.moveCenter(rect().center());
        painter.drawImage(target, FImage);
    }
    // The event is sent without an image too, so the program can paint on an empty one.
    SendPaint(this, painter);
}

TScrollBoxWidget::TScrollBoxWidget(QWidget* parent) : QScrollArea(parent) {
    setWidget(new QWidget);
    // The scroll area must not size the content itself: FitContent does that from the children's
    // places.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
}

// Makes the content reach the farthest child but never smaller than the viewport, so that scroll
// bars appear when a child lies outside. QRect::right is the last pixel inside, hence the + 1: a
// child at 200 with a width of 100 has its right at 299 and needs 300. childrenRect leaves out
// hidden children.
void TScrollBoxWidget::FitContent() {
    auto* content = widget();
    // Uniting with one pixel at the origin keeps the area valid when there are no children.
    QRect area = content->childrenRect() | QRect(0, 0, 1, 1);
    content->resize(std::max(area.right() + 1, viewport()->width()), std::max(area.bottom() + 1, viewport()->height()));
}

// An empty name or a size of 0 or less keeps what the given font has. The four style flags are set
// in any case, so a style of 0 clears bold, italic, underline and strikeout.
QFont StyledFont(QFont font, const char* name, int32_t length, int32_t size, int32_t style) {
    if (const QString family = QtText(name, length); !family.isEmpty())
        font.setFamily(family);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(style & TQ_BOLD);
    font.setItalic(style & TQ_ITALIC);
    font.setUnderline(style & TQ_UNDERLINE);
    font.setStrikeOut(style & TQ_STRIKEOUT);
    return font;
}

void SendPaint(QWidget* widget, QPainter& painter) {
    // Without a handler no canvas is registered, which saves the work on each repaint.
    if (!Registry().HasHandler(widget))
        return;
    // The canvas lives on this stack frame and borrows the caller's painter. Its handle is good
    // just while the handler runs and is removed right after, so the program must not keep it.
    TCanvas canvas{&painter};
    const tq_handle handle = Registry().AddCanvas(&canvas);
    tq_event event{.kind = TQ_EV_PAINT, .width = widget->width(), .height = widget->height(), .canvas = handle};
    Registry().Send(widget, event);
    Registry().Remove(handle);
}

}  // namespace tesselqt

using namespace tesselqt;

namespace {

/// Frame styles: 0 none, 1 raised, 2 lowered.
QFrame::Shadow ShadowOf(int32_t bevel) {
    // tq_set_frame handles 0 before it calls this, so what arrives is a real bevel; any value but
    // 2 counts as raised.
    return bevel == 2 ? QFrame::Sunken : QFrame::Raised;
}

/// Widgets whose text or items lie on the palette's base colour.
bool PaintsBase(const QWidget& widget) {
    // A scroll box is a QAbstractScrollArea as well, so it has to be excluded before the test
    // below would accept it.
    if (dynamic_cast<const TScrollBoxWidget*>(&widget))
        return false;
    return dynamic_cast<const QLineEdit*>(&widget) || dynamic_cast<const QAbstractScrollArea*>(&widget) ||
           dynamic_cast<const QComboBox*>(&widget) || dynamic_cast<const QAbstractSpinBox*>(&widget);
}

/// Widgets whose face is the palette's button colour.
bool PaintsButton(const QWidget& widget) {
    // A combo box is in both groups: its list or edit uses the base colour and its face the button
    // colour.
    return dynamic_cast<const QAbstractButton*>(&widget) || dynamic_cast<const QComboBox*>(&widget);
}

}  // namespace

extern "C" {

// The kind is stored before the widget is placed, because PlaceInParent decides by it.
TQ_API int32_t tq_widget_create(int32_t kind, tq_handle parent, tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        // The parent's handle is resolved before the widget is made, so a failure there leaves no
        // widget behind.
        QWidget* parentWidget = parent ? GetWidget(parent) : nullptr;
        auto* widget = MakeWidget(kind);
        widget->setProperty(KindProperty, kind);
        // A control fills its background with its own colour, not with the role its parent fills with: the role it
        // has before it is placed becomes its own.
        widget->setBackgroundRole(widget->backgroundRole());
        // A closed form is merely hidden and its handle lives on until tq_destroy. A control is
        // hidden explicitly, so it does not appear with its parent, and PlaceInParent keeps that
        // state until tq_set_visible is called.
        if (kind == TQ_FORM)
            widget->setAttribute(Qt::WA_DeleteOnClose, false);
        else
            widget->hide();
        WireEvents(widget, kind);
        *result = Registry().Add(TKind::Widget, widget);
        if (parentWidget)
            Place(widget, parentWidget);
    });
}

// Images and canvases are told apart first, because they are not reached as QObjects as the rest
// are.
TQ_API int32_t tq_destroy(tq_handle object) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        if (kind == TKind::Image || kind == TKind::Canvas) {
            if (kind == TKind::Canvas)
                Fail(TQ_BAD_ARGUMENT, "A canvas ends with tq_canvas_end");
            // A QPainter must not outlive the image it paints on.
            if (Registry().Image(object)->paintingActive())
                Fail(TQ_BAD_ARGUMENT, "An image cannot be destroyed while it is painted on");
            Registry().Remove(object);
            return;
        }
        QObject* target = Registry().Object(object, kind);
        // The pointer is fetched before this and the handle is dropped before the deletion, so a
        // later call with the handle cannot reach a dying object.
        Registry().Remove(object);
        if (auto* widget = dynamic_cast<QWidget*>(target)) {
            // With a deferred deletion the widget would otherwise stay on screen, and a sheet's
            // tab in its page control, until Qt gets back to its event loop.
            widget->hide();
            if (auto* tabs = PagesOf(widget))
                tabs->removeTab(tabs->indexOf(widget));
        }
        // A widget may be destroyed from its own handler: Qt is still inside its code then.
        if (Registry().Dispatching())
            target->deleteLater();
        else
            delete target;
    });
}

TQ_API int32_t tq_widget_kind(tq_handle widget, int32_t* kind) {
    return Entry([&] {
        CheckOut(kind);
        *kind = KindOf(GetWidget(widget));
    });
}

TQ_API int32_t tq_set_name(tq_handle object, const char* name, int32_t length) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        Registry().Object(object, kind)->setObjectName(QtText(name, length));
    });
}

TQ_API int32_t tq_set_parent(tq_handle widget, tq_handle parent) {
    return Entry([&] {
        auto* child = GetWidget(widget);
        QWidget* target = parent ? GetWidget(parent) : nullptr;
        // The walk starts at the target itself, so giving a widget itself as its parent fails too.
        // It climbs through inner client widgets as well, which finds a descendant at any depth. A
        // null parent skips the walk and detaches the widget.
        for (auto* above = target; above; above = above->parentWidget())
            if (above == child)
                Fail(TQ_BAD_ARGUMENT, "A widget cannot be placed inside itself");
        Place(child, target);
    });
}

TQ_API int32_t tq_set_bounds(tq_handle widget, int32_t x, int32_t y, int32_t width, int32_t height) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        if (target->property(EmbeddedProperty).toBool())
            x = y = 0;  // a designed form keeps its position for the program, and shows at the designer's corner
        // For a form Qt counts position and size without the window frame. Negative sizes become
        // 0.
        target->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
        // The child may have moved beyond the content of its scroll box or back inside it.
        FitScrollBox(target);
    });
}

TQ_API int32_t tq_get_bounds(tq_handle widget, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(x), CheckOut(y), CheckOut(width), CheckOut(height);
        // Relative to the parent's client for a control, and without the window frame for a form.
        // A form's height includes its menu bar; tq_client_size leaves it out.
        const QRect area = GetWidget(widget)->geometry();
        *x = area.x(), *y = area.y(), *width = area.width(), *height = area.height();
    });
}

TQ_API int32_t tq_client_size(tq_handle widget, int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(width), CheckOut(height);
        auto* target = GetWidget(widget);
        QSize size;
        if (auto* form = dynamic_cast<TFormWidget*>(target)) {
            // Before the first layout the client has no size of its own yet.
            const int bar = form->MenuBar() ? form->MenuBar()->sizeHint().height() : 0;
            size = QSize(form->width(), std::max(form->height() - bar, 0));
        } else if (auto* box = dynamic_cast<TScrollBoxWidget*>(target)) {
            // The viewport is the part that can be seen; the content behind it may be larger.
            size = box->viewport()->size();
        } else {
            size = target->contentsRect().size();
        }
        *width = size.width(), *height = size.height();
    });
}

TQ_API int32_t tq_set_client_size(tq_handle widget, int32_t width, int32_t height) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        // The difference between outer and inner size is measured now and added to the wanted
        // size: a panel 100 wide with contents of 98 is made 52 wide for a client width of 50. For
        // a form, the menu bar alone is added.
        int extraHeight = target->height() - target->contentsRect().height();
        int extraWidth = target->width() - target->contentsRect().width();
        if (auto* form = dynamic_cast<TFormWidget*>(target))
            extraWidth = 0, extraHeight = form->MenuBar() ? form->MenuBar()->sizeHint().height() : 0;
        target->resize(std::max(width, 0) + extraWidth, std::max(height, 0) + extraHeight);
    });
}

TQ_API int32_t tq_preferred_size(tq_handle widget, int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(width), CheckOut(height);
        auto* target = GetWidget(widget);
        // A wrapped label has no single best size, so it keeps its width and reports the height
        // that its text needs there. Qt reports -1 where a widget has no size hint, which is
        // passed on as 0.
        QSize size = target->sizeHint();
        if (auto* label = dynamic_cast<QLabel*>(target); label && label->wordWrap())
            size = QSize(target->width(), label->heightForWidth(target->width()));
        *width = std::max(size.width(), 0), *height = std::max(size.height(), 0);
    });
}

// Tries the classes from the special to the general. QMenu is a QWidget, so it has to be tested
// before the widgets, and the label comes before the conversion to QString.
TQ_API int32_t tq_set_text(tq_handle object, const char* text, int32_t length) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        // A label's caption may hold megabytes, of which it converts only what it shows.
        if (auto* label = dynamic_cast<TLabelWidget*>(target))
            return label->SetCaption(TextOf(text, length));
        const QString value = QtText(text, length);
        if (auto* action = dynamic_cast<QAction*>(target)) {
            // A text of "-" turns a menu item into a separator, and any other text turns it back.
            action->setSeparator(value == "-");
            action->setText(value);
            return;
        }
        if (auto* menu = dynamic_cast<QMenu*>(target)) {
            menu->setTitle(value);
            return;
        }
        auto* widget = dynamic_cast<QWidget*>(target);
        if (!widget)
            Fail(TQ_BAD_ARGUMENT, "The object has no text");
        if (auto* panel = dynamic_cast<TPanelWidget*>(widget))
            panel->SetCaption(value);
        else if (auto* bar = dynamic_cast<QStatusBar*>(widget))
            bar->showMessage(value);
        else if (auto* button = dynamic_cast<QToolButton*>(widget))
            button->setText(value);
        else if (auto* plain = dynamic_cast<QLabel*>(widget))
            plain->setText(value);
        else if (auto* memo = dynamic_cast<QPlainTextEdit*>(widget))
            memo->setPlainText(value);
        else if (KindOf(widget) == TQ_TABSHEET) {
            // The title is kept even while the sheet is in no page control, so that the tab gets
            // its label when the sheet is placed later.
            widget->setWindowTitle(value);
            if (auto* tabs = PagesOf(widget))
                tabs->setTabText(tabs->indexOf(widget), value);
        } else if (KindOf(widget) == TQ_FORM || KindOf(widget) == TQ_CUSTOM || KindOf(widget) == TQ_IMAGE)
            widget->setWindowTitle(value);
        else
            SetText(widget, FromQt(value));
    });
}

// Mirrors tq_set_text: each class is read from where that call stored its text, so the two have to
// be changed together.
TQ_API int32_t tq_get_text(tq_handle object, tq_text_fn put, void* context) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        if (auto* action = dynamic_cast<QAction*>(target))
            return Put(put, context, action->text());
        if (auto* menu = dynamic_cast<QMenu*>(target))
            return Put(put, context, menu->title());
        auto* widget = dynamic_cast<QWidget*>(target);
        if (!widget)
            Fail(TQ_BAD_ARGUMENT, "The object has no text");
        if (auto* panel = dynamic_cast<TPanelWidget*>(widget))
            return Put(put, context, panel->Caption());
        if (auto* bar = dynamic_cast<QStatusBar*>(widget))
            return Put(put, context, bar->currentMessage());
        if (auto* button = dynamic_cast<QToolButton*>(widget))
            return Put(put, context, button->text());
        // Tested before QLabel, its base class, so that the stored bytes are handed out as they
        // are.
        if (auto* label = dynamic_cast<TLabelWidget*>(widget))
            return PutBytes(put, context, label->Caption());
        if (auto* label = dynamic_cast<QLabel*>(widget))
            return Put(put, context, label->text());
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(widget))
            return Put(put, context, memo->toPlainText());
        const int kindOf = KindOf(widget);
        if (kindOf == TQ_TABSHEET || kindOf == TQ_FORM || kindOf == TQ_CUSTOM || kindOf == TQ_IMAGE)
            return Put(put, context, widget->windowTitle());
        PutBytes(put, context, Text(widget));
    });
}

TQ_API int32_t tq_set_hint(tq_handle widget, const char* text, int32_t length) {
    return Entry([&] { GetWidget(widget)->setToolTip(QtText(text, length)); });
}

// Starts from the application's font and not from the widget's present one, so an empty name or a
// size of 0 returns to the default instead of keeping the last setting.
TQ_API int32_t tq_set_font(tq_handle widget, const char* name, int32_t length, int32_t size, int32_t style) {
    return Entry([&] {
        GetWidget(widget)->setFont(StyledFont(QApplication::font(), name, length, size, style));
    });
}

// A font sized in pixels reports a point size of -1; 10 is given in its place.
TQ_API int32_t tq_default_font(tq_text_fn put, void* context, int32_t* size) {
    return Entry([&] {
        CheckOut(size);
        const QFont font = QApplication::font();
        *size = font.pointSize() > 0 ? font.pointSize() : 10;
        Put(put, context, font.family());
    });
}

// Colours the widget, or sets it back to the standard palette when the colour converts to an
// invalid QColor.
TQ_API int32_t tq_set_color(tq_handle widget, uint32_t color) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        // The client covers a form or scroll box, so it is the one to be seen and its palette is
        // the one changed.
        auto* painted = ClientOf(target);
        QPalette palette = painted->palette();
        const QColor value = ToQColor(color);
        const QPalette standard = QApplication::palette(target);
        // Only the roles that this kind of widget paints with: the others would reach the controls it holds, and a
        // form's colour would become its buttons' and its edits'.
        std::vector roles{QPalette::Window};
        if (PaintsBase(*target))
            roles.push_back(QPalette::Base);
        if (PaintsButton(*target))
            roles.push_back(QPalette::Button);
        for (auto role : roles)
            palette.setColor(role, value.isValid() ? value : standard.color(role));
        painted->setPalette(palette);
        // A label or paint box is transparent until it is given a colour of its own.
        const int kind = KindOf(target);
        // Panels and group boxes go on filling their background after the colour is reset; a label
        // becomes transparent again.
        painted->setAutoFillBackground(value.isValid() || kind == TQ_PANEL || kind == TQ_GROUPBOX);
        // The outer widget gets the same palette for the parts that the client does not cover.
        if (painted != target)
            target->setPalette(palette);
    });
}

TQ_API int32_t tq_set_text_color(tq_handle widget, uint32_t color) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        QPalette palette = target->palette();
        const QColor value = ToQColor(color);
        const QPalette standard = QApplication::palette(target);
        // Labels draw their text with WindowText, edits with Text and buttons with ButtonText, so
        // setting the three together works for each of them.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, value.isValid() ? value : standard.color(role));
        target->setPalette(palette);
    });
}

// Takes the same conversion as tq_set_color, so the answer is the colour a widget would be given.
TQ_API int32_t tq_resolve_color(uint32_t color, uint32_t* rgb) {
    return Entry([&] {
        CheckOut(rgb);
        *rgb = FromQColor(ToQColor(color));
    });
}

TQ_API int32_t tq_set_visible(tq_handle object, int32_t visible) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        if (auto* action = dynamic_cast<QAction*>(target))
            return action->setVisible(visible);
        auto* widget = dynamic_cast<QWidget*>(target);
        if (!widget)
            Fail(TQ_BAD_ARGUMENT, "The object cannot be shown");
        // A page's own visibility belongs to its page control, which shows the current page and
        // hides the others. So the tab is shown or hidden instead.
        if (auto* tabs = PagesOf(widget))
            return tabs->setTabVisible(tabs->indexOf(widget), visible);
        widget->setVisible(visible);
    });
}

// False also for a widget that was set visible but lies in a hidden parent or on a page that is
// not current.
TQ_API int32_t tq_get_visible(tq_handle widget, int32_t* visible) {
    return Entry([&] {
        CheckOut(visible);
        *visible = GetWidget(widget)->isVisible();
    });
}

// Besides actions and widgets this starts and stops timers. Enabling a timer that already runs
// starts its interval anew.
TQ_API int32_t tq_set_enabled(tq_handle object, int32_t enabled) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        if (auto* action = dynamic_cast<QAction*>(target))
            action->setEnabled(enabled);
        else if (auto* widget = dynamic_cast<QWidget*>(target))
            widget->setEnabled(enabled);
        else if (auto* timer = dynamic_cast<QTimer*>(target))
            enabled ? timer->start() : timer->stop();
        else
            Fail(TQ_BAD_ARGUMENT, "The object cannot be enabled");
    });
}

TQ_API int32_t tq_raise(tq_handle widget) {
    return Entry([&] { GetWidget(widget)->raise(); });
}

TQ_API int32_t tq_lower(tq_handle widget) {
    return Entry([&] { GetWidget(widget)->lower(); });
}

// With no widget to come after, the order stays as it is and just the handle is resolved.
TQ_API int32_t tq_set_tab_order(tq_handle after, tq_handle widget) {
    return Entry([&] {
        auto* second = GetWidget(widget);
        if (after)
            QWidget::setTabOrder(GetWidget(after), second);
    });
}

TQ_API int32_t tq_set_tab_stop(tq_handle widget, int32_t tabStop) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        // Just the Tab bit changes, so an edit taken out of the tab order can still get the focus
        // by a click.
        auto policy = target->focusPolicy();
        if (tabStop)
            policy = Qt::FocusPolicy(policy | Qt::TabFocus);
        else
            policy = Qt::FocusPolicy(policy & ~Qt::TabFocus);
        target->setFocusPolicy(policy);
    });
}

TQ_API int32_t tq_set_focus(tq_handle widget) {
    return Entry([&] { GetWidget(widget)->setFocus(Qt::OtherFocusReason); });
}

TQ_API int32_t tq_has_focus(tq_handle widget, int32_t* focused) {
    return Entry([&] {
        CheckOut(focused);
        *focused = GetWidget(widget)->hasFocus();
    });
}

// Paints before the call returns, and so may run the program's paint handler inside it.
TQ_API int32_t tq_repaint(tq_handle widget) {
    return Entry([&] { GetWidget(widget)->repaint(); });
}

// Leaves the painting to the event loop, where several requests merge into one.
TQ_API int32_t tq_invalidate(tq_handle widget) {
    return Entry([&] { GetWidget(widget)->update(); });
}

TQ_API int32_t tq_set_cursor(tq_handle widget, int32_t cursor) {
    return Entry([&] {
        // Indexed by the cursor's number, so the order of the entries is part of the interface.
        // The range is checked before the table is read.
        static constexpr Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::ArrowCursor,  Qt::IBeamCursor,
                                                     Qt::WaitCursor,  Qt::CrossCursor,  Qt::SplitHCursor,
                                                     Qt::SplitVCursor, Qt::PointingHandCursor};
        auto* target = GetWidget(widget);
        if (cursor < 0 || cursor >= int32_t(std::size(shapes)))
            Fail(TQ_BAD_ARGUMENT, "There is no such cursor");
        // unsetCursor would take away the split cursor that a splitter got when it was made, so
        // for a splitter the default changes nothing.
        if (cursor == TQ_CURSOR_DEFAULT && KindOf(target) != TQ_SPLITTER)
            target->unsetCursor();
        else if (cursor != TQ_CURSOR_DEFAULT)
            target->setCursor(shapes[cursor]);
    });
}

// The coordinates are read and then overwritten. They count from the client, so (0, 0) of a form
// lies below its menu bar, and a point in a scroll box moves with the scrolled content.
TQ_API int32_t tq_client_to_screen(tq_handle widget, int32_t* x, int32_t* y) {
    return Entry([&] {
        CheckOut(x), CheckOut(y);
        const QPoint point = ClientOf(GetWidget(widget))->mapToGlobal(QPoint(*x, *y));
        *x = point.x(), *y = point.y();
    });
}

TQ_API int32_t tq_set_frame(tq_handle widget, int32_t outer, int32_t inner, int32_t width) {
    return Entry([&] {
        auto* frame = Get<QFrame>(widget);
        // Qt's panel frame has one shadow, so two bevels become a single one of double width in
        // the outer one's style: outer 1, inner 2 and width 1 give a raised frame 2 pixels wide.
        const int32_t bevel = outer ? outer : inner;
        if (bevel == 0) {
            frame->setFrameShape(QFrame::NoFrame);
            return;
        }
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(ShadowOf(bevel));
        frame->setLineWidth(std::max(width, 1) * (outer && inner ? 2 : 1));
    });
}

}
