#pragma once

#include "base/Interfaces.h"
#include "pellam/Pellam.h"

inline namespace dravel {
struct IOTAOptionValues;
}

/// The interfaces of a project's options that merely pass calls on. Each is made when it is asked for.
namespace pellam {

class TProjectOptions;

/// Offers the one that the query wants, if it is one of them and fits the kind of project.
bool AskOptionsFacets(TInterfaceQuery& query, TProjectOptions& options);

/// The version information, by the names of its properties.
Ref<IOTAOptionValues> VersionInfoValues(TProjectOptions& options);

}  // namespace pellam
