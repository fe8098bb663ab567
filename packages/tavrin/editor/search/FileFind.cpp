#include "tavrin/editor/search/FileFind.h"

#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "base/Utf8.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/search/DirectoryGroups.h"
#include "tavrin/editor/search/FileScanner.h"
#include "tavrin/editor/search/FileSearchPool.h"
#include "tavrin/editor/search/SearchProgressDlg.h"
#include "tavrin/editor/search/SearchThreads.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

using TClock = std::chrono::steady_clock;

/// The main thread takes the matches in batches that are over before a key has to wait for them.
constexpr size_t LargestBatch = 500;
constexpr TMilliseconds BatchInterval(50);
/// Batches on their way to the main thread, beyond which the search waits for it: the search goes on while a batch
/// is shown, and the main thread's queue does not fill up behind a slow view.
constexpr int MostBatchesShowing = 4;

/// The tabs that searches have made, oldest first.
std::vector<TWeak<ISearchMessageGroup>> SearchGroups;

void RemoveLastSearchGroup() {
    std::erase_if(SearchGroups, [](const auto& group) { return !group || group->GetGroupIndex() < 0; });
    if (!SearchGroups.empty())
        LineBufferList().RemoveList(SearchGroups.back().Get());
}

std::string GroupCaption(std::string_view text) {
    constexpr size_t MostChars = 20;
    const std::string_view shown = LeftChars(text, MostChars);
    return Format("Search for '%s%s'", EscapeHotkeys(shown), shown.size() < text.size() ? "..." : "");
}

/// Each once, in the order of the modules or projects.
TStrings ListedFiles(TAdvancedSearch where) {
    TStrings files;
    std::unordered_set<std::string> seen;
    const auto add = [&](const TStrings& names) {
        for (const std::string& name : names)
            if (const std::string path = ExpandFileName(name); !path.empty() && seen.insert(path).second)
                files.push_back(path);
    };
    const auto addProject = [&](const Ref<IProjectFileSearch>& project) {
        if (project)
            add(project->GetProjectSearchList());
    };

    if (where == asOpenFiles) {
        for (TDocModule* module : ModuleList())
            add(module->GetSearchFiles());
    } else if (where == asProjectGroup && MainProjectGroup().HasProjectGroup()) {
        for (TBaseProject* project : MainProjectGroup().GetItems())
            addProject(Supports<IProjectFileSearch>(project->GetProjectIntf()));
    } else {
        addProject(Supports<IProjectFileSearch>(MainProjectGroup().GetActiveProject()));
    }
    return files;
}

TStrings ResolveDirectories(std::string_view list) {
    const auto missing = [](std::string_view path) {
        return Exception(Format("Cannot find the specified path: \"%s\"", path));
    };
    TStrings directories = SplitSearchList(list).empty() ? TStrings{"."} : DirectoryGroups().DirectoriesOf(list);
    if (directories.empty())
        throw missing(list);
    for (std::string& directory : directories) {
        directory = IncludeTrailingPathDelimiter(ExpandFileName(Trim(ExpandRootMacro(directory))));
        if (!DirectoryExists(directory))
            throw missing(directory);
    }
    return directories;
}

/// One search, from its request to its last message.
class TThreadSearch : public virtual TObject {
public:
    explicit TThreadSearch(TSearchInFiles search)
        : FSearch(std::move(search)),
          FPool(std::in_place,
                EnvironmentOptions().BRIEFRegEx.Value() ? BriefToEk(FSearch.SearchString, FSearch.SearchFlags)
                                                        : FSearch.SearchString,
                FSearch.SearchFlags, std::bind_front(&TThreadSearch::SearchFile, this),
                std::bind_front(&TThreadSearch::TakeFile, this)) {
        for (auto& [fileName, ignored] : GetEditorBufferFilenames(true))
            FOpenFiles.insert(std::move(fileName));
        if (FSearch.AdvancedSearch == asFileMask)
            PrepareDirectories();
        else
            FFileList = ListedFiles(FSearch.AdvancedSearch);
        if (!FSearch.AdvancedSearchFlags.Has(asfSeparateResults))
            RemoveLastSearchGroup();

        // The search begins while its window is made: what it finds reaches the window through posted calls, which
        // come after.
        SearchThreads().Run("Find in Files Thread", [this] {
            const TFinally executed([this] { FExecuted.Set(); });
            Execute();
        });
        try {
            LineBufferList().OnListRemoved.Add(this, [this](IMessageGroup& group) {
                if (FGroup == &group)
                    Stop();
            });
            FProgress = std::make_unique<TSearchProgressDlg>(FSearch.SearchString);
            FProgress->Closed.Add(this, &TThreadSearch::Stop);
        } catch (...) {
            Stop();
            FExecuted.Wait();
            throw;
        }
    }

