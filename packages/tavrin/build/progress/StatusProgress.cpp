/*
 * While a TStatusProgress exists, it turns the monitor's state into one line of status text and
 * keeps the user's input from the rest of the application. The monitor calls Update as its
 * listener, and the answer tells the build whether it may go on. A cancel key caught in
 * eventFilter sets FCancelHit, which both the text and that answer follow from then on.
 */
#include "tavrin/build/progress/StatusProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

bool IsCancelKey(const QKeyEvent& key) {
    // Ctrl+Break may arrive as Key_Cancel or as Pause with Ctrl, so both count; Pause alone does
    // not.
    return key.key() == Qt::Key_Escape || key.key() == Qt::Key_Cancel ||
           (key.key() == Qt::Key_Pause && key.modifiers().testFlag(Qt::ControlModifier));
}

/// A dialog that the build opens takes its answer as usual.
bool InsideModalDialog(QObject* watched) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == modal->windowHandle();
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == modal || modal->isAncestorOf(widget));
}

TEventsSlot<IBuildStatus> Status;

void SendStatusText(const std::string& text) {
    Status.Send(&IBuildStatus::EvStatusText, text);
}

}  // namespace

void InitBuildStatus() {
    Status.Add();
}

void DoneBuildStatus() {
    Status.Remove();
}

TStatusProgress::TStatusProgress() {
    Application().installEventFilter(this);
    FOldListener = ProgressMonitor().SetOnUpdate([this] { return Update(); });
}

TStatusProgress::~TStatusProgress() {
    // The old listener goes back first, so that no update can show text again after the empty one.
    // Qt drops the event filter along with the object.
    ProgressMonitor().SetOnUpdate(std::move(FOldListener));
    Guarded([] { SendStatusText({}); });
}

bool TStatusProgress::Update() {
    const TProgressMonitor& monitor = ProgressMonitor();
    std::string text = Trim(monitor.GetAction());
    if (const std::string name = ExtractFileName(monitor.GetFileName()); !name.empty())
        text += " " + name;
    // With two errors in main.cpp the line reads "Compiling: main.cpp, 2 errors  (Esc cancels)".
    if (const int errors = monitor.GetErrorCounts({TMsgKind::Error, TMsgKind::Fatal}); errors > 0)
        text += Format(", %d errors", errors);
    text += (FCancelHit ? "  Cancelling..." : "  (Esc cancels)");
    if (text != FShown)
        SendStatusText(FShown = text);
    return !FCancelHit;
}

bool TStatusProgress::eventFilter(QObject* watched, QEvent* event) {
    if (InsideModalDialog(watched))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken, so that no shortcut runs and the key comes as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (IsCancelKey(*static_cast<QKeyEvent*>(event))) {
            FCancelHit = true;
            // The build hears this at its next CheckCancelled; FCancelHit alone would have to wait
            // for the next Update.
            ProgressMonitor().Cancel();
        }
        return true;
    case QEvent::Shortcut:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        event->ignore();
        return true;
    default:
        // Painting, timers and the like pass, so the windows keep drawing during the build.
        return false;
    }
}

}  // namespace tavrin
