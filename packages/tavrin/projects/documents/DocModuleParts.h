#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
class TSaveTogether;
}  // namespace tessel

/// The parts of a document, `TDocModule` (DocModule.h), each for one concern: the document makes them, hands them
/// itself and forwards to them; each one's work is in the source named after it.
namespace tavrin {

class TClosedFile;
class TDocModule;

using TDocModules = std::vector<TDocModule*>;

/// The projects that hold a document, and its node in the project manager. An owner is held weakly, never twice,
/// and is never the document itself. The node is looked up once and kept; it is looked up again once the document
/// gains its first owner, or once the node is let go. A part of `TDocModule`, reached through `TDocModule::Owners`;
/// its work is in DocModuleOwners.cpp.
class TModuleOwners {
public:
    explicit TModuleOwners(TDocModule& module) : FModule(module) {}
    TModuleOwners(const TModuleOwners&) = delete;
    TModuleOwners& operator=(const TModuleOwners&) = delete;

    void Add(TDocModule* owner);
    /// Answers whether it was one.
    bool Remove(const TDocModule* owner);
    /// The owners still alive, oldest first.
    TDocModules List() const;
    int Count() const { return static_cast<int>(List().size()); }
    bool Has(const TDocModule* owner) const;
    /// Once: lets every open project that lists the file become an owner.
    void AttachOnce();

    /// The document's node in the project manager.
    Ref<IInterface> Container();
    void SetContainer(Ref<IInterface> container) { FContainer = container; }

private:
    TDocModule& FModule;
    std::vector<TWeak<TDocModule>> FOwners;
    TWeak<IInterface> FContainer;
    bool FAttached = false;
};

/// A document's entry in the reopen list, which puts back the state of its views: recorded as the document closes,
/// taken out of the list as it opens again, and kept until it first shows. A part of `TDocModule`, reached through
/// `TDocModule::ClosedFile`; its work is in DocModuleClosedFile.cpp.
class TModuleClosedFile {
public:
    explicit TModuleClosedFile(TDocModule& module);
    TModuleClosedFile(const TModuleClosedFile&) = delete;
    TModuleClosedFile& operator=(const TModuleClosedFile&) = delete;
    ~TModuleClosedFile();

    /// Puts the document into the reopen list, or its entry there first.
    void Record();
    /// Takes the document's entry out of the reopen list and restores the document from it, to put its state back
    /// once more when it is first shown.
    void TakeBack();
    /// Puts the state back once, as the document first shows.
    void Restore();

private:
    TDocModule& FModule;
    std::unique_ptr<TClosedFile> FEntry;
};

/// How a document is saved: asked about unless forced, named by Save As where it must be, written, and told; whether
/// it is modified, and how far its saves have come: a save whose files go to the disk aside, the window going on
/// meanwhile, shows the document as saved only once they stand, and as modified again if they could not be written;
/// and the name that Save As asks for, under which the document is written. A part of `TDocModule`, reached through
/// `TDocModule::Saves`, which keeps `Save` and hands it over; its work is in DocModuleSaves.cpp, and the save itself,
/// beside the questions that it asks, in DocModuleSave.cpp.
class TModuleSaves {
public:
    explicit TModuleSaves(TDocModule& module) : FModule(module) {}
    TModuleSaves(const TModuleSaves&) = delete;
    TModuleSaves& operator=(const TModuleSaves&) = delete;

    /// The work of `TDocModule::Save`: without `forceSave` it asks, and only if there are changes. False when the
    /// user cancels; a failure throws and leaves the document modified and under its old name.
    bool Save(bool changeName, bool forceSave);

    bool IsModified() const { return FIsModified; }
    /// Marking it modified counts as a change, which a save on its way does not hold.
    void SetModified(bool modified) {
        FModifications += modified;
        FIsModified = modified;
    }

    /// A save is on its way to the disk, and nothing changed since: it needs no other save, though the document
    /// shows as modified until the files are there.
    bool OnItsWay() const { return FOnTheirWay > 0 && FModifications == FModificationsSaved; }
    /// Files of a save are on their way to the disk: until they are there, the disk holds the old ones.
    bool AnyOnItsWay() const { return FOnTheirWay > 0; }
    /// Modified, and not by what a save on its way has.
    bool Needed() const;
    /// Counts the changes made to it.
    unsigned Changes() const { return FModifications; }
    /// A close asks about it (AskBeforeClosing) while one that waits for the disk holds the user's No about saving it,
    /// and it has not changed since: the close takes that answer without asking.
    bool Declined() const;

