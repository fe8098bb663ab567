#pragma once

#include <array>
#include <mutex>

#include "base/FlagSet.h"
#include "tavrin/build/Compiler.h"

namespace tavrin {

inline constexpr char sProgressCompiling[] = "Compiling: ";
inline constexpr char sProgressLinking[] = "Linking: ";
inline constexpr char sProgressChecking[] = "Checking: ";
inline constexpr char sProgressCleaning[] = "Cleaning: ";

/// How far the running build has come. Any thread may write to it; the listener runs on the main thread, which the
/// thread that builds never waits for.
class TProgressMonitor {
public:
    /// Answers whether the build may go on.
    using TListener = std::function<bool()>;

    void Reset();
    /// Tells the listener: on the main thread at once, from another thread in a call posted to it, of which one waits
    /// at a time. Answers whether the build may go on: from another thread, as the listener last answered, so that what
    /// it answers to the posted call the next update heeds, as CheckCancelled does.
    bool DoUpdate();
    /// Answers the previous one.
    TListener SetOnUpdate(TListener listener);

    /// Whether the user has asked to stop, in the dialog or through CancelPrepare. It stays so until Reset. For the
    /// thread that builds, which may ask as often as it likes: now and then it updates the listener.
    bool CheckCancelled();
    /// The same without looking again.
    bool WasCancelled() const { return FCancelled; }
    /// The user asks to stop the build in progress, on the main thread: the thread that builds hears it at its next
    /// look, however long it went without an update.
    void Cancel() {
        FRefused = true;
        FCancelled = true;
        std::scoped_lock lock(FLock);
        ++FState.Changes;
    }

    std::string GetTitle() const { return Get(FState.Title); }
    void SetTitle(std::string_view title) { Set(FState.Title, title); }
    std::string GetAction() const { return Get(FState.Action); }
    void SetAction(std::string_view action) { Set(FState.Action, action); }
    std::string GetFileName() const { return Get(FState.FileName); }
    void SetFileName(std::string_view fileName) { Set(FState.FileName, fileName); }
    /// Sets the file name unless it has changed from `was` meanwhile, or the monitor was reset for another build: for
    /// a name found later on the main thread.
    void ReplaceFileName(unsigned build, std::string_view was, std::string_view fileName);
    /// Which build the monitor shows, counted by Reset.
    unsigned Build() const { return FBuild; }
    Ref<ICustomProject> GetProject() const;
    /// The lines of the project before it stay in the total.
    void SetProject(const Ref<ICustomProject>& project);

    int GetFileLineCount() const { return Get(FState.CurrentLines); }
    void SetFileLineCount(int count) { Set(FState.CurrentLines, count); }
    /// Set for the current project, and read for all so far.
    int GetTotalLineCount() const;
    void SetTotalLineCount(int count) { Set(FState.TotalLines, count); }

    int GetErrorCount(TMsgKind kind) const { return GetErrorCounts(kind); }
    int GetErrorCounts(TFlagSet<TMsgKind> kinds) const;
    bool HasErrors() const { return GetErrorCounts({TMsgKind::Error, TMsgKind::Fatal}) > 0; }
    void SetErrorCount(TMsgKind kind, int count) { Set(FState.ErrorCounts[static_cast<size_t>(kind)], count); }
    void IncErrorCount(TMsgKind kind);
    /// Tells the listener, unless it was told a moment ago. From the thread that builds only what has changed since it
    /// was last told: a build that reports nothing new leaves the main thread idle.
    void UpdateErrorCounts();

    std::chrono::milliseconds GetBuildTime() const { return Get(FState.BuildTime); }
    void IncBuildTime(std::chrono::milliseconds time);

private:
    struct TState {
        std::string Title, Action, FileName;
        TWeak<ICustomProject> Project;
        int CurrentLines = 0, TotalLines = 0, CumulativeLines = 0;
        std::array<int, static_cast<size_t>(TMsgKind::Info) + 1> ErrorCounts{};
        std::chrono::milliseconds BuildTime{};
        std::chrono::steady_clock::time_point LastUpdate;
        /// Counts the changes; the listener was last told of those up to Told.
        unsigned Changes = 0, Told = 0;
    };

    template <class T>
    T Get(const T& field) const {
        std::scoped_lock lock(FLock);
        return field;
    }
    template <class T>
    void Set(T& field, const auto& value) {
        std::scoped_lock lock(FLock);
        if (field == value)
            return;
        field = value;
        ++FState.Changes;
    }

    mutable std::mutex FLock;
    TState FState;
    TListener FOnUpdate;
    std::atomic<bool> FCancelled = false;
    /// Whether the listener has answered that the build may not go on, since the last Reset.
    std::atomic<bool> FRefused = false;
    /// Whether an update is posted to the main thread and has not run yet.
    std::atomic<bool> FUpdatePosted = false;
    /// Counts the Resets, so that an update posted before one cancels nothing after it.
    std::atomic<unsigned> FBuild = 0;
};

TProgressMonitor& ProgressMonitor();

/// Shows a compiler's report. Answers whether it may go on.
bool CompilerUpdateProgress(TProgKind kind, std::string_view fileName, int line, int total);

}  // namespace tavrin
