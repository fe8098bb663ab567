#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// The name and the folder of a project that is yet to be made.
struct TNewProjectPlace {
    /// In the start-up directory, with the lowest number for which the folder is free. The number stands in the place
    /// of "%d", or else from 2 on behind the name. The folder is by default named like the project.
    static TNewProjectPlace Propose(std::string_view projectName, std::string_view folderName);

    /// A location that is named like the project follows.
    void Rename(std::string_view name);
    std::string Directory() const;
    std::string FileName() const;
    /// Makes the folder. Throws when there is such a project already, or none can be written.
    void Prepare() const;

    std::string Name;
    /// A relative one counts from the start-up directory.
    std::string Location;
    std::string Extension;
};

}  // namespace tavrin
