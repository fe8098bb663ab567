#pragma once

#include "base/Object.h"

inline namespace dravel {
struct IOTAProjectFileStorage;
}

namespace tavrin {

/// The service, with the keepers of the IDE's own sections: the transaction log and the list of files to check in.
Ref<IOTAProjectFileStorage> NewProjectFileStorage();

}  // namespace tavrin