    ~TThreadSearch() override {
        Stop();
        FExecuted.Wait();
        if (Running() && FGroup)
            Guarded([this] { RecordTermination(); });
    }

    bool Running() const { return FProgress != nullptr; }

private:
    struct THit {
        std::string FileName;
        TMatchInfo Match;
        /// In place of a match: why a file or directory could not be read.
        std::string Error;
    };

    /// From any thread.
    void Stop() {
        FStopped = true;
        FPool->Stop();
        {
            std::scoped_lock lock(FShowLock);
        }
        FShown.notify_all();
    }

    void PrepareDirectories() {
        FDirectories = ResolveDirectories(FSearch.Directory);
        FSearch.Directory = JoinSearchList(FDirectories);
        FMasks = SplitSearchList(FSearch.FileMasks);
        if (FMasks.empty())
            FMasks = SplitSearchList(GetDefaultSearchMask());
    }

    // On the worker

    void Execute() {
        std::string error;
        try {
            SearchFiles();
        } catch (...) {
            error = CurrentExceptionMessage();
        }
        HandOver();
        Post(this, [this, error] { Finish(error); });
        FPool->Close();
    }

    void SearchFiles() {
        ScanDirectories(
            FDirectories, FMasks, FSearch.AdvancedSearchFlags.Has(asfIncludeSubDirs),
            std::bind_front(&TThreadSearch::GoOn, this), [this](const std::string& fileName) { FPool->Add(fileName); },
            [this](const std::string& message) { FPool->AddMessage(message); }, &FPool->Listings());
        for (const std::string& fileName : FFileList)
            if (GoOn())
                FPool->Add(fileName);
        FPool->Finish();
    }

    // On the pool's workers

    /// A listed file that is not there is no news.
    void SearchFile(TFileScanner& scanner, const std::string& fileName) const {
        if (FOpenFiles.contains(fileName))
            if (const std::optional<std::string> text = EditorText(fileName))
                return scanner.SearchText(*text);
        try {
            scanner.SearchFile(fileName);
        } catch (const EOSError& error) {
            if (error.ErrorCode() != ENOENT)
                throw;
        }
    }

    /// A copy, so that the user can go on typing.
    static std::optional<std::string> EditorText(std::string_view fileName) {
        const TLockedBuffer buffer = LockEditBuffer(fileName);
        return buffer ? std::optional(buffer->GetText()) : std::nullopt;
    }

    /// What the pool hands over, in the order of the files.
    void TakeFile(TFileMatches& file) {
        if (!file.FileName.empty())
            FCurrentFileName = file.FileName;
        if (!file.Error.empty())
            FBatch.push_back({.FileName = file.FileName, .Error = std::move(file.Error)});
        for (TMatchInfo& match : file.Matches) {
            FBatch.push_back({file.FileName, std::move(match)});
            if (FBatch.size() >= LargestBatch)
                HandOver();
        }
        GoOn();
    }

    bool GoOn() {
        if (FBatch.size() >= LargestBatch || TClock::now() >= FNextHandOver)
            HandOver();
        return !FStopped;
    }

    void HandOver() {
        FNextHandOver = TClock::now() + BatchInterval;
        if (FStopped)
            return FBatch.clear();
        {
            std::unique_lock lock(FShowLock);
            FShown.wait(lock, [this] { return FStopped || FBatchesShowing < MostBatchesShowing; });
            ++FBatchesShowing;
        }
        Post(this, [this, batch = std::exchange(FBatch, {}), fileName = FCurrentFileName]() mutable {
            const TFinally shown([this] {
                {
                    std::scoped_lock lock(FShowLock);
                    --FBatchesShowing;
                }
                FShown.notify_one();
            });
            ShowBatch(batch, fileName);
        });
    }

    // On the main thread

    void ShowBatch(std::vector<THit>& batch, const std::string& fileName) {
        for (THit& hit : batch)
            if (!FStopped)
                AddLine(hit);
        FProgress->SetProgress(fileName, FSearchHits);
    }

