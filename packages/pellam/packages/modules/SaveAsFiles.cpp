#include "pellam/packages/modules/SaveAsFiles.h"

#include "base/Paths.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/groups/MainProjectGroup.h"

namespace pellam {

int TSaveAsFiles::GetOverwriteFileNameCount() const {
    return (FFormFileName ? 1 : 0) + static_cast<int>(FAdditionalFiles.size());
}

std::string TSaveAsFiles::GetOverwriteFileName(int index) const {
    if (FFormFileName && index-- == 0)
        return ChangeFileExt(FSaveFileName, ExtractFileExt(*FFormFileName));
    return index >= 0 && index < std::ssize(FAdditionalFiles)
               ? ChangeFileExt(FSaveFileName, ExtractFileExt(FAdditionalFiles[static_cast<size_t>(index)]))
               : std::string();
}

TStrings TSaveAsFiles::OverwriteFiles(std::string_view saveFileName) {
    SetSaveFileName(saveFileName);
    TStrings files;
    for (int index = 0, count = GetOverwriteFileNameCount(); index < count; ++index)
        if (std::string file = GetOverwriteFileName(index); !file.empty())
            files.push_back(std::move(file));
    return files;
}

TStrings AdditionalProjectFiles(std::string_view unitFileName) {
    const auto project = Supports<IOTAProject>(MainProjectGroup().FindProjectOfFile(unitFileName));
    const auto info = project ? project->FindModuleInfo(unitFileName) : nullptr;
    return info ? info->GetAdditionalFiles() : TStrings{};
}

}  // namespace pellam
