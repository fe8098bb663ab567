#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"

inline namespace dravel {

struct TOTACreationEntry {
    std::string Name;
    std::string TypeName;
    /// Null for an entry that cannot be moved.
    Ref<TObject> Object;
};

/// The order in which a form creates its non-visual components.
struct IOTACreateOrderable : virtual IInterface {
    virtual std::vector<TOTACreationEntry> GetEntries() = 0;
    /// The object changes places with the one at the index.
    virtual void Move(const Ref<TObject>& object, int index) = 0;
};

}  // namespace dravel
