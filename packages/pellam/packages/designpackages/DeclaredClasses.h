#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellam {

/// What one Pascal source or compiled unit declares, as it was gone over.
struct TUnitDeclarations;

/// A Pascal source or compiled unit of a folder, and whether it is a compiled one.
struct TUnitFile {
    std::string Path;
    bool Compiled = false;
};

/// The Pascal sources (".pas", ".pp") and compiled units (".ppu") of the folder, in the order of their names. The
/// folder is listed again only once its time has changed, as it does when a file comes, goes or is renamed: every
/// design package's load asks for the folders of its group. None when it cannot be read.
std::vector<TUnitFile> UnitFilesIn(const std::string& folder);

/// A folder of design units that a package registered, for the loads after it to read ahead: a package group's
/// loads ask for the folders of all its members.
void NoteDesignUnitFolder(const std::string& folder);
/// The folders noted, in the order they first were.
std::vector<std::string> NotedDesignUnitFolders();

/// Goes over the Pascal sources and compiled units of the folders as TDeclaredClasses::AddFile does, for a worker
/// thread: the loads that ask later find what each file declares read, as long as the file stays as it is. A file
/// that cannot be read is left to them. Once stopped answers true, the files not read yet are left to them too: it is
/// asked before each file, so that a reading that is no longer wanted ends within the time of one file.
void ReadDeclarationsAhead(const std::vector<std::string>& folders, const std::function<bool()>& stopped = {});

/// The classes that a package group's Pascal sources and compiled units declare: each unit is gone over once, when a
/// class is asked that the units before it do not declare, and a class is then looked up by its name.
class TDeclaredClasses {
public:
    /// A source (".pas", ".pp") or a compiled unit (".ppu") by its file, read when it is asked about. What a file
    /// declares is kept for the next load that asks, as long as the file keeps its time and size; a file that cannot
    /// be read is reported and declares nothing.
    void AddFile(const std::string& path, bool compiled);
    /// A source in lower case: it declares the names written "name = class", with any blanks between.
    void AddSource(std::string lowerSource);
    /// A compiled unit as it is read: it keeps the names it declares as they are spelt, after a byte of their length,
    /// and refers to the names of other units in capitals.
    void AddCompiled(std::string compiled);
    /// Whether one of the units declares the class; the name's case does not matter. Reads the files added until one
    /// declares it.
    bool Declares(std::string_view className);
    void Clear();

private:
    void Add(std::shared_ptr<const TUnitDeclarations> unit);

    /// The units gone over, with the identifiers each declares; gone over whole for a name that is no identifier.
    std::vector<std::shared_ptr<const TUnitDeclarations>> FUnits;
    /// The files added, with whether each is a compiled unit, and how many of them were read.
    std::vector<std::pair<std::string, bool>> FFiles;
    size_t FFilesRead = 0;
};

}  // namespace pellam
