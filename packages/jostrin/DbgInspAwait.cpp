#include "jostrin/DbgInsp.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <utility>

#include "base/Threads.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/DebugKernel.h"
#include "ui/QtText.h"

// The inspector window's wait for the kernel: a busy row with Cancel until the walk has its answer, the window
// serving the user meanwhile.
namespace jostrin {
namespace {

constexpr char CancelledText[] = "Inspection cancelled";

}  // namespace

void TDebugInspector::AwaitKernel(Ref<vorn::IVornInspect> walk, std::function<void()> answered,
                                  std::function<void()> cancelled) {
    if (const auto older = EndAwait().second)
        older();
    // A walk asked now reads what stands now.
    FChangedWhileAwaited = false;
    if (vorn::TDebugKernel* kernel = drossel::DebuggerKernel())
        kernel->ProcessEvents();
    if (!walk || !vorn::IsDeferred(walk->GetLastResult())) {
        answered();
        return;
    }
    FAwaited = std::move(walk);
    if (!ListenForAnswer()) {
        // Nobody is left to answer: the walk tells why.
        FAwaited = nullptr;
        answered();
        return;
    }
    FAnswered = std::move(answered);
    FCancelled = std::move(cancelled);
    // The window is on the new value from now on; until the answer it knows only its expression.
    FInspector = nullptr;
    FInstanceName = FAwaited->GetExpression();
    FInstanceType.clear();
    FInstanceAddr.clear();
    UpdateTabs();
    BlankLists();
    UpdateStatusBar();
    FTabControl->setEnabled(false);
    FPages->setEnabled(false);
    FBusyRow->show();
}

bool TDebugInspector::ListenForAnswer() {
    // The wait hears the completion of this walk's own reading, and no other.
    return FAwait.Begin(CurrentEngineDebugger(), *FAwaited, [this] {
        // The window goes on once the kernel has finished its notice.
        if (!FAwaited)
            return;
        Post(this, [this, answered = EndAwait().first] {
            if (answered)
                answered();
            // What was told while the walk was read is read now, unless the answer asked for another walk.
            if (!Awaiting() && std::exchange(FChangedWhileAwaited, false))
                UpdateInspector();
        });
    });
}

std::pair<std::function<void()>, std::function<void()>> TDebugInspector::EndAwait() {
    if (!FAwaited)
        return {};
    FAwait.Release();
    FAwaited = nullptr;
    FBusyRow->hide();
    FTabControl->setEnabled(!FLocked);
    FPages->setEnabled(!FLocked);
    return {std::exchange(FAnswered, {}), std::exchange(FCancelled, {})};
}

void TDebugInspector::CancelAwait() {
    if (!Awaiting())
        return;
    if (const auto cancelled = EndAwait().second)
        cancelled();
    BlankLists();
    FStatusBar->setText(ToQt(CancelledText));
}

}  // namespace jostrin
