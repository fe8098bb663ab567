#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
class TCustomIniFile;
}

/// The files and projects that were closed last, and what is needed to open them as they were.
namespace tavrin {

class TDelimitedString;
class TDocModule;

/// One entry. Each kind of document derives its own, to keep the state of its views.
class TClosedFile {
public:
    virtual ~TClosedFile() = default;

    /// Remembers the state of a module that is closing. The entry has its handler's name, file and kind by then.
    virtual void Capture(TDocModule& /*module*/) {}
    /// Reads the items of a stored line; the first three are the base's. Overrides of these two call the base first.
    virtual void LoadState(const TDelimitedString& items);
    virtual std::string SaveState() const;
    /// Puts the state back into a module that was just opened or shown.
    virtual void RestoreModule(TDocModule& module) = 0;

    bool GetValid() const;

    /// Of the desktop form handler that opens the file; also the name of the entry's type.
    std::string HandlerName;
    std::string FileName;
    bool IsProject = false;
};

struct TClosedFileType {
    std::string HandlerName;
    bool (*CanHandleModule)(TDocModule&);
    std::unique_ptr<TClosedFile> (*CreateEmpty)();
};

void RegisterClosedFileType(TClosedFileType type);
/// T has `static bool CanHandleModule(TDocModule&)`.
template <class T>
void RegisterClosedFileType(std::string handlerName) {
    RegisterClosedFileType({std::move(handlerName), &T::CanHandleModule,
                            []() -> std::unique_ptr<TClosedFile> { return std::make_unique<T>(); }});
}
/// Drops the entries of that type too.
void UnregisterClosedFileType(std::string_view handlerName);
/// The first type that takes the module; null when none does.
const TClosedFileType* FindClosedFileType(TDocModule& module);

/// Entries, the one closed last first. Never more than its capacity, and never two for one file.
class TClosedFileList {
public:
    explicit TClosedFileList(int capacity) : FCapacity(capacity) {}

    const std::vector<std::unique_ptr<TClosedFile>>& Items() const { return FItems; }
    int Capacity() const { return FCapacity; }
    void SetCapacity(int capacity);

    void AddFirst(std::unique_ptr<TClosedFile> entry);
    void AddLast(std::unique_ptr<TClosedFile> entry);
    TClosedFile* Find(std::string_view fileName) const;
    /// Takes the file's entry out; nothing when there is none.
    std::unique_ptr<TClosedFile> Extract(std::string_view fileName);
    void RemoveIf(const std::function<bool(const TClosedFile&)>& matches);
    void Clear() { FItems.clear(); }

private:
    int FCapacity;
    std::vector<std::unique_ptr<TClosedFile>> FItems;
};

/// Whoever changes these directly calls UpdateFileReopenMenu.
extern TClosedFileList ClosedFileList, ClosedProjectList;
/// The one that keeps the entries of projects, or else that of files.
TClosedFileList& ClosedListFor(bool isProject);
/// What the lists tell, offered as `Service<IClosedFileEvents>()` from InitClosedFileLists to FreeClosedFileLists.
struct IClosedFileEvents : virtual IInterface {
    /// The lists have changed.
    TEvent<> EvChanged;
};

/// Sends IClosedFileEvents' EvChanged, now or at the last unlock.
void UpdateFileReopenMenu();
void LockClosedFileUpdates();
void UnlockClosedFileUpdates();

enum class TClosedList { Files, Projects };
/// With `keepCapacity` the list's capacity is neither read nor written.
void LoadClosedHistory(const TCustomIniFile& iniFile, TClosedList which, bool keepCapacity);
void StoreClosedHistory(TCustomIniFile& iniFile, TClosedList which, bool keepCapacity);

/// For one who closes many projects and wants the list back as it was.
TClosedFileList SaveClosedProjectFiles();
void SetClosedProjectFiles(TClosedFileList list);

/// Offers IClosedFileEvents.
void InitClosedFileLists();
void FreeClosedFileLists();

}  // namespace tavrin
