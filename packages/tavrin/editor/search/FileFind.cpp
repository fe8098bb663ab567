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
#include "edit-engine/search/SearchPattern.h"
#include "plugin-api/Services.h"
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
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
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
/// What searches run on, kept from one search to the next while Find in Files is started.
std::optional<TSearchThreads> Threads;
/// The directory groups, which live as long as the searches.
TOTAExtensionSlot GroupsSlot;
TEventBase::THandlerId RepeatSearchHandler = 0;

/// The text in the engine's own syntax, where the options ask for BRIEF's.
std::string EnginePattern(std::string_view text, TEdSearchFlags flags) {
    return EnvironmentOptions().BRIEFRegEx.Value() ? BriefToEk(text, flags) : std::string(text);
}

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
    const auto search = Service<TSearchDirectoryGroups>();
    const std::string base = SearchBaseDirectory();
    TStrings directories = SplitSearchList(list).empty() ? TStrings{base}
                           : search                      ? search->Groups().DirectoriesOf(list)
                                                         : TDirectoryGroups().DirectoriesOf(list);
    if (directories.empty())
        throw missing(list);
    for (std::string& directory : directories) {
        directory = IncludeTrailingPathDelimiter(ExpandFileName(Trim(ExpandRootMacro(directory)), base));
        if (!DirectoryExists(directory))
            throw missing(directory);
    }
    return directories;
}

class TThreadSearch;

/// What a search's own thread and the pool's workers use, apart from the search that shows its matches: it lives for
/// as long as the thread or the main thread holds it, so that a search that is ended, or that the next one replaces,
/// lets its thread finish the files being read on its own. The thread tells the search of its end by a posted call.
class TSearchWork : public virtual TObject {
public:
    struct THit {
        std::string FileName;
        TMatchInfo Match;
        /// In place of a match: why a file or directory could not be read.
        std::string Error;
    };

    /// Throws EEditorError with the pattern's error. The search is told of its matches, and of the end, while it
    /// lives.
    TSearchWork(TSearchThreads& threads, const TSearchInFiles& search, TStrings files, TStrings directories,
                TStrings masks, TWeak<TThreadSearch> receiver)
        : FFileList(std::move(files)),
          FDirectories(std::move(directories)),
          FMasks(std::move(masks)),
          FIncludeSubDirs(search.AdvancedSearchFlags.Has(asfIncludeSubDirs)),
          FPool(std::in_place, threads, EnginePattern(search.SearchString, search.SearchFlags), search.SearchFlags,
                std::bind_front(&TSearchWork::SearchFile, this), std::bind_front(&TSearchWork::TakeFile, this)),
          FReceiver(std::move(receiver)) {
        for (auto& [fileName, ignored] : GetEditorBufferFilenames(true))
            FOpenFiles.insert(std::move(fileName));
    }