    void AddLine(THit& hit) {
        if (!hit.Error.empty()) {
            Group().Add<TFindTitleLine>(hit.Error, "");
            FParentLine = nullptr;
            return;
        }
        auto line = std::make_unique<TFileFindLine>(
            TMessagePlace{hit.FileName, hit.Match.LineNumber, hit.Match.NavigateColumnNumber},
            std::move(hit.Match.MatchText), hit.Match.PaintColumnNumber - 1, hit.Match.MatchLength);
        ++FSearchHits;
        if (!FSearch.AdvancedSearchFlags.Has(asfGroupByFile)) {
            Group().Add(std::move(line));
            return;
        }
        if (!FParentLine || FParentLine->GetFileName() != hit.FileName)
            FParentLine = &Group().Add<TFindTitleLine>(hit.FileName, hit.FileName);
        FParentLine->AddChild(std::move(line));
    }

    /// Made on first use.
    IMessageGroup& Group() {
        if (!FGroup) {
            FGroup = LineBufferList().AddSearchList(GroupCaption(FSearch.SearchString));
            FGroup->SetSearch(FSearch);
            FGroup->Clear();
            FGroup->SetAutoScroll(false);
            SearchGroups.emplace_back(FGroup);
            OpenMsgView(FGroup.Get());
        }
        return *FGroup;
    }

    void RecordTermination() {
        if (!FGroup || FGroup->GetGroupIndex() >= 0)
            Group().Add<TFindTitleLine>("* Search terminated by user *", "");
    }

    void Finish(const std::string& error) {
        FProgress.reset();
        if (FStopped)
            return RecordTermination();
        // While a message shows, this search may be ended.
        const std::string text = FSearch.SearchString;
        const bool found = FSearchHits > 0;
        if (!error.empty())
            ShowMessage(error);
        if (!found)
            ShowSearchError(SearchOk, text);
    }

    // Set before the worker starts
    TSearchInFiles FSearch;
    TStrings FFileList, FDirectories, FMasks;
    /// Those that the editor has when the search starts: the workers need not ask it about any other.
    std::unordered_set<std::string> FOpenFiles;

    std::optional<TFileSearchPool> FPool;

    // The worker's
    std::string FCurrentFileName;
    std::vector<THit> FBatch;
    TClock::time_point FNextHandOver = TClock::now() + BatchInterval;

    std::mutex FShowLock;
    std::condition_variable FShown;
    /// Posted to the main thread and not yet shown.
    int FBatchesShowing = 0;

    // The main thread's
    std::unique_ptr<TSearchProgressDlg> FProgress;
    Ref<ISearchMessageGroup> FGroup;
    TWeak<TFindTitleLine> FParentLine;
    int FSearchHits = 0;

    std::atomic<bool> FStopped = false;
    /// The search's own thread is done with it.
    TSignal FExecuted;
};

std::unique_ptr<TThreadSearch> ActiveSearch;

}  // namespace

void DoFindInFiles(TSearchInFiles search) {
    TerminateFindInFiles();
    search.SearchFlags |= sfGoForward;
    if (search.AdvancedSearch != asNone)
        ActiveSearch = std::make_unique<TThreadSearch>(std::move(search));
}

void TerminateFindInFiles() {
    ActiveSearch.reset();
}

bool SearchingInFiles() {
    return ActiveSearch && ActiveSearch->Running();
}

TAdvancedSearchFlags GetAdvancedSearchFlags() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    TAdvancedSearchFlags flags;
    flags.Set(asfIncludeSubDirs, options.SearchIncludeSubDirs.Value());
    flags.Set(asfSeparateResults, options.SearchSeparateSearchResults.Value());
    flags.Set(asfGroupByFile, options.SearchGroupResultsByFile.Value());
    return flags;
}

std::string GetDefaultSearchMask() {
    const auto project = Supports<IProjectFileSearch>(MainProjectGroup().GetActiveProject());
    return project ? project->GetDefaultSearchMask() : "*.*";
}

void InitFileFind() {
    RepeatSearch = DoFindInFiles;
}

void DoneFileFind() {
    TerminateFindInFiles();
    SearchThreads().End();
    RepeatSearch = nullptr;
    SearchGroups.clear();
}

}  // namespace tavrin
