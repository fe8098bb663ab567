#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

inline namespace dravel {
struct IOTACreator;
}

/// Which kind of document opens a file. The IDE's own commands that open files are in OpenCommands.h.
namespace tavrin {

class TDocModule;
class TFilterList;
struct ISourceCreator;

/// The filter id of a file that was not picked through one of the handler's own filters.
inline constexpr int NoFilter = -1;

class TFileOpenHandler {
public:
    virtual ~TFileOpenHandler() = default;

    /// A handler is asked about a file only if it adds a filter, which may be empty.
    virtual void GetFilters(TFilterList& list, bool projectOnly) = 0;
    virtual bool CanOpen(int filterId, const std::string& fileName) = 0;
    virtual TDocModule* FileOpen(int filterId, const std::string& fileName, bool show) = 0;
    /// Override this one too if the owner matters.
    virtual TDocModule* FileOpenOwned(int filterId, const std::string& fileName, bool show, TDocModule* owner);
    /// A prefilter is asked before all others.
    virtual bool IsPrefilter() { return false; }
    /// Whether opening the file changes the projects, which a build in the background must not see: the IDE's own
    /// commands then stop the build before they open it.
    virtual bool StopsBackgroundCompile(const std::string&) { return false; }
};

struct TFilterItem {
    /// "Description|*.a;*.b"
    std::string FilterStr;
    int FilterID = NoFilter;
    TFileOpenHandler* Handler = nullptr;
    bool InAllFilters = false;
};

/// The filters of an open dialog, and the handlers behind them. Of two that claim a file, the later wins.
class TFilterList {
public:
    void AddFilter(std::string filter, int filterId, TFileOpenHandler* handler, bool addToAllFilters);
    const std::vector<TFilterItem>& Items() const { return FFilters; }

    /// The one filter for all supported files; empty when there are none.
    std::string GetAllFilesFilter() const;
    /// For a dialog: that filter, then the items', then the one for any file.
    std::string GetFilterString() const;
    /// The first item that lists the file's extension, or -1.
    int GetFilterIndex(std::string_view fileName) const;

    /// `dialogFilterIndex` counts the entries of GetFilterString from 1. Nothing when no handler takes the file.
    TDocModule* OpenFile(const std::string& fileName, bool show, TDocModule* owner, int dialogFilterIndex = -1) const;
    /// The handler that OpenFile would give the file; null when none takes it.
    TFileOpenHandler* HandlerFor(const std::string& fileName, int dialogFilterIndex = -1) const;
    /// Whether GetOpenFilterList made it for projects only.
    bool ProjectOnly() const { return FProjectOnly; }

private:
    std::vector<TFilterItem> DialogItems() const;
    TFilterItem ChooseHandler(const std::string& fileName, int dialogFilterIndex) const;

    std::vector<TFilterItem> FFilters;
    bool FProjectOnly = false;

    friend TFilterList GetOpenFilterList(bool projectOnly);
};

/// The handler stays the caller's.
void RegisterOpenHandler(TFileOpenHandler* handler);
void UnregisterOpenHandler(TFileOpenHandler* handler);
/// Opens what nobody claims.
extern TFileOpenHandler* DefaultFileHandler;

TFilterList GetOpenFilterList(bool projectOnly);
TDocModule* CallDefaultOpenProc(std::string_view fileName, bool show, TDocModule* owner = nullptr);
/// The file's module if it is open, else as CallDefaultOpenProc, without showing it. Swallows EModuleAbort.
TDocModule* FindOrOpenModule(std::string_view fileName, TDocModule* owner);
/// Adds an extension that an older project may have been converted to, and answers its index.
int ProjectExtensions(std::string_view extension);

/// What opening the files reads as text, for reading it ahead: the files, and in place of a project file the
/// sources that it usually names as its main one. A project file is read by its own reader, which refuses one that
/// is too large.
TStrings SourcesToReadAhead(const TStrings& fileNames);
/// Reads ahead what opening the files reads, as ReadAheadThenOpen does with SourcesToReadAhead, and first the project
/// files among them or beside the programs' and packages' sources among them that are of a few megabytes, or that make
/// a few hundred kilobytes with those sources (a project of thousands of files): each is read and parsed on a thread
/// of its own behind the same progress and Cancel, and while `open` runs, their opening takes the tree that was
/// parsed. After Cancel nothing is called and nothing is opened. Called on the main thread.
void ReadAheadThenOpenFiles(const TStrings& fileNames, std::function<void()> open);

/// Readies, on the thread that reads a large project file ahead and behind the same progress and Cancel, what the first
/// parse of one of the sources that it usually names as its main one would otherwise do on the main thread as the
/// project opens, such as looking up on the disk the thousands of files that a package's source names. Told the share
/// done, it stops once that answers false. What it answers is held while the project opens, then let go; nothing for
/// a source that it cannot ready. Set at start-up by the personality that parses such sources; empty to unset.
using TReadySourceAhead =
    std::function<std::shared_ptr<const void>(std::string_view sourceFileName, const std::function<bool(double)>&)>;
void SetSourcesReadiedAhead(TReadySourceAhead ready);
/// As that, for the tree of each large project file once it is parsed, by the personality that reads its items.
void SetProjectFilesReadiedAhead(TReadyProjectFileAhead ready);

/// Makes documents of its own class for plug-ins' creators.
struct IDocModuleFactory : virtual IInterface {
    virtual bool CanCreateModule(const Ref<IOTACreator>& creator, TDocModule* owner) = 0;
    virtual TDocModule* CreateModule(Ref<ISourceCreator> creator, TDocModule* owner) = 0;
};

}  // namespace tavrin
