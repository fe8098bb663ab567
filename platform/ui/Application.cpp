#include "ui/Application.h"

#include <QIconEngine>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Environment.h"
#include "base/Memory.h"
#include "base/Scope.h"
#include "ui/AfterPaint.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

/// Long enough for the result of a key press to reach the screen first, too short for the user to notice.
constexpr TMilliseconds IdleDelay{25};
constexpr auto PostedCallsEvent = static_cast<QEvent::Type>(QEvent::User + 1);
/// Posted with the low priority of a window's update request, after it: a window marked for painting is painted first.
constexpr auto AfterPaintEvent = static_cast<QEvent::Type>(QEvent::User + 2);

TApplication* Instance = nullptr;
/// What gives freed memory back at the next idle moment: the application's own work, after Idle, which holds no idle
/// work of those who listen to it.
std::function<void()> GivingBack;

/// What other threads post to, to have the loop run the calls posted to it. Never destroyed: a worker may still be
/// waking the loop as the application ends, and the main thread does not wait for it. Made on the main thread.
struct TWakeTarget {
    QObject Receiver;
    std::atomic<bool> Pending = false;
};

TWakeTarget& WakeTarget() {
    static auto& target = *new TWakeTarget;
    return target;
}

/// The calls waiting for the paint that follows them; there is one application, so this is the file's.
std::vector<std::pair<TWeak<const TObject>, std::function<void()>>> AfterPaint;

void RunAfterPaint() {
    // A call may post more: those wait for the paint that follows it.
    for (auto& [receiver, call] : std::exchange(AfterPaint, {}))
        if (receiver)
            Guarded(call);
}

/// Once the main form shows, idle work waits for its first frame: the first look at the window should not wait for what
/// idle does. A window that is never exposed, as on another desktop, holds it back for a while at most. There is one
/// application, so this is the file's.
constexpr TMilliseconds FirstFrameWait{1000};
class TFirstFrame {
public:
    bool Holds() const { return FHeld; }
    bool Hold() {
        if (FPainted)
            return false;
        FHeld = true;
        return true;
    }
    /// The frame is on the screen, or will not come: whether idle work was waiting for it.
    bool Release() {
        FPainted = true;
        return std::exchange(FHeld, false);
    }
    bool Painted() const { return FPainted; }

private:
    bool FPainted = false, FHeld = false;
};
TFirstFrame FirstFrame;

/// The main form's first frame waits for the window's activation, which the window manager gives it just after mapping
/// it: painted before, every view in it would paint again at once as its inactive colours give way to the active ones.
/// A window that is not activated in that time, as one that a dialog in front takes the focus from, paints as it is.
constexpr TMilliseconds ActivationWait{150};
class TActivationHold {
public:
    void Start(QWidget& mainForm) {
        if (mainForm.isActiveWindow())
            return;
        FHolding = true;
        QTimer::singleShot(ActivationWait, &mainForm, [&mainForm, this] { Release(mainForm); });
    }
    /// Whether the event would paint the main form before its activation: it is kept back until then.
    bool Keeps(QWidget& mainForm, const QObject* receiver, const QEvent& event) {
        if (!FHolding)
            return false;
        const QWindow* window = mainForm.windowHandle();
        const bool paints = (receiver == &mainForm && event.type() == QEvent::UpdateRequest) ||
                            (window && receiver == window && event.type() == QEvent::Expose && window->isExposed());
        if (!paints)
            return false;
        if (mainForm.isActiveWindow()) {
            Release(mainForm);
            return false;
        }
        (event.type() == QEvent::Expose ? FKeptExposure : FKeptUpdate) = true;
        return true;
    }
    /// What was kept back comes in the next turn; an exposure, for the whole window, as none of it has been painted,
    /// since the widgets count as mapped only once their window is told that it is exposed.
    void Release(QWidget& mainForm) {
        if (!std::exchange(FHolding, false))
            return;
        QWindow* window = mainForm.windowHandle();
        if (std::exchange(FKeptExposure, false) && window)
            QCoreApplication::postEvent(window, new QExposeEvent(QRect(QPoint(), window->size())));
        if (std::exchange(FKeptUpdate, false))
            QCoreApplication::postEvent(&mainForm, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }

private:
    bool FHolding = false, FKeptExposure = false, FKeptUpdate = false;
};
TActivationHold ActivationHold;

/// Whether the main form has been painted and flushed to the screen once it was delivered this event: the first
/// frame comes from its exposure, or from its first update request once exposed.
bool PaintsFrame(const QWidget& mainForm, const QObject* receiver, const QEvent& event) {
    const QWindow* window = mainForm.windowHandle();
    if (!window || !window->isExposed())
        return false;
    return (receiver == &mainForm && event.type() == QEvent::UpdateRequest) ||
           (receiver == window && event.type() == QEvent::Expose);
}

/// Qt keeps these for as long as the application lives.
int ArgumentCount = 1;
char** Arguments() {
    static std::string program = ExecutablePath();
    static char* arguments[] = {program.data(), nullptr};
    return arguments;
}

bool AsksForHelp(const QEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return false;
    return static_cast<const QKeyEvent&>(event).keyCombination() == QKeyCombination(Qt::Key_F1);
}

/// Input from the user, which may act on what the last input left. The release of a key acts on nothing, and comes
/// with its press, before the press's paint.
bool IsInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop: return true;
        default: return false;
    }
}

