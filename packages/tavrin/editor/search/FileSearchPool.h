#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "tavrin/editor/search/FileScanner.h"

namespace tavrin {

class TSearchThreads;

/// What the search of one file gave.
struct TFileMatches {
    std::string FileName;
    std::vector<TMatchInfo> Matches;
    /// Why the file could not be read, if it could not.
    std::string Error;
};

/// Searches files on a few of the owner's search threads and hands over what each gave in the order in which they came.
/// The thread that owns it adds the files, and the hand-over runs there too.
class TFileSearchPool {
public:
    /// Reads one file with the worker's own scanner, which reports to the worker's `TFileMatches`.
    using TSearchFile = std::function<void(TFileScanner& scanner, const std::string& fileName)>;
    using THandOver = std::function<void(TFileMatches& matches)>;

    /// Throws EEditorError with the pattern's error. The threads outlive it.
    TFileSearchPool(TSearchThreads& runOn, std::string_view pattern, qvreditu::TEdSearchFlags flags,
                    TSearchFile searchFile, THandOver handOver, int threads = DefaultThreads());
    /// Stops the workers and waits for them to let go of it.
    ~TFileSearchPool();

    /// Waits while many files are ahead of the hand-over, and hands over those that are done. Throws EEditorError,
    /// as `Finish` does, when a file showed the pattern to be too costly.
    void Add(std::string fileName);
    /// A line of its own among the files, as for a directory that could not be read.
    void AddMessage(std::string message);
    /// Hands over the rest.
    void Finish();
    /// Lets the workers go and waits until they have let go of it, on the owner's thread once it needs them no more.
    void Close();
    /// From any thread: the files not yet searched are skipped, and those being searched are left.
    void Stop();
    bool Stopped() const { return FStopped; }

    static int DefaultThreads();
    /// Directories that a walk will enter, which the workers list before they search.
    TListingsAhead& Listings() { return FListings; }

private:
    struct TSlot {
        /// The matches that the worker has passed on so far.
        TFileMatches Result;
        bool Claimed = false, Done = false;
        /// The pattern's error, which ends the whole search.
        std::string Fatal;
    };

    void Work();
    /// Whether a worker may list a directory ahead of the walk.
    bool CanList() const;
    /// Null when every file has its worker.
    TSlot* NextUnclaimed();
    /// Whether the hand-over can take something without waiting.
    bool FrontHasNews() const;
    /// Gives the workers the files added since the last time.
    void PassOn();
    /// Moves what the worker found so far to the slot, where the hand-over can take it.
    void Publish(TSlot& slot, std::vector<TMatchInfo>& found);
    /// Hands over what the front files have, as long as `waitWhile` holds: of the first also before it is done.
    void HandOver(std::unique_lock<std::mutex>& lock, const std::function<bool()>& waitWhile);

    std::string FPattern;
    qvreditu::TEdSearchFlags FFlags;
    TSearchFile FSearchFile;
    THandOver FHandOver;
    int FThreads;
    size_t FMostAhead;
    /// The owner's, not yet passed on.
    TStrings FAdded;

    std::mutex FLock;
    /// FFrontTaken: the hand-over took what the first file had so far.
    std::condition_variable FWorkArrived, FSlotDone, FFrontTaken, FWorkEnded;
    /// In the order of adding; a worker's slot stays in place while it searches.
    std::deque<TSlot> FSlots;
    /// Files are claimed in order: those before this index have a worker.
    size_t FFirstUnclaimed = 0;
    std::atomic<bool> FStopped = false;
    bool FClosing = false;
    /// The workers listing directories.
    int FListers = 0;
    /// The workers waiting for work.
    int FIdle = 0;
    /// The workers that have not yet let go of it.
    int FWorking = 0;
    TListingsAhead FListings;
};

}  // namespace tavrin
