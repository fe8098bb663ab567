#include "tavrin/build/progress/ProgressMonitor.h"

#include "base/Paths.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using TClock = std::chrono::steady_clock;
constexpr TMilliseconds UpdateInterval(40);

/// Shows a name that only the main thread can ask the monitor's project for, once it has, unless the build has shown
/// another file meanwhile or another build has begun.
void ShowProjectFile(std::function<std::string(ICustomProject&)> name) {
    // The build is read before the name, so that a name read after a Reset is never tied to the build before it.
    const unsigned build = ProgressMonitor().Build();
    auto show = [name = std::move(name), build, was = ProgressMonitor().GetFileName()] {
        if (build != ProgressMonitor().Build())
            return;
        if (auto project = ProgressMonitor().GetProject())
            ProgressMonitor().ReplaceFileName(build, was, name(*project));
    };
    if (IsMainThread())
        return show();
    Post(nullptr, std::move(show));
}

}  // namespace

void TProgressMonitor::Reset() {
    {
        // Together, so that a name posted for the build before is refused by either test in ReplaceFileName.
        std::scoped_lock lock(FLock);
        FState = TState{.Changes = FState.Changes + 1, .Told = FState.Told};
        ++FBuild;
    }
    FCancelled = false;
    FRefused = false;
    DoUpdate();
}

bool TProgressMonitor::DoUpdate() {
    {
        std::scoped_lock lock(FLock);
        FState.LastUpdate = TClock::now();
        FState.Told = FState.Changes;
    }
    auto tell = [this, build = FBuild.load()] {
        FUpdatePosted = false;
        const TListener listener = Get(FOnUpdate);
        const bool goOn = !listener || listener();
        if (!goOn && build == FBuild) {
            FRefused = true;
            FCancelled = true;
        }
        return goOn;
    };
    if (IsMainThread())
        return tell();
    // The monitor lives as long as the process.
    if (Get(FOnUpdate) && !FUpdatePosted.exchange(true))
        Post(nullptr, tell);
    return !FRefused;
}

void TProgressMonitor::ReplaceFileName(unsigned build, std::string_view was, std::string_view fileName) {
    std::scoped_lock lock(FLock);
    if (build == FBuild && FState.FileName == was) {
        FState.FileName = fileName;
        ++FState.Changes;
    }
}

TProgressMonitor::TListener TProgressMonitor::SetOnUpdate(TListener listener) {
    std::scoped_lock lock(FLock);
    return std::exchange(FOnUpdate, std::move(listener));
}

bool TProgressMonitor::CheckCancelled() {
    UpdateErrorCounts();
    // Another who asks the compiler to give way may take back CancelPrepare; a stop of the compile thread stays.
    if (CancelPrepare.exchange(false) || (IsCompileThread() && CompileStopRequested()))
        FCancelled = true;
    return FCancelled;
}

Ref<ICustomProject> TProgressMonitor::GetProject() const {
    return Get(FState.Project).Lock();
}

void TProgressMonitor::SetProject(const Ref<ICustomProject>& project) {
    std::scoped_lock lock(FLock);
    if (FState.Project == project.Get())
        return;
    FState.CumulativeLines += std::exchange(FState.TotalLines, 0);
    FState.Project = project;
    ++FState.Changes;
}

int TProgressMonitor::GetTotalLineCount() const {
    std::scoped_lock lock(FLock);
    return FState.CumulativeLines + FState.TotalLines;
}

int TProgressMonitor::GetErrorCounts(TFlagSet<TMsgKind> kinds) const {
    const auto counts = Get(FState.ErrorCounts);
    int sum = 0;
    for (size_t kind = 0; kind < counts.size(); ++kind)
        if (kinds.Has(static_cast<TMsgKind>(kind)))
            sum += counts[kind];
    return sum;
}

void TProgressMonitor::IncErrorCount(TMsgKind kind) {
    std::scoped_lock lock(FLock);
    ++FState.ErrorCounts[static_cast<size_t>(kind)];
    ++FState.Changes;
}

void TProgressMonitor::UpdateErrorCounts() {
    bool due = false;
    {
        std::scoped_lock lock(FLock);
        // Work on the main thread has the dialog serve its events at each update, changed or not.
        due = TClock::now() - FState.LastUpdate >= UpdateInterval && (FState.Changes != FState.Told || IsMainThread());
    }
    if (due)
        DoUpdate();
}

void TProgressMonitor::IncBuildTime(std::chrono::milliseconds time) {
    std::scoped_lock lock(FLock);
    FState.BuildTime += time;
    ++FState.Changes;
}

TProgressMonitor& ProgressMonitor() {
    static TProgressMonitor monitor;
    return monitor;
}

bool CompilerUpdateProgress(TProgKind kind, std::string_view fileName, int line, int total) {
    TProgressMonitor& monitor = ProgressMonitor();
    switch (kind) {
        case TProgKind::Compiling:
            monitor.SetAction(sProgressCompiling);
            if (!fileName.empty())
                monitor.SetFileName(ExtractFileName(fileName));
            monitor.SetFileLineCount(line);
            monitor.SetTotalLineCount(total);
            break;
        case TProgKind::Linking:
            monitor.SetAction(sProgressLinking);
            ShowProjectFile([](ICustomProject& project) {
                auto options = project.GetOptions();
                return options ? options->GetTargetName() : "";
            });
            break;
        case TProgKind::Checking:
            monitor.SetAction(sProgressChecking);
            if (!fileName.empty())
                monitor.SetFileName(fileName);
            break;
        case TProgKind::Cleaning:
            monitor.SetAction(sProgressCleaning);
            ShowProjectFile([](ICustomProject& project) { return ExtractFileName(project.GetFileName()); });
            break;
        case TProgKind::Done:
            // The compiler's own count at its end, include files and all; a compile that found all up to date has
            // none, and leaves what the project's last compile counted.
            if (total > 0)
                monitor.SetTotalLineCount(total);
            break;
        default: break;
    }
    return monitor.DoUpdate();
}

}  // namespace tavrin