/// A style's icon, read from its files when it is first drawn or measured: each menu bar and toolbar asks for the
/// icon of its extension button when it is made, and most never show that button.
class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::function<QIcon()> read) : FRead(std::move(read)) {}

    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }
    QString key() const override { return "deferred"; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }

private:
    const QIcon& Icon() {
        if (FRead)
            FIcon = std::exchange(FRead, nullptr)();
        return FIcon;
    }

    std::function<QIcon()> FRead;
    QIcon FIcon;
};

/// Every toolbar, menu bar and dock title asks for the same few icons, which the base style reads from its files
/// anew each time. The icons of a theme that is set later are others.
class TStyle : public QProxyStyle {
public:
    TStyle() : QProxyStyle("Fusion") {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
        if (option && !TurnsOnlyWithDirection(icon))
            return QProxyStyle::standardIcon(icon, option, widget);
        const auto direction = option ? option->direction : QGuiApplication::layoutDirection();
        auto [found, added] = FIcons.try_emplace({icon, direction, QIcon::themeName()});
        if (added) {
            const QPointer<const QWidget> asking = widget;
            const std::optional<QStyleOption> asked = option ? std::optional(*option) : std::nullopt;
            found->second = QIcon(new TDeferredIconEngine([this, icon, asked, asking] {
                return QProxyStyle::standardIcon(icon, asked ? &*asked : nullptr, asking);
            }));
        }
        return found->second;
    }

