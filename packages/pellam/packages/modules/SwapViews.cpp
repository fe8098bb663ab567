#include "base/Errors.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/packages/modules/ViewSwap.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/files/VirtFile.h"

namespace pellam {

// Swapping the form and its text, which is TViewSwap's work

bool TPascalCodeMgrModHandler::CanSwapViews() {
    return FViewSwap.CanSwapViews();
}

bool TPascalCodeMgrModHandler::SwapSourceFormView() {
    return FViewSwap.SwapSourceFormView();
}

// The unit's sources while the form is viewed as text

Ref<IFileAge> TPascalCodeMgrModHandler::GetStreamedSource(std::string_view fileName) {
    return FTextView.Find(fileName);
}

// Saving

void TPascalCodeMgrModHandler::SaveFile() {
    if (FRoot) {
        const TTimeStamp before = FFormFile.Age();
        FRoot->Save();
        FFormFile.Record(FRoot.Get());
        // A save that is undone put the old form file back: a change of the form that it held is unsaved again, so
        // that the unit stays modified when its text is back as saved, and closing asks about it.
        if (FSourceModule)
            FSourceModule->Saves().WhenUndone(
                [self = TWeak(this), before, written = FFormFile.Age(), modified = FModified] {
                    if (!self)
                        return;
                    self->FFormFile.WriteUndone(self->FRoot.Get(), before, written);
                    self->FModified = self->FModified || modified;
                });
    }
    if (TVirtualFileSystem* fileSystem = FSourceModule ? FSourceModule->GetFileSystem() : nullptr)
        FTextView.Save(*fileSystem);
    FModified = false;
}

void TPascalCodeMgrModHandler::RootSaving() {
    // Every form notifier of the module hears that the form is about to be saved.
    if (FSourceModule)
        FSourceModule->GetModuleIntf()->NotifyFormSaving();
}

}  // namespace pellam
