#pragma once

#include <set>
#include <vector>

#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "sarvik/Sarvik.h"

namespace tavrin {
struct IMSProjectFile;
struct TMSItem;
}

namespace pellam {
class TBaseSarvikProject;
class TUsesList;
}  // namespace pellam

namespace sarvik {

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
    /// The items that the list makes, as WriteItems would write them.
    std::vector<TMSItem> WrittenItems(const TUsesList& list, const std::set<std::string>& usersOwn);
    /// The items that the list makes, the source's first, but for those of the user's own.
    void WriteItems(IMSProjectFile& file, const TUsesList& list, const std::set<std::string>& usersOwn);

    TWeak<TBaseSarvikProject> FProject;
    TStrings FKnownFiles;
};

}  // namespace sarvik
