/*
 * Defines the shared group and its event, built on first use.
 */
#include "plugin-api/PackageGroups.h"

inline namespace dravel {

int CurrentGroup = NoPackageGroup;

TEvent<int>& NotifyGroupChange() {
    static TEvent<int> event;
    return event;
}

}  // namespace dravel
