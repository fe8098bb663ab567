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
        if (FSourceModule)
            FSourceModule->Saves().WhenUndone([self = TWeak(this), before, written = FFormFile.Age()] {
                if (self)
                    self->FFormFile.WriteUndone(before, written);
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
