#pragma once

#include <functional>
#include <vector>

#include "tavrin/projects/files/FileEntries.h"

namespace tavrin {

/// A row of the Object Inspector. It must not outlive the wrapper that gave it.
struct TFileEntryProperty {
    std::string Name, DisplayName;
    std::function<std::string()> Get;
    /// Empty for a row that is read-only.
    std::function<void(std::string_view)> Set;
    /// The values of its drop-down list, which may be typed over. Empty for a row without one.
    std::function<TStrings()> Values;
};

/// The names of the user's own build tools, which a file can be built with. The build offers them at start-up through
/// `Service<IBuildToolNames>()`; until then the list is empty.
struct IBuildToolNames : virtual IInterface {
    virtual TStrings GetBuildToolNames() = 0;
};

/// A file entry as the Object Inspector sees it. A project makes its entries anew when it reads its source again;
/// the wrapper then finds the new one by its file name.
class TCustomFileEntryWrapper : public virtual TObject {
public:
    explicit TCustomFileEntryWrapper(TCustomFileEntry& entry);

    virtual std::vector<TFileEntryProperty> Properties();

    /// Null when the file has left the project.
    TCustomFileEntry* GetFileEntry();

    std::string GetFileName();
    /// Renames the file.
    void SetFileName(std::string_view name);
    std::string GetFullPath();
    std::string GetBuildTool();
    void SetBuildTool(std::string_view name);

private:
    TWeak<TCustomFileEntry> FFileEntry;
    std::string FFileNameSave;
    TWeak<ICustomProject> FProject;
};

class TUsesEntryWrapper : public TCustomFileEntryWrapper {
public:
    using TCustomFileEntryWrapper::TCustomFileEntryWrapper;

    std::vector<TFileEntryProperty> Properties() override;

    std::string GetDesignClass();
    std::string GetFormName();
};

}  // namespace tavrin
