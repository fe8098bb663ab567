#include "tavrin/build/builders/BuildHost.h"

#include <QPointer>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/progress/ProgressForm.h"
#include "tavrin/build/progress/StatusProgress.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"
#include "ui/EventWait.h"

namespace tavrin {
namespace {

using TClock = std::chrono::steady_clock;

std::atomic<bool> InProgress = false;
thread_local bool Building = false;
/// That of a background build stays after its end, to show the outcome.
QPointer<TProgressForm> BackgroundForm;

/// Every failure leaves an error counted, so that the dialog says so.
void BuildFailed(std::string_view message) {
    const bool first = !ProgressMonitor().HasErrors();
    if (first)
        ProgressMonitor().IncErrorCount(TMsgKind::Fatal);
    if (message.empty())
        return;
    Synchronize([&] {
        const TOTAMessage line{.MessageStr = std::string(message)};
        auto messages = Service<IOTAMessageServices>();
        first ? messages->AddCompilerMessage(line, TMsgKind::Fatal) : messages->AddToolMessage(line);
    });
}

/// Runs one of a builder's steps, whose exception is a failure.
bool Attempt(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const EAbort&) {
        BuildFailed({});
    } catch (...) {
        BuildFailed(CurrentExceptionMessage());
    }
    return false;
}

bool PrepareBuild() {
    return (!EnvironmentOptions().AutoSaveEditorFiles.Value() || SaveModifiedModules()) && UpdateModules();
}

void ClearMessages() {
    // The editor's error line shows one of the messages of the build before: it goes with them.
    CurError.Clear();
    auto messages = Service<IOTAMessageServices>();
    messages->ClearCompilerMessages();
    if (auto output = messages->GetGroup(sOutputTab))
        messages->ClearMessageGroup(output);
}

/// One build, from its start to its end.
class TBuildHost : public std::enable_shared_from_this<TBuildHost> {
public:
    TBuildHost(Ref<IBuilder> builder, const TBuildControl& control) : FBuilder(std::move(builder)), FControl(control) {
        InProgress = true;
        CancelPrepare = false;
        delete BackgroundForm;
        ProgressMonitor().Reset();
        if (std::exchange(FControl.ClearMessages, false))
            ClearMessages();
    }

    /// Every build runs on the compile thread, and the main thread goes on. Without background compilation the
    /// progress dialog, or the status bar, keeps the user's input out until the end.
    TCompileResult Run() {
        if (WantsDialog()) {
            BackgroundForm = new TProgressForm(FControl.Wait);
            FControl.Background ? BackgroundForm->ShowInBackground() : BackgroundForm->ShowBlocking();
        } else if (!FControl.Background) {
            FStatus.emplace();
        }
        FBatch.emplace();
        // The build stands as the one in progress meanwhile, behind its progress, and its end is sent as a background
        // build's is.
        if (FBuilder->AwaitsSources([self = shared_from_this()](bool read) { self->GoOnOnceRead(read); }))
            return TCompileResult::Background;
        return Go();
    }

private:
    TCompileResult Go() {
        // A build that its PreBuild refused has ended as well, for those that heard of its start.
        if (!Begin()) {
            Guarded([&] { SendServiceEvent(&IBuilderEvents::EvBuilderFinishedEvent, Result()); });
            return End();
        }
        const bool started = Attempt([this, priority = EnvironmentOptions().ThreadPriority.Value()] {
            CopyEditorFiles();
            auto work = [this, priority] {
                SetCompileThreadPriority(priority);
                DoBuild();
            };
            StartCompileThread(
                work,
                [self = shared_from_this()] {
                    Guarded([&] { self->Finish(); });
                    self->End();
                },
                FControl.Background);
            return true;
        });
        if (started)
            return TCompileResult::Background;
        Finish();
        return End();
    }

    /// What follows the read of the sources the build waited for: Cancel, or a project gone meanwhile, ends it.
    void GoOnOnceRead(bool read) {
        bool heard = false;
        TObject listener;
        if (const auto events = Service<IBuilderEvents>())
            events->EvBuilderFinishedEvent.Add(&listener, [&heard](TCompileResult) { heard = true; });
        TCompileResult result = TCompileResult::Failed;
        Guarded([&] {
            if (read && !ProgressMonitor().CheckCancelled())
                result = Go();
            else
                result = End();
        });
        if (result != TCompileResult::Background && !heard)
            Guarded([&] { SendServiceEvent(&IBuilderEvents::EvBuilderFinishedEvent, result); });
    }

