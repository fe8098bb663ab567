#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace tavrin {

bool TModuleSaves::Needed() const {
    return FModule.GetModified() && !OnItsWay();
}

void TModuleSaves::Finish(TSaveTogether& group, std::function<void()> saved, std::function<void()> failed) {
    auto undone = std::exchange(FUndone, {});
    if (SavesWaitForTheDisk || !group.WaitsForTheDisk()) {
        try {
            group.Done();
        } catch (...) {
            RunUndone(std::move(undone));
            throw;
        }
        saved();
        return;
    }
    FWentAside = true;
    ++FOnTheirWay;
    FModificationsSaved = FModifications;
    // Runs once: from the writer's report, or sooner from Settle.
    auto finish = std::make_shared<std::function<void(std::exception_ptr)>>(
        [self = TWeak(&FModule), at = FModifications, oldName = FSavedFrom, saved = std::move(saved),
         failed = std::move(failed), undone = std::move(undone)](std::exception_ptr error) {
            if (!self || error) {
                if (self) {
                    TModuleSaves& saves = self->Saves();
                    saves.RunUndone(undone);
                    --saves.FOnTheirWay;
                    saves.FIsModified = true;
                    failed();
                    UpdateModuleDisplay();
                    SendServiceEvent(&IModuleEvents::EvModuleModified, self.Get(), self->GetFileName());
                    saves.Settled(false);
                }
                if (error)
                    std::rethrow_exception(error);
                return;
            }
            TModuleSaves& saves = self->Saves();
            --saves.FOnTheirWay;
            saved();
            if (saves.FModifications == at)
                saves.FIsModified = false;
            UpdateModuleDisplay();
            SendServiceEvent(&IModuleEvents::EvModuleSaved, self.Get(), oldName, self->GetFileName());
            if (self && !saves.FOnTheirWay)
                saves.Settled(true);
        });
    FFinish = finish;
    FSettle = DoneAside(group, [finish](std::exception_ptr error) {
        if (*finish)
            std::exchange(*finish, nullptr)(error);
    });
}

void TModuleSaves::RunUndone(std::vector<std::function<void()>> undone) {
    for (const auto& undo : undone)
        undo();
}

void TModuleSaves::Settle() {
    const auto settle = std::exchange(FSettle, nullptr);
    const auto finish = std::exchange(FFinish, nullptr);
    if (!settle || !finish || !*finish)
        return;
    std::exception_ptr error;
    try {
        settle();
    } catch (...) {
        error = std::current_exception();
    }
    std::exchange(*finish, nullptr)(error);
}

void TModuleSaves::WhenSettled(std::function<void(bool saved)> then) {
    if (FOnTheirWay > 0)
        FWhenSettled.push_back(std::move(then));
}

void TModuleSaves::CheckWhenSettled(std::function<void()> check) {
    if (FOnTheirWay == 0 || std::exchange(FCheckWaiting, true))
        return;
    FWhenSettled.push_back([check = std::move(check)](bool) { check(); });
}

void TModuleSaves::Settled(bool saved) {
    FCheckWaiting = false;
    // Last: what runs may free the document.
    for (const auto& then : std::exchange(FWhenSettled, {}))
        then(saved);
}

void WhenSavesHaveReachedTheDisk(std::function<void(bool saved)> then) {
    // Each document whose save is on its way holds the waiter until it is told how the save ended, or is freed; the
    // last to let it go posts what follows.
    struct TWaiter {
        explicit TWaiter(std::function<void(bool)> then) : Then(std::move(then)) {}
        TWaiter(const TWaiter&) = delete;
        TWaiter& operator=(const TWaiter&) = delete;
        std::function<void(bool)> Then;
        bool Saved = true;
        ~TWaiter() {
            Post(nullptr, [then = std::move(Then), saved = Saved] { then(saved); });
        }
    };
    auto waiter = std::make_shared<TWaiter>(std::move(then));
    for (TDocModule* module : ModuleList())
        if (module->Saves().AnyOnItsWay())
            module->Saves().WhenSettled([waiter](bool saved) { waiter->Saved = waiter->Saved && saved; });
}

