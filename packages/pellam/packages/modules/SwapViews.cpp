#include "base/Paths.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/repository/MemoryFiles.h"

namespace pellam {

// TODO(modules): swapping the form and text views, the streamed source of a form viewed as text, and the form's
// notifiers on saving; until then the form is always saved from the designer.

bool TPascalCodeMgrModHandler::CanSwapViews() {
    return !FSwapSources.empty();
}

bool TPascalCodeMgrModHandler::SwapSourceFormView() {
    return false;
}

Ref<IFileAge> TPascalCodeMgrModHandler::GetStreamedSource(std::string_view fileName) {
    for (const auto& file : FSwapSources)
        if (file && SameFileName(file->GetName(), fileName))
            return file;
    return {};
}

void TPascalCodeMgrModHandler::SaveFile() {
    if (!FRoot)
        return;
    FRoot->Save();
    FModified = false;
}

void TPascalCodeMgrModHandler::WriteStreamedSource(TStream&) {}

void TPascalCodeMgrModHandler::RootSaving() {}

}  // namespace pellam
