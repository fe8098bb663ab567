#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Interfaces.h"
#include "pellam/Pellam.h"
#include "tavrin/projects/documents/ModuleHandlers.h"

inline namespace tessel {
class TStream;
}
namespace tavrin {
class TVirtualFileSystem;
struct IFileAge;
}  // namespace tavrin

namespace pellam {

/// What travels with a form while it is viewed as text: the unit's sources in memory, the further files that the
/// unit's updater names, and the state of the sub-views that show the form. Sources is empty unless the form is
/// viewed as text; then it holds the unit first, its interface source second (null when there is none), then the
/// rest. Each file is read from its start whenever it is handed on. The unit's handler offers it as the delegate that
/// answers IModuleKeptSources, for the copies of unsaved work.
class TTextViewSources : public IModuleKeptSources {
public:
    /// A sub-view's state; the data's name is the file it is stored in.
    struct TViewData {
        std::string ViewIdentifier;
        Ref<IFileAge> Data;
    };

    /// The name of the form viewed as text; empty until a view swap names it.
    std::string FormName;
    std::vector<Ref<IFileAge>> Sources;
    std::vector<Ref<IFileAge>> AdditionalFiles;
    std::vector<TViewData> DesignViews;

    bool Empty() const { return Sources.empty(); }
    /// The source of that name; empty when it is not one of those kept.
    Ref<IFileAge> Find(std::string_view fileName) const;
    /// Sets every file back to its start.
    void Rewind() const;
    /// Each source's name and what it holds, for a copy of them.
    std::vector<std::pair<std::string, std::string>> Texts() const;
    std::vector<std::pair<std::string, std::string>> GetKeptSources() override { return Texts(); }
    /// The form is no longer viewed as text.
    void Clear();
    /// Writes each source through the file system, with the filter that came with it, and keeps the age it was
    /// written with.
    void Save(TVirtualFileSystem& fileSystem);

private:
    /// Writes the source being saved.
    void WriteStreamedSource(TStream& stream) const;

    Ref<IFileAge> FSavingFile;
};

}  // namespace pellam