namespace {

/// A document that the user chose not to save, and how many changes it had then.
struct TDeclined {
    TWeak<TDocModule> Module;
    unsigned Changes = 0;
};
using TDeclinedList = std::vector<TDeclined>;

bool IsDeclined(const TDeclinedList& declined, TDocModule* module) {
    return std::ranges::any_of(declined, [&](const TDeclined& kept) {
        return kept.Module.Get() == module && kept.Changes == module->Saves().Changes();
    });
}

/// The closes of many that wait for the disk, with what the user chose not to save in each. A close holds its list
/// while it waits, and the answer stands for as long as it does; the answers are taken only while a close asks its
/// questions, never by a save asked for otherwise.
class TWaitingCloses {
public:
    /// A close begins to wait, holding what it was told not to save.
    void Hold(const std::shared_ptr<const TDeclinedList>& unsaved) {
        std::erase_if(FCloses, [](const auto& close) { return close.expired(); });
        FCloses.emplace_back(unsaved);
    }

    /// Runs `save`, the questions of a close, which take the answers held.
    bool Ask(const std::function<bool()>& save) {
        const TFinally restore([this, outer = std::exchange(FAsking, true)] { FAsking = outer; });
        return save();
    }

    /// A close asks now, and one that waits holds the user's No about the document as it stands.
    bool Declined(TDocModule& module) const {
        return FAsking && std::ranges::any_of(FCloses, [&](const auto& close) {
                   const auto declined = close.lock();
                   return declined && IsDeclined(*declined, &module);
               });
    }

private:
    std::vector<std::weak_ptr<const TDeclinedList>> FCloses;
    bool FAsking = false;
};

TWaitingCloses WaitingCloses;

}  // namespace

bool TModuleSaves::Declined() const {
    return WaitingCloses.Declined(FModule);
}

bool AskBeforeClosing(const std::function<bool()>& save) {
    return WaitingCloses.Ask(save);
}

namespace {

/// The commands that the user chose while a close of many waited for the disk, in the order chosen: each runs once no
/// close waits, so that none acts on what the close was about to close, nor the close on what they open.
struct TCommandsBehind {
    unsigned Closes = 0;
    std::deque<std::pair<const void*, std::function<void()>>> Queue;
};

TCommandsBehind& CommandsBehind() {
    static TCommandsBehind commands;
    return commands;
}

void RunCommandsBehind() {
    TCommandsBehind& commands = CommandsBehind();
    // A command that starts a close of its own that waits keeps the rest behind that one.
    while (commands.Closes == 0 && !commands.Queue.empty()) {
        auto command = std::move(commands.Queue.front().second);
        commands.Queue.pop_front();
        Guarded(command);
    }
}

/// Held by a close of many from its questions until it has closed or given up.
class TCloseWaiting {
public:
    TCloseWaiting() { ++CommandsBehind().Closes; }
    TCloseWaiting(const TCloseWaiting&) = delete;
    TCloseWaiting& operator=(const TCloseWaiting&) = delete;
    ~TCloseWaiting() {
        if (--CommandsBehind().Closes == 0 && !CommandsBehind().Queue.empty())
            Post(nullptr, RunCommandsBehind);
    }
};

bool AnySaveOnItsWay() {
    return std::ranges::any_of(ModuleList(), [](TDocModule* module) { return module->Saves().AnyOnItsWay(); });
}

/// `unsaved` are those that the user chose not to save: a change to any other, or to one of them since, is asked about
/// again.
void CloseOnceSaved(std::function<bool()> save, std::function<void()> close, std::shared_ptr<TCloseWaiting> waiting);

void CloseWhenOnTheDisk(std::function<bool()> save, std::function<void()> close,
                        std::shared_ptr<const TDeclinedList> unsaved, std::shared_ptr<TCloseWaiting> waiting) {
    if (AnySaveOnItsWay()) {
        WhenSavesHaveReachedTheDisk([save = std::move(save), close = std::move(close), unsaved = std::move(unsaved),
                                     waiting = std::move(waiting)](bool saved) mutable {
            if (saved)
                CloseWhenOnTheDisk(std::move(save), std::move(close), std::move(unsaved), std::move(waiting));
        });
        return;
    }
    const bool changedMeanwhile = std::ranges::any_of(
        ModuleList(), [&](TDocModule* module) { return module->Saves().Needed() && !IsDeclined(*unsaved, module); });
    // Asked again while `unsaved` is still held, what was declined as it stands is not asked about.
    if (changedMeanwhile)
        return CloseOnceSaved(std::move(save), std::move(close), std::move(waiting));
    close();
}

void CloseOnceSaved(std::function<bool()> save, std::function<void()> close, std::shared_ptr<TCloseWaiting> waiting) {
    if (!AskBeforeClosing(save))
        return;
    auto unsaved = std::make_shared<TDeclinedList>();
    for (TDocModule* module : ModuleList())
        if (module->Saves().Needed())
            unsaved->push_back({TWeak<TDocModule>(module), module->Saves().Changes()});
    WaitingCloses.Hold(unsaved);
    CloseWhenOnTheDisk(std::move(save), std::move(close), std::move(unsaved), std::move(waiting));
}

}  // namespace

