#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "pellam/Pellam.h"

namespace tavrin {
class TSourceModule;
}

namespace pellam {

inline constexpr char SarvikUnitFilter[] = "Sarvik unit (*.pas)|*.pas";

/// The files beside a unit that saving it under a new name would overwrite: its form's file first, then the further
/// files that its project lists for it, each under the new name with its own extension. Made for one save from the
/// unit's files as they are then.
class TSaveAsFiles {
public:
    /// formFileName is none without a form; additionalFiles are those the project lists beside the unit.
    TSaveAsFiles(std::optional<std::string> formFileName, TStrings additionalFiles)
        : FFormFileName(std::move(formFileName)), FAdditionalFiles(std::move(additionalFiles)) {}

    void SetSaveFileName(std::string_view fileName) { FSaveFileName = fileName; }
    int GetOverwriteFileNameCount() const;
    /// Empty for an index out of range.
    std::string GetOverwriteFileName(int index) const;
    /// Every file that a save under saveFileName would overwrite, in that order.
    TStrings OverwriteFiles(std::string_view saveFileName);

private:
    std::optional<std::string> FFormFileName;
    TStrings FAdditionalFiles;
    std::string FSaveFileName;
};

/// The further files that the project holding the unit lists for it; empty when no open project holds it.
TStrings AdditionalProjectFiles(std::string_view unitFileName);

/// The file types that the Save As dialog offers for the unit of the module, or of none: those of another handler of its module that has its
/// own, else Pascal units and the form files of every form designer; empty without a form designer, so that the
/// module's own filter serves.
std::string SaveAsFilter(TSourceModule* module);

}  // namespace pellam
