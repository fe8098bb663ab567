#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string_view>

#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "pellam/source-model/project/UsesList.h"
#include "sarvik/Sarvik.h"

namespace tavrin {
struct IMSProjectFile;
struct IProjectBuildConfigurations;
namespace xml {
class TProjectNode;
}
}  // namespace tavrin

namespace pellam {
class TBaseSarvikProject;
class TUsesList;
}  // namespace pellam

namespace sarvik {

class TKeptItems;
class TItemsReadAhead;

/// The module handler that keeps a project's list of files as the items of its project file. The source has the say
/// on the units and resources that it names; the items add their settings, and all other files. An item with a
/// condition, a mask or a property in its name is the user's own: it is neither listed nor touched.
class TProjectItems : public IProjectListUpdater {
public:
    explicit TProjectItems(TBaseSarvikProject& project);

    void ReadProjectList() override;
    void WriteProjectList() override;

private:
    /// Null unless there is a project file to keep it in.
    TUsesList* List() const;

    /// An edit by hand may have changed the list, which the project's nodes and documents must then follow.
    void NoteChanges(const TUsesList& list);
    /// Whether the items that the list makes, as WriteItems would write them, are those of the project file.
    bool WritesTheSameItems(const TUsesList& list, const std::set<std::string>& usersOwn, TKeptItems& kept);
    /// Whether the configurations write the items that the project file holds of them, in their order.
    bool WritesTheSameConfigurations(IProjectBuildConfigurations& configurations, TKeptItems& kept);
    /// The items that the list makes, the source's first, but for those of the user's own.
    void WriteItems(IMSProjectFile& file, const TUsesList& list, const std::set<std::string>& usersOwn);

    /// The list's files as NoteChanges last saw them: how many, and their names in their order as one hash, so that
    /// a package's thousands of names are not copied to be compared.
    struct TKnownFiles {
        size_t Count = 0;
        TNamesHash Names;
        bool operator==(const TKnownFiles&) const = default;
    };

    TWeak<TBaseSarvikProject> FProject;
    TKnownFiles FKnownFiles;
};

/// Reads the settings of the project file's items on any thread, as a large project file is read ahead, and each file
/// that they name looked up on the disk, so that the list's read of a package's thousands of items as it opens only
/// applies them; `progress` is told the share done and answers false once the work is to stop, which ends it with
/// nothing. While what it answers is held, the list's first read of that tree takes it, each item that is still as
/// it was read.
std::shared_ptr<const void> ReadItemsAhead(std::string_view fileName, const xml::TProjectNode& project,
                                           const std::function<bool(double done)>& progress);
/// What was read ahead of the tree, once: nothing where none is held.
std::shared_ptr<TItemsReadAhead> TakeItemsReadAhead(const xml::TProjectNode& project);

/// Hands the project files' read-ahead ReadItemsAhead, and takes it back.
void InitProjectItems();
void DoneProjectItems();

}  // namespace sarvik
