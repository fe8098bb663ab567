#pragma once

#include <atomic>
#include <functional>

#include "base/Errors.h"
#include "base/Threads.h"

/// The one thread on which builds run in the background, and the switches around it.
namespace tavrin {

/// While any caller has disabled them, builds run on the main thread. The calls nest.
void DisableBackgroundCompiling();
void EnableBackgroundCompiling();
bool BackgroundCompileDisabled();

struct EBackgroundCompileNotAllowed : Exception {
    EBackgroundCompileNotAllowed();
};

/// True from the start of a background build's thread until the main thread has seen its end: the user goes on
/// working meanwhile.
bool GetBackgroundCompileActive();
/// The same for any build: one without background compilation also runs on the compile thread, while the user's
/// input waits for its end.
bool CompileThreadActive();
bool IsCompileThread();

/// Stops a background compile and waits for its end. False when the user, if asked, lets it go on. Main thread only.
/// A build that keeps the user's input out is stopped only without asking. Asked, the user sees "Cancelling..." in
/// the dialog until the compile thread's end is posted to it. Either way it is for a plug-in's synchronous call, which
/// needs the thread gone on return (CanChangeProjects among them): the IDE's commands go on from
/// CancelBackgroundCompileThen or ChangeProjectsThen, and reach the callers of this only once the build has ended.
bool CancelBackgroundCompile(bool prompt);
/// Stops the compile, the compiler at once, and runs `then` on the main thread once the compile thread has ended, after
/// the build's own end; at once when none runs. The main thread serves its events meanwhile. One call waits for each
/// waiter: a later one of the same waiter takes its place, so that what is asked for twice meanwhile runs once. With
/// `ask`, the user is asked first whether to stop a build in the background (once for each waiter), and nothing
/// happens when they let it go on.
///
///     if (CompileThreadActive())
///         return CancelBackgroundCompileThen([weak] { if (weak) weak->Close(); }, this);
void CancelBackgroundCompileThen(std::function<void()> then, const void* waiter = nullptr, bool ask = false);
/// Whether the running compile has been asked to stop by one of the above, which stays so until its thread has ended.
bool CompileStopRequested();
/// Whether a call of that waiter waits for the compile thread's end.
bool CompileThreadAwaited(const void* waiter);
/// For the end of the process, once the event loop has ended: stops the compile and lets its thread end before the
/// packages that it runs are finalized. What was to follow the build is dropped with the windows it would reach.
void EndCompileThreadAtExit();

/// A request to stop the running compile. Whoever obeys it takes it, with `exchange(false)`.
extern std::atomic<bool> CancelPrepare;

/// Runs the work on the compile thread, and then `finished` on the main thread. `background` when the user goes on
/// working meanwhile.
void StartCompileThread(std::function<void()> work, std::function<void()> finished, bool background = true);
/// As Synchronize, for calls that run other people's code: should that cancel the compile, it cannot wait for its end.
void CallMainThread(const std::function<void()>& call);
/// From 1, the lowest, to 5. The thread's children inherit it. Nothing runs above the main thread's priority.
void SetCompileThreadPriority(int priority);

}  // namespace tavrin