    /// A save from this name starts writing.
    void Begin(std::string savedFrom) {
        FSavedFrom = std::move(savedFrom);
        FWentAside = false;
    }
    /// Whether the save begun last went aside; asks once.
    bool WentAside() { return std::exchange(FWentAside, false); }
    /// Ends the document's SaveFile for a group of files that it wrote: at once when SavesWaitForTheDisk is set or
    /// no file waits for the disk (then a failure throws), and otherwise aside. Then `saved` runs once the files
    /// stand, and the document shows as saved unless it changed since; or `failed` runs once they were put back,
    /// the document is modified again and the failure is shown.
    void Finish(TSaveTogether& group, std::function<void()> saved, std::function<void()> failed);
    /// A file that the save under way has written: `undo` runs on the main thread if that save is undone, once the
    /// old file is back, before the document is shown as modified again; for whoever noted what the file became.
    void WhenUndone(std::function<void()> undo) { FUndone.push_back(std::move(undo)); }
    /// The save under way wrote its files where no group puts the old ones back, as on a plug-in's file system: what
    /// it wrote stays, however it ends, and nothing of it is undone.
    void KeepWritten() { FUndone.clear(); }
    /// Brings the last save that went aside to its end now, waiting for the disk: shown as saved, or thrown.
    void Settle();
    /// Runs `then` once the saves on their way have reached the disk (with true), or as soon as one of them could
    /// not and the document is modified again (with false). Nothing runs where none is on its way.
    void WhenSettled(std::function<void(bool saved)> then);
    /// Runs `check` once the saves on their way have ended, however they ended, unless a check waits for them
    /// already: one check of the file's date stands for all that were asked for meanwhile. Nothing runs where none is
    /// on its way.
    void CheckWhenSettled(std::function<void()> check);
    /// How many wait for the saves on their way to end.
    size_t WaitingForTheSaves() const { return FWhenSettled.size(); }

    /// The name to save under that the user chose in the Save As dialog, asked again while its files may not be
    /// overwritten; nothing when the user cancels.
    std::optional<std::string> AskFileName();
    /// Writes the document, first renamed where a new name is given; a failure puts back its name, file system and
    /// whether it was unnamed, and throws.
    void Write(const std::optional<std::string>& newName);

private:
    TDocModule& FModule;
    bool FIsModified = false;
    /// Counts the changes, and the saves that go on aside.
    unsigned FModifications = 0, FModificationsSaved = 0;
    int FOnTheirWay = 0;
    bool FWentAside = false;
    std::string FSavedFrom;
    std::function<void()> FSettle;
    std::shared_ptr<std::function<void(std::exception_ptr)>> FFinish;
    std::vector<std::function<void(bool)>> FWhenSettled;
    /// Of the save under way, until Finish takes them along (WhenUndone).
    std::vector<std::function<void()>> FUndone;
    bool FCheckWaiting = false;

    void RunUndone(std::vector<std::function<void()>> undone);

    void Settled(bool saved);
};

/// How a document closes: the plug-ins are asked once whether it may; its entry in the reopen list; a close while a
/// save is on its way to the disk, which frees the document once the files are there; and the close that follows a
/// save, also one that waits for the build in the background to end before it asks for a name. A part of
/// `TDocModule`; its work is in DocModuleClosing.cpp.
class TModuleClosing {
public:
    explicit TModuleClosing(TDocModule& module) : FModule(module) {}
    TModuleClosing(const TModuleClosing&) = delete;
    TModuleClosing& operator=(const TModuleClosing&) = delete;

    /// Tells the plug-ins once; false when one objects.
    bool Notify();
    /// The document opens again: its next close tells the plug-ins anew.
    void Reopened() { FNotified = false; }
    /// The work of `TDocModule::Close`.
    void Close(bool canAddToClosedList);
    /// The work of `TDocModule::SaveAndClose`.
    bool SaveAndClose();
    /// Asks whether to save, and names the file only once the build in the background has stopped: the window goes
    /// on meanwhile, and the close follows. False unless the document closed now.
    bool SaveOnceBuilt();
    /// Saves first when asked to; false when saving or the module's links say no, or a plug-in keeps it open.
    bool Finish(bool save);
    /// Closed while a save was on its way, and not yet freed.
    bool FreedOnceSaved() const { return FFreedOnceSaved; }

private:
    TDocModule& FModule;
    bool FNotified = false;
    /// Closed while a save was on its way: freed once that is on the disk.
    bool FFreedOnceSaved = false;
};

/// What a walk over the documents released together does with each.
enum class TWalkAction { Free, GoDormant };

/// How a closed document is let go: it is freed once no open document depends on it, with the closed documents
/// that are released together with it; a form that goes dormant is let go the same way; and the side files that go
/// when a document is thrown away. A part of `TDocModule`, reached through `TDocModule::Release`; its work is in
/// DocModuleRelease.cpp.
class TModuleRelease {
public:
    explicit TModuleRelease(TDocModule& module) : FModule(module) {}
    TModuleRelease(const TModuleRelease&) = delete;
    TModuleRelease& operator=(const TModuleRelease&) = delete;

