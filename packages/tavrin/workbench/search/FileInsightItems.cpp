#include "tavrin/workbench/search/FileInsightItems.h"

#include <QIcon>

#include "base/Paths.h"
#include "tavrin/project-manager/model/ProjectImages.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {

void TFAIFile::Execute() {
    QuorvelIDE->OpenFile(FFileName);
}

void TFAIForm::Execute() {
    QuorvelIDE->OpenFile(FileName());
    if (TDocModule* module = FindDocModule(FileName()); module && !module->ExternalViewerActive())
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
