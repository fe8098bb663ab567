/*
 * Works out which files a save under a new name would replace, and which file types the Save As
 * dialog offers. OverwriteFiles stores the new name first, because the indexed getter builds its
 * names from it, and then walks the indexes up to the count. Count and getter share one numbering:
 * a form's file takes index 0 and moves the additional files up by one.
 */
#include "pellam/packages/modules/SaveAsFiles.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/modules/UnitRename.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

int TSaveAsFiles::GetOverwriteFileNameCount() const {
    return (FFormFileName ? 1 : 0) + static_cast<int>(FAdditionalFiles.size());
}

std::string TSaveAsFiles::GetOverwriteFileName(int index) const {
    // The decrement runs only when there is a form: index 1 then means FAdditionalFiles[0], while
    // without a form it stays 1.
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

std::string SaveAsFilter(TSourceModule* module) {
    if (const auto other = Supports<IOverrideInternalModuleInfo>(module))
        return other->GetSaveFilter();
    TStrings masks;
    for (const std::string& extension : DesignerExtensions())
        masks.push_back(Concat({"*.", extension}));
    if (masks.empty())
        return {};
    const std::string forms = Join(masks, ";");
    // The second placeholder takes argument 0 again, so the masks appear both in the label and,
    // after the bar, as the pattern.
    return Concat({SarvikUnitFilter, "|", Format("Sarvik form (%s)|%0:s", forms)});
}

}  // namespace pellam