    /// No document that must be closed before this one can be freed is open.
    bool CanFree() const;
    /// Hides the form, and releases it as soon as no open document depends on it. False while it is going dormant
    /// already, or when the designer's changes could not be written into the source.
    bool GoDormant();
    /// The form was released.
    void FormReleased() { FGoingDormant = false; }

    /// The side files that go when the document is thrown away.
    void AddCleanupExtensions(const TStrings& extensions);
    void DeleteSideFiles();

    /// Those closed (or going dormant) that are released with this document, this one first: each that can be
    /// freed is freed (or its form released).
    void Walk(TWalkAction action);

private:
    TDocModule& FModule;
    TStrings FCleanupExtensions;
    bool FGoingDormant = false;
};

/// How a document takes a new name that the user typed: the name made whole and checked against the projects that
/// hold the document, the document and its files on disk moved to it together or not at all, and the projects that
/// list it following. A part of `TDocModule`, reached through `TDocModule::Renaming`; its work is in
/// DocModuleRename.cpp.
class TModuleRenaming {
public:
    explicit TModuleRenaming(TDocModule& module) : FModule(module) {}
    TModuleRenaming(const TModuleRenaming&) = delete;
    TModuleRenaming& operator=(const TModuleRenaming&) = delete;

    /// Gives the document and its files on disk the name; a failure to move the files moves the document back.
    void Rename(std::string_view newFileName);
    /// The full name for one that the user typed in place of `oldFileName`, one of the document's files; nothing
    /// when it is the old one or the user declines.
    std::optional<std::string> Expand(std::string_view oldFileName, std::string_view newFileName);
    /// Has the projects that list the document follow it; aborts when none of them could.
    void InOwners(const std::string& newFileName);

private:
    TDocModule& FModule;
};

/// How a document's changes are told to its notifiers, the windows and the parser: a change marks it modified and
/// ends its being discardable, undo that takes its text back to the saved state is told the same way, and a change
/// may wait to be told until its source is next validated. A part of `TDocModule`; its work is in
/// DocModuleChanges.cpp.
class TModuleChanges {
public:
    explicit TModuleChanges(TDocModule& module) : FModule(module) {}
    TModuleChanges(const TModuleChanges&) = delete;
    TModuleChanges& operator=(const TModuleChanges&) = delete;

    /// The work of `TDocModule::Modified`.
    void Modified();
    /// The work of `TDocModule::UnModifySource`.
    void Unmodified();
    /// The change is told when the source is next validated.
    void Defer() { FDeferred = true; }
    /// The source was validated: a deferred change is told now.
    void Validated();

private:
    TDocModule& FModule;
    bool FDeferred = false;
};

/// How a document follows its files on the disk: whether one changed since it was read, whether it may be read
/// again, and reading it again, after which the projects that hold it compile anew. Its handlers answer for its
/// files. A part of `TDocModule`; its work, and the check of every open document (`CheckFileDates`), are in
/// DocModuleReload.cpp.
class TModuleReload {
public:
    explicit TModuleReload(TDocModule& module) : FModule(module) {}
    TModuleReload(const TModuleReload&) = delete;
    TModuleReload& operator=(const TModuleReload&) = delete;

    /// The work of `TDocModule::CheckFileDate`: true once after each change on the disk.
    bool FileChanged();
    /// The work of `TDocModule::CanReloadFile`: no handler objects.
    bool CanReload();
    /// The work of `TDocModule::ReloadFile`.
    void Reload();

private:
    TDocModule& FModule;
};

/// How a document comes into view: activated through its editor or through its external viewer, which it remembers,
/// it comes to the front of the module list, and is announced unless it stood there already; and it is opened again
/// after a close. A part of `TDocModule`, reached through `TDocModule::Views`, which keeps `Activate`, `Open` and
/// `OpenName`; its work is in DocModuleViews.cpp.
class TModuleViews {
public:
    explicit TModuleViews(TDocModule& module) : FModule(module) {}
    TModuleViews(const TModuleViews&) = delete;
    TModuleViews& operator=(const TModuleViews&) = delete;

    /// The work of `TDocModule::Activate`.
    void Activate(bool isExternalViewer);
    /// Whether it was activated last, or shown first, through its external viewer.
    bool ExternalViewerActive() const { return FExternalViewerActive; }
    /// A new document was shown first through its external viewer, or not.
    void ShownFirstIn(bool externalViewer) { FExternalViewerActive = externalViewer; }
    /// Before it shows again after a close: it is closed no more, and its next close tells the plug-ins anew.
    void Reopen();

private:
    TDocModule& FModule;
    bool FExternalViewerActive = false;
};

/// Moves those of the files that exist, from the first name to the second: all of them or none.
void MoveFilesTogether(const std::vector<std::pair<std::string, std::string>>& moves);

}  // namespace tavrin