void CloseOnceSaved(std::function<bool()> save, std::function<void()> close) {
    CloseOnceSaved(std::move(save), std::move(close), std::make_shared<TCloseWaiting>());
}

bool CloseWaitsForTheDisk() {
    return CommandsBehind().Closes > 0;
}

void AfterClosesThatWait(std::function<void()> command, const void* waiter) {
    TCommandsBehind& commands = CommandsBehind();
    if (commands.Closes == 0 && commands.Queue.empty())
        return command();
    const auto same =
        std::ranges::find_if(commands.Queue, [&](const auto& queued) { return waiter && queued.first == waiter; });
    if (same != commands.Queue.end())
        same->second = std::move(command);
    else
        commands.Queue.emplace_back(waiter, std::move(command));
}

void DropCommandsBehindCloses() {
    CommandsBehind().Queue.clear();
}

void TModuleSaves::Write(const std::optional<std::string>& newName) {
    bool wasUnnamed = FModule.IsUnnamed;
    FUndone.clear();
    TFinally undo([this, wasUnnamed, oldName = FModule.GetFileName(), oldFileSystem = FModule.GetFileSystemId()] {
        // The save's group has put its old files back as it ended.
        RunUndone(std::exchange(FUndone, {}));
        if (!SameText(FModule.GetFileSystemId(), oldFileSystem))
            FModule.SetFileSystem(oldFileSystem);
        if (!SameFileName(FModule.GetFileName(), oldName))
            FModule.DoRename(oldName);
        FModule.IsUnnamed = wasUnnamed;
    });
    if (newName)
        FModule.DoRename(*newName);
    FModule.GetModuleIntf()->NotifyBeforeSave();
    FModule.SaveFile();
    undo.Dismiss();

    if (wasUnnamed && DirectoryServices)
        DirectoryServices->SetSaveFileDirectory(ExtractFilePath(FModule.GetFileName()));
    FModule.IsUnnamed = FModule.IsDiscardable = false;
    FModule.GetModuleIntf()->NotifyAfterSave();
}

std::optional<std::string> TModuleSaves::AskFileName() {
    std::string proposed = FModule.GetSaveFileName(), moduleName = FModule.GetModuleName();
    TFileDialog dialog{.Title = moduleName.empty() ? "" : Format("Save %s As", moduleName),
                       .Filter = FModule.GetSaveFilter(),
                       .InitialDir = FModule.GetSaveFileDirectory(),
                       .FileName = ExtractFileName(proposed),
                       .OverwritePrompt = FModule.Attributes.Has(TModuleAttribute::AutoOverwriteCheck)};
    const int proposedFilter = std::max(1, FindFilterIndex(dialog.Filter, ExtractFileExt(proposed)));
    dialog.FilterIndex = proposedFilter;

    while (auto chosen = dialog.Save()) {
        std::string name = ExpandFileName(*chosen);
        if (ExtractFileExt(name).empty() && dialog.FilterIndex != proposedFilter)
            name += ExtractExtension(ExtractExtList(dialog.Filter, dialog.FilterIndex), 0);
        if (ExtractFileExt(name).empty())
            name += ExtractFileExt(proposed);
        if (FModule.GetModuleIntf()->CheckOverwrite() && FModule.CheckOverwrite(name, dialog.Title))
            return name;
        dialog.InitialDir = ExtractFileDir(name);
        dialog.FileName = ExtractFileName(name);
    }
    return std::nullopt;
}

}  // namespace tavrin