    bool WantsDialog() const { return EnvironmentOptions().ShowCompilerProgress.Value() && !FControl.Silent; }

    bool Begin() {
        const bool accepted = Attempt([this] {
            SendServiceEvent(&IBuilderEvents::EvBuilderStartedEvent);
            return FBuilder->PreBuild(FControl);
        });
        if (!accepted)
            BuildFailed({});
        return accepted;
    }

    void DoBuild() {
        TScopedValue building(Building, true);
        FSucceeded = Attempt([this] { return FBuilder->DoBuild(FControl); });
    }

    void Finish() {
        FSucceeded = Attempt([this] { return FBuilder->PostBuild(FControl, FSucceeded); });
        if (!FSucceeded)
            BuildFailed({});
        Guarded([&] { SendServiceEvent(&IBuilderEvents::EvBuilderFinishedEvent, Result()); });

        const auto elapsed = std::chrono::duration_cast<TMilliseconds>(TClock::now() - FStartTime);
        ProgressMonitor().IncBuildTime(elapsed);
        auto messages = Service<IOTAMessageServices>();
        messages->AddTitleMessage(FSucceeded ? "Success" : "Failed");
        messages->AddToolMessage({.MessageStr = Format("Elapsed time: %s", FormatElapsedTime(elapsed))});
    }

    TCompileResult End() {
        FBatch.reset();
        FStatus.reset();
        FBuilder = nullptr;
        CancelPrepare = false;
        InProgress = false;
        if (BackgroundForm)
            BackgroundForm->Finished();
        // After a background build the user may be typing somewhere, and stays there. The build's tab shows its
        // result in front of those that a search or the build's own output put there, with nothing to report too;
        // the view is not brought into sight for it, as the progress or the status bar told of the end. A build in
        // the background leaves the tab that the user may have chosen meanwhile, as it leaves the caret.
        if (ProgressMonitor().HasErrors())
            NextErrorMessage(true, true, !FControl.Background);
        else if (!FControl.Background)
            BringMsgTabToFront(LineBufferList().BuildGroup());
        return Result();
    }

    TCompileResult Result() const { return FSucceeded ? TCompileResult::Succeeded : TCompileResult::Failed; }

    Ref<IBuilder> FBuilder;
    TBuildControl FControl;
    TClock::time_point FStartTime = TClock::now();
    std::optional<TFileCacheBatch> FBatch;
    std::optional<TStatusProgress> FStatus;
    bool FSucceeded = false;
};

TCompileResult BuildNow(const Ref<IBuilder>& builder, TBuildControl control) {
    // Preparing may show dialogs, during which another build can start.
    if (InProgress || !PrepareBuild() || InProgress)
        return TCompileResult::Failed;
    control.Background =
        control.AllowBackground && !BackgroundCompileDisabled() && EnvironmentOptions().BackgroundCompilation.Value();
    try {
        return std::make_shared<TBuildHost>(builder, control)->Run();
    } catch (...) {
        InProgress = false;
        throw;
    }
}

/// A build asked for while programs are being debugged: it stands as the build in progress until they have ended,
/// and then starts from the event loop.
struct TAwaitedBuild {
    Ref<IBuilder> Builder;
    TBuildControl Control;
    bool Asking = true;
    bool Went = false;

    TAwaitedBuild(Ref<IBuilder> builder, const TBuildControl& control)
        : Builder(std::move(builder)), Control(control) {}
    TAwaitedBuild(const TAwaitedBuild&) = delete;
    TAwaitedBuild& operator=(const TAwaitedBuild&) = delete;
    /// Dropped unstarted (the user kept the session, a program would not end, a later build took its place): whoever
    /// waits for its end hears that it failed.
    ~TAwaitedBuild() {
        if (Went)
            return;
        InProgress = false;
        Post(nullptr, [] {
            Guarded([] { SendServiceEvent(&IBuilderEvents::EvBuilderFinishedEvent, TCompileResult::Failed); });
        });
    }

