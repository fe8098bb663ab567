#include "tavrin/build/progress/ProgressMonitor.h"

#include "base/Paths.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using TClock = std::chrono::steady_clock;
constexpr TMilliseconds UpdateInterval(40);

/// Shows a name that only the main thread can ask the monitor's project for.
void ShowProjectFile(const std::function<std::string(ICustomProject&)>& name) {
    Synchronize([&] {
        if (auto project = ProgressMonitor().GetProject())
            ProgressMonitor().SetFileName(name(*project));
    });
}

}  // namespace

void TProgressMonitor::Reset() {
    Set(FState, TState());
    FCancelled = false;
    DoUpdate();
}

bool TProgressMonitor::DoUpdate() {
    bool goOn = true;
    if (Get(FOnUpdate))
        Synchronize([&] {
            if (TListener listener = Get(FOnUpdate))
                goOn = listener();
        });
    Set(FState.LastUpdate, TClock::now());
    if (!goOn)
        FCancelled = true;
    return goOn;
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
}

void TProgressMonitor::UpdateErrorCounts() {
    if (TClock::now() - Get(FState.LastUpdate) >= UpdateInterval)
        DoUpdate();
}

void TProgressMonitor::IncBuildTime(std::chrono::milliseconds time) {
    std::scoped_lock lock(FLock);
    FState.BuildTime += time;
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
        default: break;
    }
    return monitor.DoUpdate();
}

}  // namespace tavrin
