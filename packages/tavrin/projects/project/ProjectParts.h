#pragma once

#include "base/Interfaces.h"

namespace tavrin {

class TBaseProject;

/// What another area keeps of each project in the project's file, such as the build's events: read with the project,
/// and stored into its file in memory before that is written.
struct IProjectPart : virtual IInterface {
    virtual void Load() = 0;
    virtual void Store() = 0;
};

/// Offered at start-up, through `Service<IProjectParts>()`, by the area that keeps a part of every project.
struct IProjectParts : virtual IInterface {
    virtual Ref<IProjectPart> NewPart(TBaseProject& project) = 0;
    /// Whether a project's part answers the query on the project's behalf: only then is it made for one.
    virtual bool Answers(const TInterfaceQuery& query) = 0;
};

}  // namespace tavrin
