#pragma once

#include "base/Event.h"
#include "base/Interfaces.h"

/// What becomes of the open project group and the projects beside it, as its views hear of it. Main thread only.
namespace tavrin {

class TBaseProject;
class TProjectGroup;

enum class TGroupChange {
    /// These two nest, and bracket many changes.
    BeginUpdate,
    EndUpdate,
    /// The list of projects, in the group or beside it, or their order.
    Structure,
    /// The group's name, or which group is open.
    Root,
    GroupClosed,
    // The rest come with a project.
    ItemAdded,
    ItemRemoved,
    /// It became the active project, or ceased to be.
    ItemChanged,
    ItemClosed,
};

/// What the project groups tell the views of the open group, offered as `Service<IProjectGroupChanges>()` from the
/// groups' start to their end.
struct IProjectGroupChanges : virtual IInterface {
    /// What a view of the group needs to stay up to date.
    TEvent<TGroupChange, TBaseProject*> EvChanged;
    /// A project left the group; it is freed once this has been heard.
    TEvent<TProjectGroup*, TBaseProject*> EvProjectRemovedFromGroup;
    /// A project moved in the group's build order, with the old and the new index.
    TEvent<TBaseProject*, int, int> EvProjectBuildOrderChanged;
    /// A project joined the group, or was added to it again.
    TEvent<TProjectGroup*, TBaseProject*> EvProjectAddedToGroup;
    /// Also sent when the active project is activated again.
    TEvent<> EvActiveProjectChanged;
};
/// Sends that to the service; before the groups start and after they end nobody hears it.
void SendProjectGroupChanged(TGroupChange change, TBaseProject* project = nullptr);
/// Offers IProjectGroupChanges.
void InitProjectGroupChanges();
void DoneProjectGroupChanges();

/// Sends BeginUpdate now, and EndUpdate when the scope ends.
class [[nodiscard]] TGroupUpdate {
public:
    TGroupUpdate();
    TGroupUpdate(const TGroupUpdate&) = delete;
    ~TGroupUpdate();
};

}  // namespace tavrin
