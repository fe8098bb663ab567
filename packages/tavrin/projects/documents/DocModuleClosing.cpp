#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/VirtFile.h"
#include "ui/Dialogs.h"

namespace tavrin {

bool TModuleClosing::Notify() {
    if (!FNotified)
        FNotified = !FileNotification(TOTAFileNotification::FileClosing, FModule.GetFileName());
    return FNotified;
}

void TModuleClosing::Close(bool canAddToClosedList) {
    TModuleSaves& saves = FModule.FSaves;
    // A module stays until its last save is on the disk, since a failure there would find its text gone. Closing
    // many at once, or the IDE, and a plug-in's close wait for that: a failure throws, and the module stays open
    // with its text modified.
    if (saves.AnyOnItsWay() && !FModule.FBeingFreed &&
        (SavesWaitForTheDisk || (IsInBatchOpenClose() && !RemovalsLeaveSavesOnTheirWay))) {
        const TWeak self(&FModule);
        saves.Settle();
        if (!self)
            return;
    }
    if (FModule.FBeingFreed || (!FModule.IsClosed && !Notify()))
        return;
    TVirtualFileSystem* fileSystem = FModule.GetFileSystem();
    if (canAddToClosedList && fileSystem && fileSystem->IsFileBased())
        FModule.FClosedFile.Record();
    FModule.Hide();
    FModule.IsClosed = true;
    // A module closed alone leaves the window at once and is freed behind, once its files are on the disk; if they
    // cannot get there it opens again, modified, as the failure is shown.
    if (saves.AnyOnItsWay()) {
        if (!std::exchange(FFreedOnceSaved, true))
            saves.WhenSettled([self = TWeak(&FModule)](bool saved) {
                if (!self || !std::exchange(self->FClosing.FFreedOnceSaved, false) || !self->IsClosed)
                    return;
                if (!saved)
                    self->Open();
                else if (self->GetCanFree())
                    self->WalkDependencies(TWalkAction::Free);
            });
        UpdateModuleDisplay();
        return;
    }
    if (FModule.GetCanFree())
        FModule.WalkDependencies(TWalkAction::Free);
}

bool TModuleClosing::SaveAndClose() {
    FModule.EndPendingEdits();
    if (GetBackgroundCompileActive() && !FModule.GetIsProject() && !FModule.GetIsProjectGroup() &&
        FModule.GetModified() && FModule.MustPromptForSaveName() && FModule.AllowSave())
        return SaveOnceBuilt();
    return FModule.Save(false, false) && Finish(false);
}

bool TModuleClosing::SaveOnceBuilt() {
    const TModalResult answer = AskToSave(SaveQuestion(FModule));
    if (answer == No)
        return Finish(false);
    // The name is asked once the build's thread has ended; a later close of the same module takes this one's place.
    if (answer == Yes)
        CancelBackgroundCompileThen(
            [self = TWeak(&FModule)] {
                if (self && !self->IsClosed)
                    self->FClosing.Finish(true);
            },
            &FModule, true);
    return false;
}

bool TModuleClosing::Finish(bool save) {
    // A save on its way to the disk keeps the closed module until its files are there (Close).
    if (save && FModule.GetModified() && !FModule.Save(false, true))
        return false;
    if (FModule.IsUnnamed && !FModule.CheckLinks())
        return false;
    TWeak self(&FModule);
    FModule.Close(true);
    return !self || FModule.IsClosed;
}

}  // namespace tavrin