    /// Qt's raster engine fills 96 runs of pixels or more of one shape in bands on the threads of its pool and waits
    /// for them, which on a busy machine holds the paint for as long as the last of them waits for a processor. A
    /// shape's row is a run, and so is each pixel of a line that is not antialiased: a scroll bar's groove and handle
    /// and a toolbar's panel, gradients and lines as long as themselves, are drawn a piece at a time, each piece small
    /// enough to be filled where it is painted.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        // On a scaled screen the base style's edges and the handle's ends come out in other shades where a piece cuts
        // them: there the scroll bar is drawn whole.
        if (control != CC_ScrollBar || !option || !painter ||
            painter->deviceTransform().type() > QTransform::TxTranslate ||
            !DrawInStrips(option->rect, painter, [&](QPainter& onStrip, const QRect& strip) {
                if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                    const QStyleOptionSlider crossing = CrossingParts(*bar, strip, widget);
                    return QProxyStyle::drawComplexControl(control, &crossing, &onStrip, widget);
                }
                QProxyStyle::drawComplexControl(control, option, &onStrip, widget);
            }))
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    /// A group box's frame is a small picture stretched along its sides and over its middle, rows as many as its own.
    /// On a scaled screen the stretched picture is sampled from where each piece begins, and comes out otherwise than
    /// drawn whole: there it is drawn whole.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameGroupBox || !option || !painter ||
            painter->deviceTransform().type() > QTransform::TxTranslate ||
            !DrawInStrips(option->rect, painter, [&](QPainter& onStrip, const QRect&) {
                QProxyStyle::drawPrimitive(element, option, &onStrip, widget);
            }))
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderSection && DrawSectionInPieces(option, painter, widget))
            return;
        if (element != CE_ToolBar || !option ||
            !DrawInStrips(option->rect, painter, [&](QPainter& onStrip, const QRect&) {
                QProxyStyle::drawControl(element, option, &onStrip, widget);
            }))
            QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    /// The raster engine fills up to 95 runs of pixels at once on the thread that paints, and a line or an edge that
    /// the base style draws can make two of them in each row.
    static constexpr int FilledWhereDrawn = 95 / 2;

    /// Draws what is drawn in the area one piece at a time, if it is taller or wider than a piece: strips of a tall
    /// area, columns of a wide one, both of a large one. Each piece is drawn whole on a picture of its own, which is
    /// laid on, as clipped to the piece the base style would draw some of its lines again outside it. False where it
    /// draws nothing, as under a turn.
    static bool DrawInStrips(const QRect& area, QPainter* painter,
                             const std::function<void(QPainter&, const QRect& piece)>& draw) {
        const QTransform device = painter && painter->isActive() ? painter->deviceTransform() : QTransform();
        if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
            return false;
        const int high = static_cast<int>(FilledWhereDrawn / device.m22());
        const int wide = static_cast<int>(FilledWhereDrawn / device.m11());
        if (high < 1 || wide < 1 || (area.height() <= high && area.width() <= wide))
            return false;
        const QSize size(std::min(area.width(), wide), std::min(area.height(), high));
        QRect drawn = area;
        if (painter->hasClipping())
            drawn &= painter->clipBoundingRect().toAlignedRect();
        const qreal ratio = painter->device()->devicePixelRatioF();
        QImage piece(size * ratio, QImage::Format_ARGB32_Premultiplied);
        piece.setDevicePixelRatio(ratio);
        for (int top = drawn.top(); top <= drawn.bottom(); top += size.height())
            for (int left = drawn.left(); left <= drawn.right(); left += size.width()) {
                piece.fill(Qt::transparent);
                QPainter onPiece(&piece);
                onPiece.setRenderHints(painter->renderHints());
                onPiece.setFont(painter->font());
                onPiece.translate(-left, -top);
                draw(onPiece, QRect(QPoint(left, top), size));
                onPiece.end();
                // Without the rows below the area and the columns right of it, which would clear what is there in a
                // mode other than laying over.
                const int rows = std::min(size.height(), area.bottom() + 1 - top);
                const int columns = std::min(size.width(), area.right() + 1 - left);
                // Laid on under the piece's own clip, so that a paint's region of many rectangles, which would
                // split each of its rows into runs again, leaves it the one rectangle where it lies within one.
                painter->save();
                painter->setClipRect(QRect(left, top, columns, rows), Qt::IntersectClip);
                painter->drawImage(QPointF(left, top), piece, QRectF(0, 0, columns * ratio, rows * ratio));
                painter->restore();
            }
        return true;
    }

    /// A horizontal header's section as sections side by side, each as wide as a piece: the base style draws a
    /// section's panel once at each size on a picture of its own, the same all along but for the edge on its right,
    /// which the last piece alone is given. False where it draws nothing.
    bool DrawSectionInPieces(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        const QTransform device = painter && painter->isActive() ? painter->deviceTransform() : QTransform();
        // On a screen scaled by a fraction the pieces' sides fall between pixels, and a paint of a part of the header
        // shows where they meet.
        if (!header || header->orientation != Qt::Horizontal || device.type() > QTransform::TxScale ||
            device.m11() <= 0 || device.m11() != std::floor(device.m11()))
            return false;
        const int wide = static_cast<int>(FilledWhereDrawn / device.m11());
        // The last piece is wide enough for the edge.
        static constexpr int Least = 8;
        const QRect area = option->rect;
        if (wide < Least || area.width() <= wide + Least)
            return false;
        const auto draw = [&](auto piece) {
            for (int left = area.left(); left <= area.right(); left += wide) {
                const bool last = area.right() + 1 - left < wide + Least;
                piece.rect = QRect(left, area.top(), last ? area.right() + 1 - left : wide, area.height());
                piece.position = last ? header->position : QStyleOptionHeader::End;
                QProxyStyle::drawControl(CE_HeaderSection, &piece, painter, widget);
                if (last)
                    break;
            }
        };
        if (const auto* second = qstyleoption_cast<const QStyleOptionHeaderV2*>(option))
            draw(*second);
        else
            draw(*header);
        return true;
    }

    /// A scroll bar's option without the parts that lie wholly outside the strip, which would draw nothing on it: the
    /// arrows, the pages and the handle are drawn on the strips they cross alone, the groove on every one. A part is
    /// kept if it comes within a few pixels, where the base style draws its edges.
    QStyleOptionSlider CrossingParts(const QStyleOptionSlider& bar, const QRect& strip, const QWidget* widget) const {
        static constexpr int Edge = 2;
        QStyleOptionSlider crossing = bar;
        for (const auto part : {SC_ScrollBarAddLine, SC_ScrollBarSubLine, SC_ScrollBarAddPage, SC_ScrollBarSubPage,
                                SC_ScrollBarFirst, SC_ScrollBarLast, SC_ScrollBarSlider})
            if ((bar.subControls & part) &&
                !subControlRect(CC_ScrollBar, &bar, part, widget).adjusted(-Edge, -Edge, Edge, Edge).intersects(strip))
                crossing.subControls &= ~part;
        return crossing;
    }

    /// Each toolbar asks for the icon of its extension button with its own state, of which only the direction counts;
    /// so does each line edit with a clear button, whose icon shows only once the edit holds text.
    static bool TurnsOnlyWithDirection(StandardPixmap icon) {
        return icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton ||
               icon == SP_LineEditClearButton;
    }

    mutable std::map<std::tuple<StandardPixmap, Qt::LayoutDirection, QString>, QIcon> FIcons;
};

}  // namespace

