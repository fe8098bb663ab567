/*
 * Paints and wires the small controls around docked forms: the caption with its pin and close
 * button, the tab bar and the splitter. Caption and tabs keep names and look a form up through
 * IDockForms when they need it, so they hold no pointer between two events. SetClients refills
 * them, and most mouse input goes back out as calls on the same interface. A dragged splitter does
 * not move itself; it turns the mouse into a wanted position for OnDrag, and Place puts it where
 * it belongs.
 */
#include "ui/docking/DockChrome.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/docking/DockLayout.h"

inline namespace tessel {
namespace {

constexpr int CaptionPadding = 6;

// Without a focus policy, a click on the button leaves the focus in the docked form, so the
// caption keeps its active tint. The fixed 20 pixels also set the least height of the caption.
QToolButton* CaptionButton(std::string_view name) {
    auto* button = Named<QToolButton>(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize({16, 16});
    button->setFixedSize(20, 20);
    return button;
}

// Moves each channel by `share` of the way from base to tint: 1.0 towards 0.0 at 0.2 gives 0.8.
// The result is opaque, as alpha is not carried over.
QColor Blend(const QColor& base, const QColor& tint, float share) {
    auto mix = [share](float from, float to) { return from + (to - from) * share; };
    return QColor::fromRgbF(mix(base.redF(), tint.redF()), mix(base.greenF(), tint.greenF()),
                            mix(base.blueF(), tint.blueF()));
}

}  // namespace

void DrawDockBorder(QPainter& painter, const QRect& bounds) {
    const QPalette palette = QApplication::palette();
    const QColor line = Blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.2f);
    // The outline's four edges are filled: a pen would stroke each rectangle as a path, which cost the first paint of
    // the window more than all its other borders.
    painter.fillRect(bounds.left(), bounds.top(), bounds.width(), 1, line);
    // QRect::bottom() is top + height - 1, so this line lies inside the bounds: row 9 for a top of
    // 0 and a height of 10. The same holds for right().
    painter.fillRect(bounds.left(), bounds.bottom(), bounds.width(), 1, line);
    painter.fillRect(bounds.left(), bounds.top(), 1, bounds.height(), line);
    painter.fillRect(bounds.right(), bounds.top(), 1, bounds.height(), line);
}

TDockCaption::TDockCaption(QWidget* parent, IDockForms& forms)
    : QWidget(parent), FForms(forms), FPin(CaptionButton("DockPinButton")), FClose(CaptionButton("DockCloseButton")) {
    SetComponentName(this, "DockCaption");
    SetLayout(this, Tight(Row{Stretch(), FPin, FClose}), TMargins::None);
    FClose->setIcon(ThemeIcon("dock-close"));
    FClose->setToolTip("Close");
    FPin->setToolTip("Auto Hide");
    Connect(FPin, &QToolButton::clicked, this, &TDockCaption::TogglePin);
    // The form is looked up at the click, not captured, since SetClients may have put another in
    // front by then. close() only asks; the form can refuse.
    Connect(FClose, &QToolButton::clicked, this, [this] {
        if (TForm* client = Current())
            client->close();
    });
    // The focus can enter or leave the form without a call of SetClients, so the tint needs its
    // own trigger.
    Application().FocusChanged.Add(this, &TDockCaption::UpdateActive);
}

void TDockCaption::SetClients(const TStrings& names, const std::string& current) {
    FNames = names;
    FCurrent = current;
    FPin->setVisible(FForms.CanAutoHide(current));
    FPin->setIcon(ThemeIcon(FForms.IsAutoHidden(current) ? "dock-unpinned" : "dock-pinned"));
    UpdateActive();
    // Needed even if the focus state stays the same, because the name, and with it the title, may
    // have changed.
    update();
}

TForm* TDockCaption::Current() const {
    return FForms.Form(FCurrent);
}

// The taller of the text and the buttons wins. A font 14 pixels high wants 20, so the button's 20
// + 2 = 22 decides; one of 20 wants 26 and decides itself.
QSize TDockCaption::sizeHint() const {
    return {MinDockExtent, std::max(fontMetrics().height() + CaptionPadding, FClose->height() + 2)};
}

void TDockCaption::UpdateActive() {
    if (std::exchange(FActive, ContainsFocus(Current())) != FActive)
        update();
}

void TDockCaption::TogglePin() {
    FForms.TogglePin(FNames, FCurrent);
}

void TDockCaption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    painter.fillRect(rect(), FActive ? Blend(window, palette().color(QPalette::Highlight), 0.3f)
                                     : Blend(window, palette().color(QPalette::WindowText), 0.07f));
    if (TForm* client = Current()) {
        QRect room = rect().adjusted(CaptionPadding, 0, 0, 0);
        // The title ends at the leftmost button in sight, which is the close button when the form
        // cannot auto-hide and the pin is hidden.
        room.setRight((FPin->isVisible() ? FPin : FClose)->x());
        FTitle.Draw(painter, room, FromQt(client->windowTitle()));
    }
}

