#include <algorithm>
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
    if (SavesWaitForTheDisk || !group.WaitsForTheDisk()) {
        group.Done();
        saved();
        return;
    }
    FWentAside = true;
    ++FOnTheirWay;
    FModificationsSaved = FModifications;
    // Runs once: from the writer's report, or sooner from Settle.
    auto finish = std::make_shared<std::function<void(std::exception_ptr)>>(
        [self = TWeak(&FModule), at = FModifications, oldName = FSavedFrom, saved = std::move(saved),
         failed = std::move(failed)](std::exception_ptr error) {
            if (!self || error) {
                if (self) {
                    TModuleSaves& saves = self->Saves();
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

void TModuleSaves::Settled(bool saved) {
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

/// Those declined earlier in the close whose questions are being asked again.
const TDeclinedList* DeclinedInThisClose = nullptr;

bool IsDeclined(const TDeclinedList& declined, TDocModule* module) {
    return std::ranges::any_of(declined, [&](const TDeclined& kept) {
        return kept.Module.Get() == module && kept.Changes == module->Saves().Changes();
    });
}

}  // namespace

bool TModuleSaves::Declined() const {
    return DeclinedInThisClose && IsDeclined(*DeclinedInThisClose, &FModule);
}

namespace {

bool AnySaveOnItsWay() {
    return std::ranges::any_of(ModuleList(), [](TDocModule* module) { return module->Saves().AnyOnItsWay(); });
}

void CloseOnceSaved(std::function<bool()> save, std::function<void()> close, const TDeclinedList& declined);

/// `unsaved` are those that the user chose not to save: a change to any other, or to one of them since, is asked about
/// again.
void CloseWhenOnTheDisk(std::function<bool()> save, std::function<void()> close, TDeclinedList unsaved) {
    if (AnySaveOnItsWay()) {
        WhenSavesHaveReachedTheDisk(
            [save = std::move(save), close = std::move(close), unsaved = std::move(unsaved)](bool saved) mutable {
                if (saved)
                    CloseWhenOnTheDisk(std::move(save), std::move(close), std::move(unsaved));
            });
        return;
    }
    const bool changedMeanwhile = std::ranges::any_of(
        ModuleList(), [&](TDocModule* module) { return module->Saves().Needed() && !IsDeclined(unsaved, module); });
    if (changedMeanwhile)
        return CloseOnceSaved(std::move(save), std::move(close), unsaved);
    close();
}

/// Asks again only about what was not declined as it stands.
void CloseOnceSaved(std::function<bool()> save, std::function<void()> close, const TDeclinedList& declined) {
    {
        const TFinally restore(
            [outer = std::exchange(DeclinedInThisClose, &declined)] { DeclinedInThisClose = outer; });
        if (!save())
            return;
    }
    TDeclinedList unsaved;
    for (TDocModule* module : ModuleList())
        if (module->Saves().Needed())
            unsaved.push_back({TWeak<TDocModule>(module), module->Saves().Changes()});
    CloseWhenOnTheDisk(std::move(save), std::move(close), std::move(unsaved));
}

}  // namespace

void CloseOnceSaved(std::function<bool()> save, std::function<void()> close) {
    CloseOnceSaved(std::move(save), std::move(close), {});
}

void TModuleSaves::Write(const std::optional<std::string>& newName) {
    bool wasUnnamed = FModule.IsUnnamed;
    TFinally undo([this, wasUnnamed, oldName = FModule.GetFileName(), oldFileSystem = FModule.GetFileSystemId()] {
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