TApplication::TApplication() : QApplication(ArgumentCount, Arguments()) {
    Instance = this;
    setStyle(new TStyle);
    setQuitOnLastWindowClosed(false);

    FIdleTimer.setSingleShot(true);
    Connect(&FIdleTimer, &QTimer::timeout, this, &TApplication::RunIdle);
    Connect(this, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged.Send(now); });
    Connect(this, &QApplication::applicationStateChanged, this,
            [this] { (Active() ? Activated : Deactivated).Send(); });

    FPreviousReporter = SetErrorReporter([this](const std::exception& error) { ShowException(error); });
    // An application made after another one starts with none of its events.
    WakeTarget().Pending = false;
    auto wake = [&target = WakeTarget()] {
        if (!target.Pending.exchange(true))
            postEvent(&target.Receiver, new QEvent(PostedCallsEvent));
    };
    SetMainThreadWaker(wake);
    wake();  // For what was posted before there was an event loop.
    // Giving freed memory back holds the arena of the main thread's allocations while it walks it: it waits for a
    // moment when the window has nothing to do.
    SetGiveBackWhenIdle([this](std::function<void()> givingBack) {
        GivingBack = std::move(givingBack);
        RequestIdle();
    });
}

TApplication::~TApplication() {
    Guarded([this] { Ending.Send(); });
    Expire();
    disconnect(this);
    SetMainThreadWaker(nullptr);
    SetGiveBackWhenIdle(nullptr);
    GivingBack = nullptr;
    SetErrorReporter(std::move(FPreviousReporter));
    Instance = nullptr;
}

void TApplication::SetTitle(std::string_view title) {
    FTitle = title;
    setApplicationName(ToQt(title));
}

QWidget* TApplication::DialogOwner() const {
    for (QWidget* window : {activeModalWidget(), activeWindow(), MainForm()})
        if (window && window->isVisible() && window->windowType() != Qt::SplashScreen)
            return window;
    return nullptr;
}

void TApplication::RequestIdle() {
    if (!FIdleTimer.isActive() && !FirstFrame.Holds())
        FIdleTimer.start(IdleDelay);
}

void TApplication::RunIdle() {
    if (FirstFrame.Holds())  // the main form has not been painted in all the time it waits
        FirstFrame.Release();
    UpdateActions();
    Idle.Send();
    if (GivingBack)
        std::exchange(GivingBack, nullptr)();
}

void TApplication::ProcessMessages() {
    processEvents();
}

void PostAfterPaint(const TObject& receiver, std::function<void()> call) {
    if (AfterPaint.empty())
        QCoreApplication::postEvent(&Application(), new QEvent(AfterPaintEvent), Qt::LowEventPriority);
    AfterPaint.emplace_back(&receiver, std::move(call));
}