void TDockCaption::mousePressEvent(QMouseEvent* event) {
    if (Current() && event->button() == Qt::LeftButton)
        FForms.PressCaption(FNames, FCurrent, event->globalPosition().toPoint());
}

void TDockCaption::mouseDoubleClickEvent(QMouseEvent*) {
    FForms.ToggleDocked(FCurrent);
}

void TDockCaption::contextMenuEvent(QContextMenuEvent* event) {
    FForms.ShowMenu(FCurrent, event->globalPos());
}

TDockTabs::TDockTabs(QWidget* parent, IDockForms& forms, Shape shape) : QTabBar(parent), FForms(forms) {
    SetComponentName(this, "DockTabs");
    setShape(shape);
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::NoFocus);
    // Qt reports -1 once the last tab is gone, which must not index FNames.
    Connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            FForms.Reveal(FNames[index]);
    });
}

void TDockTabs::SetClients(const TStrings& names, const std::string& current) {
    // Adding, removing and selecting tabs would emit currentChanged, and the handler would then
    // reveal forms in the middle of the refill, while tabs and FNames do not match yet.
    const QSignalBlocker silent(this);
    FNames = names;
    const int wanted = static_cast<int>(names.size());
    // Tabs are reused and relabelled, and only the difference is added or removed at the end.
    // Afterwards tab i stands for names[i], which NameAt and the currentChanged handler rely on.
    while (count() > wanted)
        removeTab(count() - 1);
    while (count() < wanted)
        addTab({});
    for (int index = 0; index < wanted; ++index)
        if (TForm* client = FForms.Form(names[index])) {
            setTabText(index, ToQt(EscapeHotkeys(client->Caption())));
            // A form without an icon of its own would report the application's, and its tab would
            // show that.
            setTabIcon(index, client->testAttribute(Qt::WA_SetWindowIcon) ? client->windowIcon() : QIcon());
        }
    setCurrentIndex(IndexText(current, names));
}

std::string TDockTabs::NameAt(QPoint position) const {
    const int index = tabAt(position);
    return index < 0 ? std::string() : FNames[index];
}

// QTabBar's own handler is not called, so the press alone selects no tab; that is left to
// PressTab.
void TDockTabs::mousePressEvent(QMouseEvent* event) {
    const std::string name = NameAt(event->pos());
    if (FForms.Form(name) && event->button() == Qt::LeftButton)
        FForms.PressTab(name, event->globalPosition().toPoint());
}

void TDockSplitter::Place(const QRect& bounds, Qt::Orientation direction) {
    FDirection = direction;
    setCursor(direction == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    setGeometry(bounds);
    show();
}

void TDockSplitter::mousePressEvent(QMouseEvent* event) {
    FGrip = event->pos();
}

void TDockSplitter::mouseMoveEvent(QMouseEvent* event) {
    // Goes through global coordinates because the splitter moves under the mouse, and its local
    // ones shift with it. Subtracting the grip keeps the grabbed point under the pointer: gripped
    // 3 pixels in, with the mouse at 203 in the parent, it asks for 200.
    const QPoint wanted = parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - FGrip;
    OnDrag(FDirection == Qt::Horizontal ? wanted.x() : wanted.y());
}

}  // namespace tessel
