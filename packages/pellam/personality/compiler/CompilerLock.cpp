#include "pellam/personality/compiler/CompilerLock.h"

#include "base/Scope.h"
#include "pellam/Pellam.h"
#include "tavrin/build/compiling/BackgroundCompile.h"
#include "tavrin/build/compiling/KibitzingMonitor.h"
#include "tavrin/projects/parser/ParserThread.h"
#include "ui/Application.h"

namespace pellam {
namespace {

constexpr TMilliseconds Slice{500};

TServingMutex Mutex;
std::atomic<bool> Requested = false;

bool RunsTheBuilds() {
    return GetBackgroundCompileActive() ? IsCompileThread() : IsMainThread();
}

}  // namespace

void Lock() {
    if (Mutex.try_lock_for(Slice))
        return;
    if (!RunsTheBuilds())
        return Mutex.lock();

    Requested = true;
    CancelPrepare = true;
    TFinally served([] { CancelPrepare = false; });
    while (!Mutex.try_lock_for(Slice))
        if (IsMainThread() && HasApplication())
            Application().ProcessMessages();
}

void UnLock() {
    if (RunsTheBuilds())
        Requested = false;
    Mutex.unlock();
}

bool MainThreadRequest() {
    return Requested || (ParseThread && TParseThread::GetCancelState()) || TKibitzingMonitor::Canceled() ||
           GetBackgroundCompileActive();
}

}  // namespace pellam
