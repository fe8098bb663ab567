/*
 * Opens the file or form picked in a search through the IDE's OpenFile; a form item then looks up
 * the module for that file and brings its designer forward.
 */
#include "tavrin/workbench/search/FileInsightItems.h"

#include <QIcon>

#include "base/Paths.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Modules.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {

void TFAIFile::Execute() {
    QuorvelIDE->OpenFile(FFileName);
}

void TFAIForm::Execute() {
    QuorvelIDE->OpenFile(FileName());
    TDocModule* module = FindDocModule(FileName());
    // Stays null when the file has no module or the module has no form, so the loop below is
    // skipped.
    const auto files = module && module->HasForm() ? Supports<IOTAModule>(module->GetModuleIntf()) : nullptr;
    for (int index = 0; files && index < files->GetModuleFileCount(); ++index)
        if (const auto form = Supports<IOTAFormEditor>(files->GetModuleFileEditor(index))) {
            form->Show();
            return;
        }
    // Reached only when no form editor was found; an external viewer that is already active is
    // left alone.
    if (module && !module->Views().ExternalViewerActive())
        module->ShowExternalViewer();
}

std::string TFAIFile::GetDescription() {
    return ExcludeTrailingPathDelimiter(ExtractFilePath(FFileName));
}

bool TFAIFile::GetGlyph(QIcon& glyph) {
    glyph = ProjectTreeIcon(GetDefaultImageIndex(FFileName), -1);
    return !glyph.isNull();
}

std::string TFAIFile::GetTitle() {
    return ExtractFileName(FFileName);
}

}  // namespace tavrin
