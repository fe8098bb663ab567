/*
 * Turns mouse movement or Esc during a compile into one shared flag and a call to each registered
 * proc. Start and Finished keep a nesting count: the first Start creates an event filter on the
 * application, the last Finished destroys it, and its destructor restores the saved states and
 * clears the flag. Only the flag is atomic, so Canceled touches the watch on the main thread
 * alone.
 */
#include "tavrin/services/KibitzingMonitor.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "tavrin/services/AppStrs.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

using TSetCancelStateProc = TKibitzingMonitor::TSetCancelStateProc;

std::vector<TSetCancelStateProc> SetCancelStates;
std::atomic<bool> IsCanceled = false;

/// Lives for one outermost compile.
class TInputWatch : public QObject {
public:
    explicit TInputWatch(TFlagSet<TCancelMode> mode) : FMode(mode) { Application().installEventFilter(this); }

    ~TInputWatch() override {
        // A proc that was unregistered after the cancel is skipped, and its saved state is
        // dropped.
        for (auto [proc, state] : FPreviousStates)
            if (std::ranges::count(SetCancelStates, proc) > 0)
                Guarded([&] { proc(state); });
        IsCanceled = false;
    }

    void PointerIsAt(QPoint position) {
        constexpr int Tolerance = 2;
        // The larger of the two distances counts, not their sum: from (100, 100), a move to (102,
        // 98) is tolerated and one to (103, 100) cancels.
        const QPoint way = position - FStart;
        if (FMode.Has(TCancelMode::MouseMove) && std::max(std::abs(way.x()), std::abs(way.y())) > Tolerance)
            Cancel();
    }

private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            PointerIsAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        else if (event->type() == QEvent::KeyPress && FMode.Has(TCancelMode::Esc) &&
                 static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Cancel();
        // Input is only observed; it still reaches its receiver.
        return false;
    }

    void Cancel() {
        // Only the first cancel gets through. A second would save 1 as the previous state and so
        // restore "cancelled" at the end. The loop runs over a copy, so a proc may register or
        // unregister meanwhile.
        if (!IsCanceled.exchange(true))
            for (auto proc : std::vector(SetCancelStates))
                Guarded([&] { FPreviousStates.emplace_back(proc, proc(1)); });
    }

    TFlagSet<TCancelMode> FMode;
    QPoint FStart = QCursor::pos();
    std::vector<std::pair<TSetCancelStateProc, int>> FPreviousStates;
};

std::unique_ptr<TInputWatch> Watch;
int MonitorCount = 0;

}  // namespace

void TKibitzingMonitor::Start(TFlagSet<TCancelMode> mode) {
    // While the setting forbids cancelling, the count stays 0, and the matching Finished does
    // nothing.
    if (UserCanCancelKibitzing() && MonitorCount++ == 0)
        Watch = std::make_unique<TInputWatch>(mode);
}

void TKibitzingMonitor::Finished() {
    if (MonitorCount > 0 && --MonitorCount == 0)
        Watch.reset();
}

bool TKibitzingMonitor::Canceled() {
    if (IsMainThread() && Watch)
        Watch->PointerIsAt(QCursor::pos());
    return IsCanceled;
}

void TKibitzingMonitor::RegisterCancelState(TSetCancelStateProc proc) {
    SetCancelStates.push_back(proc);
}

void TKibitzingMonitor::UnregisterCancelState(TSetCancelStateProc proc) {
    std::erase(SetCancelStates, proc);
}

bool TKibitzingMonitor::UserCanCancelKibitzing() {
    static const bool allowed = !AppIniFile().ReadBool("Globals", "DisableKibitzMonitor");
    return allowed;
}

}  // namespace tavrin