    /// On the search's own thread.
    void Execute();
    /// From any thread: no more files are begun, and nothing more is shown.
    void Stop() {
        FStopped = true;
        FPool->Stop();
        {
            std::scoped_lock lock(FShowLock);
        }
        FShown.notify_all();
    }
    bool Stopped() const { return FStopped; }
    /// On the main thread, when a batch that the thread posted has been shown.
    void BatchShown() {
        {
            std::scoped_lock lock(FShowLock);
            --FBatchesShowing;
        }
        FShown.notify_one();
    }

private:
    void SearchFiles() {
        ScanDirectories(
            FDirectories, FMasks, FIncludeSubDirs, std::bind_front(&TSearchWork::GoOn, this),
            [this](const std::string& fileName) { FPool->Add(fileName); },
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
    static std::optional<std::string> EditorText(std::string_view fileName) { return LockEditBuffer(fileName).Text(); }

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

    void HandOver();

    // Set before the thread starts
    TStrings FFileList, FDirectories, FMasks;
    bool FIncludeSubDirs;
    /// Those that the editor has when the search starts: the workers need not ask it about any other.
    std::unordered_set<std::string> FOpenFiles;
    std::optional<TFileSearchPool> FPool;
    /// Only the main thread asks it for its object.
    TWeak<TThreadSearch> FReceiver;

    // The thread's
    std::string FCurrentFileName;
    std::vector<THit> FBatch;
    TClock::time_point FNextHandOver = TClock::now() + BatchInterval;

    std::mutex FShowLock;
    std::condition_variable FShown;
    /// Posted to the main thread and not yet shown.
    int FBatchesShowing = 0;

    std::atomic<bool> FStopped = false;
};

/// One search, from its request to its last message, on the main thread.
class TThreadSearch : public virtual TObject {
public:
    explicit TThreadSearch(TSearchInFiles search) : FSearch(std::move(search)) {
        TStrings files, directories, masks;
        if (FSearch.AdvancedSearch == asFileMask) {
            directories = ResolveDirectories(FSearch.Directory);
            FSearch.Directory = JoinSearchList(directories);
            masks = SplitSearchList(FSearch.FileMasks);
            if (masks.empty())
                masks = SplitSearchList(GetDefaultSearchMask());
        } else {
            files = ListedFiles(FSearch.AdvancedSearch);
        }
        FWork = New<TSearchWork>(*Threads, FSearch, std::move(files), std::move(directories), std::move(masks), this);
        if (!FSearch.AdvancedSearchFlags.Has(asfSeparateResults))
            RemoveLastSearchGroup();

        // The search begins while its window is made: what it finds reaches the window through posted calls, which
        // come after.
        Threads->Run("Find in Files Thread", [work = FWork] { work->Execute(); });
        try {
            LineBufferList().OnListRemoved.Add(this, [this](IMessageGroup& group) {
                if (FGroup == &group)
                    FWork->Stop();
            });
            FProgress = std::make_unique<TSearchProgressDlg>(FSearch.SearchString);
            FProgress->Closed.Add(this, [this] { FWork->Stop(); });
        } catch (...) {
            FWork->Stop();
            throw;
        }
    }

    /// The thread goes on with the files it is reading, and shows nothing more.
    ~TThreadSearch() override {
        FWork->Stop();
        if (Running() && FGroup)
            Guarded([this] { RecordTermination(); });
    }

    bool Running() const { return FProgress != nullptr; }

    void ShowBatch(std::vector<TSearchWork::THit>& batch, const std::string& fileName) {
        const TFinally shown([this] { FWork->BatchShown(); });
        for (TSearchWork::THit& hit : batch)
            if (!FWork->Stopped())
                AddLine(hit);
        FProgress->SetProgress(fileName, FSearchHits);
    }

    void Finish(const std::string& error) {
        FProgress.reset();
        if (FWork->Stopped())
            return RecordTermination();
        // While a message shows, this search may be ended.
        const std::string text = FSearch.SearchString;
        const bool found = FSearchHits > 0;
        if (!error.empty())
            ShowMessage(error);
        if (!found)
            ShowSearchError(SearchOk, text);
    }

private:
    void AddLine(TSearchWork::THit& hit) {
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

    TSearchInFiles FSearch;
    Ref<TSearchWork> FWork;
    std::unique_ptr<TSearchProgressDlg> FProgress;
    Ref<ISearchMessageGroup> FGroup;
    TWeak<TFindTitleLine> FParentLine;
    int FSearchHits = 0;
};

void TSearchWork::Execute() {
    std::string error;
    try {
        SearchFiles();
    } catch (...) {
        error = CurrentExceptionMessage();
    }
    HandOver();
    Post(nullptr, [receiver = FReceiver, error] {
        if (TThreadSearch* search = receiver.Get())
            search->Finish(error);
    });
    FPool->Close();
}

void TSearchWork::HandOver() {
    FNextHandOver = TClock::now() + BatchInterval;
    if (FStopped)
        return FBatch.clear();
    {
        std::unique_lock lock(FShowLock);
        FShown.wait(lock, [this] { return FStopped || FBatchesShowing < MostBatchesShowing; });
        ++FBatchesShowing;
    }
    // A batch that comes after its search has gone is dropped with it.
    Post(nullptr, [receiver = FReceiver, batch = std::exchange(FBatch, {}), fileName = FCurrentFileName]() mutable {
        if (TThreadSearch* search = receiver.Get())
            search->ShowBatch(batch, fileName);
    });
}

std::unique_ptr<TThreadSearch> ActiveSearch;

}  // namespace

void DoFindInFiles(TSearchInFiles search) {
    TerminateFindInFiles();
    if (!Threads)
        throw EEditorError("Find in Files has not started");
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

TSearchResult FindInFilesPatternError(std::string_view text, TEdSearchFlags flags) {
    return TSearchPattern(EnginePattern(text, flags), flags).Error();
}

std::string SearchBaseDirectory() {
    if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject();
        project && IsAbsolutePath(project->GetFileName()))
        return ExtractFileDir(project->GetFileName());
    return ExcludeTrailingPathDelimiter(ExpandFileName(StartupDir));
}

void CheckSearchDirectories(std::string_view list) {
    ResolveDirectories(list);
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
    if (!Threads)
        Threads.emplace();
    if (!GroupsSlot.Added())
        GroupsSlot.Add(New<TSearchDirectoryGroups>());
    if (const auto events = Service<IRepeatSearchEvents>())
        RepeatSearchHandler = events->EvRepeatSearch.Add([](const TSearchInFiles& search) { DoFindInFiles(search); });
}

void DoneFileFind() {
    TerminateFindInFiles();
    // Once the calls that are running are over.
    Threads.reset();
    if (const auto events = Service<IRepeatSearchEvents>())
        events->EvRepeatSearch.Remove(std::exchange(RepeatSearchHandler, 0));
    SearchGroups.clear();
    GroupsSlot.Remove();
}

}  // namespace tavrin
