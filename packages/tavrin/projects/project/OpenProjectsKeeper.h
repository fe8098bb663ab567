#pragma once

#include "base/Interfaces.h"

namespace tavrin {

class TBaseProject;

/// Keeps the list of open projects, the group's and those beside it, and hears from each project as it is shown,
/// hidden and freed. The project groups offer it at start-up, through `Service<IOpenProjectsKeeper>()`; without it a
/// project is listed only by the group that owns it.
struct IOpenProjectsKeeper : virtual IInterface {
    /// As each project or group is made, before it has read anything: gives the project its owner, and answers whether
    /// a group had to be made for it. Throws to give up the project.
    virtual bool CheckForProjectGroup(TBaseProject& project, TBaseProject*& owner) = 0;
    /// Lists the project beside the group if projects are being opened outside it, and answers whether it did; if
    /// not, the project joins the group that owns it.
    virtual bool ListOutsideGroup(TBaseProject& project) = 0;
    /// It is no longer listed beside the group.
    virtual void ProjectHidden(TBaseProject& project) = 0;
    /// For a project that is being freed.
    virtual void ProjectDestroyed(TBaseProject& project) = 0;
};

}  // namespace tavrin
