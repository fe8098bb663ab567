#pragma once

#include "tavrin/projects/documents/NodeIntf.h"

namespace tavrin {

/// While it lives, the files that are added to the project go into that folder.
class [[nodiscard]] TScopedFolderPath {
public:
    TScopedFolderPath(Ref<ICustomProjectGroupProject> project, std::string_view folder);
    TScopedFolderPath(const TScopedFolderPath&) = delete;
    ~TScopedFolderPath();

private:
    Ref<ICustomProjectGroupProject> FProject;
};

/// Offers to add each child of a folder's node that the project lacks, and then the content of each subfolder that was
/// added. The project must offer IProjectFolderManager.
void AddFolderContent(const Ref<ICustomProjectFileItemContainer>& folder,
                      const Ref<ICustomProjectGroupProject>& project);

}  // namespace tavrin