    void Start() {
        Went = true;
        InProgress = false;
        bool heard = false;
        TObject listener;
        if (const auto events = Service<IBuilderEvents>())
            events->EvBuilderFinishedEvent.Add(&listener, [&heard](TCompileResult) { heard = true; });
        TCompileResult started = TCompileResult::Failed;
        Guarded([&] { started = BuildNow(Builder, Control); });
        // Its callers were told that the end would be sent.
        if (started != TCompileResult::Background && !heard)
            Guarded([&] { SendServiceEvent(&IBuilderEvents::EvBuilderFinishedEvent, started); });
    }
};

}  // namespace

TCompileResult Build(const Ref<IBuilder>& builder, TBuildControl control) {
    // Nobody would hear the end of a build that goes on in the background. A close that waits for the disk is about
    // to close the projects that the build would build: it is not started behind it.
    if (InProgress || !Service<IBuilderEvents>() || CloseWaitsForTheDisk())
        return TCompileResult::Failed;
    // The programs being debugged end first, if the user agrees, without holding up the window: the build waits as
    // the one in progress, and its end is sent as any background build's is.
    static const bool waiter = false;
    auto awaited = std::make_shared<TAwaitedBuild>(builder, control);
    InProgress = true;
    try {
        ChangeProjectsThen(
            [awaited] {
                if (awaited->Asking) {
                    awaited->Went = true;
                    InProgress = false;
                } else {
                    awaited->Start();
                }
            },
            &waiter);
    } catch (...) {
        awaited->Went = true;
        InProgress = false;
        throw;
    }
    awaited->Asking = false;
    if (awaited->Went)
        return BuildNow(builder, control);
    // Declined at once: only this call still holds it.
    if (awaited.use_count() == 1) {
        awaited->Went = true;
        InProgress = false;
        return TCompileResult::Failed;
    }
    return TCompileResult::Background;
}

TCompileResult WaitForBuild(const std::function<TCompileResult()>& start) {
    struct TOutcome {
        std::optional<TCompileResult> Result;
        TEventWait Wait;
    };
    auto outcome = std::make_shared<TOutcome>();
    TObject listener;
    if (const auto events = Service<IBuilderEvents>())
        events->EvBuilderFinishedEvent.Add(&listener, [outcome](TCompileResult result) {
            outcome->Result = result;
            outcome->Wait.Finish();
        });
    const TCompileResult started = start();
    if (started != TCompileResult::Background)
        return started;
    constexpr TMilliseconds Day{24 * 60 * 60 * 1000};  // a build ends, or is cancelled, long before
    outcome->Wait.Run(Day);
    return outcome->Result.value_or(TCompileResult::Failed);
}

void BuildThen(const std::function<TCompileResult()>& start, std::function<void(TCompileResult)> then) {
    struct TFollow {
        TEventBase::THandlerId Heard{};
        std::function<void(TCompileResult)> Then;
    };
    auto follow = std::make_shared<TFollow>(TFollow{.Then = std::move(then)});
    // Without them no build starts.
    const auto events = Service<IBuilderEvents>();
    auto stopListening = [&] {
        if (events)
            events->EvBuilderFinishedEvent.Remove(follow->Heard);
    };
    // The event comes before the host has let the build go: what follows runs after it, as a posted call. The event
    // holds the handler, so the handler need not hold the event.
    if (events)
        follow->Heard = events->EvBuilderFinishedEvent.Add(
            [follow, ended = &events->EvBuilderFinishedEvent](TCompileResult result) {
                ended->Remove(follow->Heard);
                Post(nullptr, [then = std::exchange(follow->Then, {}), result] {
                    if (then)
                        Guarded([&] { then(result); });
                });
            });
    TCompileResult started = TCompileResult::Failed;
    try {
        started = start();
    } catch (...) {
        stopListening();
        throw;
    }
    if (started == TCompileResult::Background)
        return;
    // Refused, or ended before it went to the compile thread: nothing more is to come.
    stopListening();
    if (auto now = std::exchange(follow->Then, {}))
        now(started);
}

bool BuildInProgress() {
    return InProgress;
}

bool IsBuildingThread() {
    return Building;
}

std::string FormatElapsedTime(std::chrono::milliseconds time) {
    const std::chrono::hh_mm_ss parts(time);
    return Format("%.2d:%.2d:%.2d.%.1d", parts.hours().count() % 24, parts.minutes().count(), parts.seconds().count(),
                  parts.subseconds().count() / 100);
}

void DoneBuildHost() {
    EndCompileThreadAtExit();
    delete BackgroundForm;
}

}  // namespace tavrin
