/*
 * Turns mouse events over registered controls into calls of their handlers and shows what these
 * answer. A single service filters the controls' events: a move starts a pause, whose end asks the
 * handler with a request filled in beforehand, and the answer is shown, kept or cancelled. Both
 * timers, the window and the rectangle where the answer stays valid are shared by all controls, so
 * a hint for one ends that of another. The free functions at the end only forward to the service.
 */
#include "ui/Hints.h"

#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include "ui/Application.h"
#include "ui/Forms.h"

inline namespace tessel {
namespace {

constexpr QPoint BelowCursor{2, 18};

/// One hint shows at a time. It belongs to the application, and is made when the first handler is set.
class THintService : public QObject {
public:
    static THintService* Existing() { return Instance; }
    static THintService& Get() { return Instance ? *Instance : *(Instance = new THintService); }

    void SetHandler(QWidget* control, THintHandler handler) {
        if (!FHandlers.contains(control)) {
            control->setMouseTracking(true);
            control->installEventFilter(this);
            // The map is keyed by address: an entry left behind would make a new control at that
            // address look registered already, and it would get no event filter.
            Connect(control, &QObject::destroyed, this, [this, control] { FHandlers.erase(control); });
        }
        // An empty handler stays in the map, and Ask then cancels. The filter is thus installed
        // once, however often the handler changes.
        FHandlers[control] = std::move(handler);
    }

    void Activate(QWidget* control, QPoint position) {
        FControl = control;
        FPosition = position;
        Ask();
    }

    // Emptying the rectangle makes the next move ask again. FControl stays, as Activate and
    // MouseMoved set it themselves.
    void Cancel() {
        FAskTimer.Stop();
        FHideTimer.Stop();
        FCursorRect = {};
        if (FWindow) {
            FWindow->hide();
            std::exchange(FWindow, nullptr)->deleteLater();
        }
    }

    THintWindow* Window() const { return FWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
                // The mouse over the hint itself: where it came from still counts.
                if (!InsideWindow(watched))
                    MouseMoved(static_cast<QWidget*>(watched), *static_cast<QMouseEvent*>(event));
                break;
            case QEvent::Leave:
                if (watched == FControl && !WindowHolds())
                    Cancel();
                break;
            case QEvent::Hide:
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::WindowDeactivate:
                // A key pressed in any registered control ends the hint; the other events count
                // only from the control that was last pointed at or activated.
                if (watched == FControl || event->type() == QEvent::KeyPress)
                    Cancel();
                break;
            default: break;
        }
        return false;
    }

private:
    THintService() : QObject(&Application()) {}

    void MouseMoved(QWidget* control, const QMouseEvent& event) {
        const bool staysValid = control == FControl && FCursorRect.contains(event.pos());
        FControl = control;
        // Kept up to date even inside the valid rectangle, so that a timed repeat asks about the
        // current place.
        FPosition = event.pos();
        if (staysValid)
            return;
        if (WindowHolds()) {
            FCursorRect = {};
            return;
        }
        // Stops the pause already running, so it counts from the last move: with moves at 0 and
        // 300 ms, the handler is asked at 800 ms.
        Cancel();
        if (event.buttons() == Qt::NoButton)
            FAskTimer.StartOnce(HintPause);
    }

    bool InsideWindow(const QObject* watched) const {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return FWindow && widget && (widget == FWindow || FWindow->isAncestorOf(widget));
    }
    // The plain window answers true to ShouldHideHint and so never holds; only a derived one can.
    bool WindowHolds() const { return FWindow && FWindow->isVisible() && !FWindow->ShouldHideHint(); }

    void Ask() {
        auto found = FHandlers.find(FControl);
        if (found == FHandlers.end() || !found->second)
            return Cancel();
        // With no screen at all a hint is as wide as its text.
        const QScreen* screen = FControl->screen();
        // With the control's corner at (100, 200) on the screen and the mouse at (10, 5) in it,
        // HintPos is (112, 223).
        THintInfo info{.HintControl = FControl,
                       .CursorPos = FPosition,
                       .CursorRect = FControl->rect(),
                       .HintPos = FControl->mapToGlobal(FPosition) + BelowCursor,
                       .HintMaxWidth = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX,
                       .HideTimeout = HintHidePause};
        const bool wanted = THintHandler(found->second)(info);  // A copy: the handler may replace itself.
        // The handler may have destroyed the control, which clears FControl.
        if (!wanted || !FControl)
            return Cancel();
        Show(info);
        // Started after Show, whose Cancel would stop it.
        if (info.ReshowTimeout > TMilliseconds(0))
            FAskTimer.StartOnce(info.ReshowTimeout);
    }

    void Show(const THintInfo& info) {
        // An unchanged text keeps its window and its running hide timer, so repeated asking does
        // not prolong it. A request with CreateWindow always gets a new window.
        const bool unchanged = FWindow && !info.CreateWindow && Text(FWindow) == info.HintStr;
        if (!unchanged)
            Cancel();
        const bool nothing = info.HintStr.empty() && !info.CreateWindow;
        // A hint that shows nothing and waits for no answer holds no place: the next move asks again.
        FCursorRect = nothing && info.ReshowTimeout <= TMilliseconds(0) ? QRect() : info.CursorRect;
        if (unchanged || nothing)
            return;
        FWindow = info.CreateWindow ? info.CreateWindow() : new THintWindow;
        // The flags are passed again because setParent without them would make it a child drawn
        // inside the control. As its parent, the control also destroys it.
        FWindow->setParent(FControl, FWindow->windowFlags());
        FWindow->Prepare(info);
        const QSize size = FWindow->size();
        FWindow->setGeometry(info.HintLine.isEmpty() ? FitToScreen({info.HintPos, size})
                                                     : FitBesideLine(info.HintLine, size));
        FWindow->show();
        if (info.HideTimeout > TMilliseconds(0))
            FHideTimer.StartOnce(info.HideTimeout);
    }

    static inline QPointer<THintService> Instance;

    std::map<const QWidget*, THintHandler> FHandlers;
    QPointer<QWidget> FControl;
    QPointer<THintWindow> FWindow;
    QPoint FPosition;
    // Where the last answer stays valid, in FControl's coordinates; empty when the next move must
    // ask again.
    QRect FCursorRect;
    TTimer FAskTimer{[this] { Ask(); }};
    TTimer FHideTimer{[this] { Cancel(); }};
};

}  // namespace

THintWindow::THintWindow() : QLabel(nullptr, Qt::ToolTip | Qt::WindowTransparentForInput) {
    SetComponentName(this, "HintWindow");
    setTextFormat(Qt::PlainText);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setMargin(3);
}

void THintWindow::Prepare(const THintInfo& info) {
    SetText(this, info.HintStr);
    setWordWrap(false);
    QSize size = sizeHint();
    // With a limit of 400, a text 900 wide is wrapped to 400 and given the height that this needs;
    // one 300 wide keeps its size.
    if (size.width() > info.HintMaxWidth) {
        setWordWrap(true);
        size = {info.HintMaxWidth, heightForWidth(info.HintMaxWidth)};
    }
    resize(size);
}

void SetHintHandler(QWidget* control, THintHandler handler) {
    THintService::Get().SetHandler(control, std::move(handler));
}

void ActivateHint(QWidget* control, QPoint cursorPos) {
    THintService::Get().Activate(control, cursorPos);
}

void CancelHint() {
    // Cancelling makes no service where no handler was ever set.
    if (auto* service = THintService::Existing())
        service->Cancel();
}

THintWindow* CurrentHintWindow() {
    auto* service = THintService::Existing();
    return service ? service->Window() : nullptr;
}

}  // namespace tessel