void TApplication::HelpContext(int context) {
    if (context != 0)
        HelpRequested.Send(context);
}

void TApplication::ShowException(const std::exception& error) {
    auto* ours = dynamic_cast<const Exception*>(&error);
    const int helpContext = ours ? ours->HelpContext() : 0;
    const std::string message = error.what();
    if (!IsMainThread())
        return Post(this, [=, this] { ShowException(Exception(message, helpContext)); });

    // A failing timer or paint handler goes on failing behind its own message.
    if (std::ranges::count(FErrorsShowing, message) > 0)
        return;
    FErrorsShowing.push_back(message);
    TFinally shown([&] { std::erase(FErrorsShowing, message); });
    ShowError(message, helpContext);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (!IsMainThread())
            return QApplication::notify(receiver, event);
        Observe(receiver, event);
        const bool asksForHelp = receiver->isWidgetType() && AsksForHelp(*event);
        const int helpContext = asksForHelp ? HelpContextAt(*static_cast<QWidget*>(receiver)) : 0;
        if (FMainForm && ActivationHold.Keeps(*FMainForm, receiver, *event))
            return true;
        // The first frame shows the actions' states as the idle work would set them just after it: the buttons of the
        // commands that cannot run yet would otherwise be painted enabled, and painted again a moment later. What an
        // update throws does not keep the frame back.
        if (!FirstFrame.Painted() && FMainForm && PaintsFrame(*FMainForm, receiver, *event))
            Guarded([this] { UpdateActions(); });
        const bool handled = QApplication::notify(receiver, event);
        if (!FirstFrame.Painted() && FMainForm && PaintsFrame(*FMainForm, receiver, *event) && FirstFrame.Release())
            FIdleTimer.start(IdleDelay);
        if (asksForHelp && !event->isAccepted())
            ShowHelp(helpContext);
        return handled;
    } catch (...) {
        HandleException();
        return true;
    }
}

void TApplication::Observe(QObject* receiver, QEvent* event) {
    if (receiver == this && event->type() == AfterPaintEvent)
        return RunAfterPaint();
    if (receiver == &WakeTarget().Receiver && event->type() == PostedCallsEvent) {
        WakeTarget().Pending = false;
        ProcessPostedCallsFor(PostedCallsSlice);
        return RequestIdle();
    }
    if (!FirstFrame.Painted() && receiver == FMainForm) {
        // Shown, its idle work waits for the first frame; hidden first, it does not wait at all.
        if (event->type() == QEvent::Show && FirstFrame.Hold()) {
            FIdleTimer.start(FirstFrameWait);
            ActivationHold.Start(*FMainForm);
        } else if (event->type() == QEvent::Hide && FirstFrame.Release()) {
            FIdleTimer.start(IdleDelay);
        }
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)
            ActivationHold.Release(*FMainForm);
    }
    // What followed the last input is done before the next input is read, as if it had been done at once.
    if (!AfterPaint.empty() && IsInput(*event))
        RunAfterPaint();
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (receiver->isWidgetType())
                UpdateActionsWithShortcut(static_cast<QKeyEvent*>(event)->keyCombination());
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::FocusIn:
        case QEvent::Show:
        case QEvent::Hide: RequestIdle(); break;
        default: break;
    }
}

TApplication& Application() {
    if (!Instance)
        throw EInvalidOperation("There is no application to show windows");
    return *Instance;
}

bool HasApplication() {
    return Instance;
}

// Before the first window is on the screen, as at start-up, there is nothing to show the cursor, and loading it
// would only hold up the start.
TWaitCursor::TWaitCursor()
    : FShown(Instance && std::ranges::any_of(QGuiApplication::topLevelWindows(), &QWindow::isExposed)) {
    if (FShown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
    if (FShown && Instance)
        QApplication::restoreOverrideCursor();
}

TTimer::TTimer(std::function<void()> handler) {
    Connect(&FTimer, &QTimer::timeout, &FTimer, std::move(handler));
}

void TTimer::StartOnce(TMilliseconds delay) {
    FTimer.setSingleShot(true);
    FTimer.start(delay);
}

void TTimer::StartRepeating(TMilliseconds interval) {
    FTimer.setSingleShot(false);
    FTimer.start(interval);
}

}  // namespace tessel
